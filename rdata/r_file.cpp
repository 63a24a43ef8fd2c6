/*
 * Writes an R data file as one structure(list(...)) expression that R reads back with dget,
 * tracking its nesting in r_writer_state. open_r_file writes the comment header and opens the top
 * list at level 1. Each begin entry registers its name at the current level and then opens a
 * deeper one. wrt_r_end_list and close_r_file write a structure's .Names from the names registered
 * at its level. Begins and ends must nest, with every list closed before close_r_file.
 */
#include "rdata/r_file.hpp"

#include <string>

#include "common/edit_format.hpp"
#include "common/stop.hpp"
#include "common/string_helpers.hpp"
#include "rdata/r_syntax.hpp"

namespace taven {

namespace {

constexpr std::string_view banner_text = "This file written with Tolbo version 1.24.";
constexpr std::string_view credit_text =
    "Tolbo R data-file library by the taven developers (contact: see the taven README). Please "
    "credit the authors in your work, and report bugs and improvements to them.";
// The dget comment is cut to this many characters, so a long path shortens it rather than
// lengthening the line.
constexpr std::size_t read_comment_length = 256;

// Largest registry a file may ask for (levels x names per level).
constexpr long long max_registry_names = 1'000'000;

// A date passes only when weekday_name yields a name for it, the year is at most 9999 and the time
// is in range; a second of 60 is allowed.
bool valid_date(const date_time& t) {
  if (t.year > 9999 || weekday_name(t.year, t.month, t.day).empty()) return false;
  return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 60;
}

// "Sunday, 13 Dec 2026 at 21:03:16"
std::string date_text(const date_time& t) {
  // Three letters per month: month 3 starts at offset 6, giving Mar.
  static constexpr std::string_view months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  std::string text(trim_trailing_blanks(weekday_name(t.year, t.month, t.day)));
  text += ", ";
  // Day, hour, minute and second come out as two digits, 03 rather than 3, as in the example
  // above.
  text += format_i(t.day, 2, 2);
  text += ' ';
  text += months.substr(static_cast<std::size_t>(t.month - 1) * 3, 3);
  text += ' ';
  text += format_i(t.year, 4);
  text += " at ";
  text += format_i(t.hour, 2, 2);
  text += ':';
  text += format_i(t.minute, 2, 2);
  text += ':';
  text += format_i(t.second, 2, 2);
  return text;
}

// Every misuse of the writer ends the run through fatal_stop with the " Error: " prefix.
[[noreturn]] void misuse(std::string_view message) { fatal_stop(" Error: " + std::string(message)); }

}  // namespace

namespace r_detail {

void require_open(const r_writer_state& st, std::string_view entry) {
  if (!st.is_open) misuse("No R data file is open in " + std::string(entry) + ".");
}

r_structure_kind current_kind(const r_writer_state& st) {
  // Levels outside 1..size-1 have no structure, so level 0, set by close_r_file, reads as none.
  if (st.level < 1 || st.level >= static_cast<int>(st.level_kinds.size())) return r_structure_kind::none;
  return st.level_kinds[static_cast<std::size_t>(st.level)];
}

void require_object_allowed(const r_writer_state& st, std::string_view entry) {
  require_open(st, entry);
  // Inside a data frame only columns may be written, so lists and item lists are refused there.
  if (current_kind(st) == r_structure_kind::data_frame)
    misuse("A data frame takes only columns (wrt_r_df_col); " + std::string(entry) + " called inside one.");
}

void separator(r_writer_state& st) {
  // R members are comma-separated: the first member of a structure writes nothing and clears the
  // flag, and each later one writes a comma first.
  if (st.first_object) {
    st.first_object = false;
  } else {
    st.file.a(",");
  }
}

std::string name_list(const r_writer_state& st, int level) {
  std::string list;
  // A level out of range gives an empty list, which is written as c().
  if (level < 1 || level > st.max_levels) return list;
  const int count = st.level_counts[static_cast<std::size_t>(level)];
  // The names of level L start at slot (L - 1) * names_per_level; with 10 names per level, level 2
  // starts at slot 10.
  const std::size_t base = static_cast<std::size_t>(level - 1) * static_cast<std::size_t>(st.names_per_level);
  for (int k = 0; k < count; ++k) {
    if (k > 0) list += ',';
    list += r_string(st.level_names[base + static_cast<std::size_t>(k)].view());
  }
  return list;
}

void open_structure(r_writer_state& st, r_structure_kind kind) {
  st.level += 1;
  // A begin entry registers at most at level max_levels, so the new level is at most one above.
  const auto at = static_cast<std::size_t>(st.level);
  st.level_kinds[at] = kind;
  // The new structure has no members yet. (Its first registration would clear the level too;
  // clearing here keeps a structure closed without members from showing stale names.)
  st.level_counts[at] = 0;
}

}  // namespace r_detail

void open_r_file(r_writer_state& st, std::string_view file_name, int max_levels, int names_per_level, int digits) {
  if (st.is_open) misuse("An R data file is already open in open_r_file.");
  // The product is taken in long long, so 100000 levels by 100000 names is refused as 1e10 names
  // instead of overflowing int.
  if (max_levels < 1 || names_per_level < 1 ||
      static_cast<long long>(max_levels) * names_per_level > max_registry_names)
    misuse("Invalid name registry size in open_r_file. Levels=" + format_i(max_levels, 0) +
           " and names=" + format_i(names_per_level, 0));
  if (digits < 1 || digits > 30) misuse("Invalid number of digits in open_r_file. Digits=" + format_i(digits, 0));

  // The file name as shown in the comment: backslashes as slashes, trailing blanks removed.
  std::string shown(trim_trailing_blanks(file_name));
  replace_char(shown, '\\', '/');
  std::string read_comment = "Read this file into R or S with x=dget('" + shown + "').";
  if (read_comment.size() > read_comment_length) read_comment.resize(read_comment_length);

  // The file is created under the name as passed (trailing blanks of a fixed field removed).
  st.file.open(std::string(trim_trailing_blanks(file_name)), text_file::open_mode::replace_whole, st.holder);
  st.is_open = true;

  // Level 1 is the top list opened below. prev_level 0 makes the first registration at level 1
  // count as one level deeper, which clears its count.
  st.level = 1;
  st.prev_level = 0;
  st.first_object = true;
  st.max_levels = max_levels;
  st.names_per_level = names_per_level;
  st.digits = digits;
  st.df_length = 0;
  st.level_names.assign(static_cast<std::size_t>(max_levels) * static_cast<std::size_t>(names_per_level),
                        fixed_text<r_name_length>());
  // Index 0 is unused, and one slot past max_levels lets open_structure record a level that
  // reg_rnames will then refuse names at.
  st.level_counts.assign(static_cast<std::size_t>(max_levels) + 2, 0);
  st.level_kinds.assign(static_cast<std::size_t>(max_levels) + 2, r_structure_kind::none);
  st.level_kinds[1] = r_structure_kind::top_list;

  wrt_r_comment(st, banner_text);
  wrt_r_comment(st, read_comment);
  wrt_r_comment(st, credit_text);
  st.file.end_line();
  // The top list stays open until close_r_file writes its closing parentheses and its .Names.
  st.file.a("structure(list(").end_line();
}

void wrt_r_comment(r_writer_state& st, std::string_view text) {
  r_detail::require_open(st, "wrt_r_comment");
  // Each comment line starts with "###"; trailing blanks are dropped before r_comment_text
  // converts the text.
  st.file.a("### ").a(r_comment_text(trim_trailing_blanks(text))).end_line();
}

void reg_rnames(r_writer_state& st, std::string_view name) {
  if (st.level > st.max_levels)
    fatal_stop(" Error: Too many levels in reg_rnames. Level=" + format_i(st.level, 0) +
               " and max=" + format_i(st.max_levels, 0));
  if (st.level <= 0) fatal_stop(" Error: Level can't be zero in reg_rnames.");
  const auto at = static_cast<std::size_t>(st.level);
  // The first name registered one level deeper starts that level afresh; a name at or below
  // the previous level is a further member of an open structure.
  if (st.level == st.prev_level + 1) st.level_counts[at] = 0;
  // prev_level records where the last name went, so coming back from a deeper level keeps the
  // shallower level's names.
  st.prev_level = st.level;
  int& count = st.level_counts[at];
  // A level holds at most names_per_level names, and the next one stops the run.
  if (count >= st.names_per_level)
    fatal_stop(" Error: Too many names in reg_rnames. Level=" + format_i(st.level, 0) +
               " and max names=" + format_i(st.names_per_level, 0));
  st.level_names[(at - 1) * static_cast<std::size_t>(st.names_per_level) + static_cast<std::size_t>(count)] = name;
  count += 1;
}

void wrt_r_begin_item_list(r_writer_state& st, std::string_view name, const std::optional<date_time>& date) {
  // The list's own name goes into the enclosing level before open_structure makes the new level
  // current.
  reg_rnames(st, name);
  r_detail::require_object_allowed(st, "wrt_r_begin_item_list");
  if (date && !valid_date(*date)) misuse("Invalid date in wrt_r_begin_item_list.");
  r_detail::open_structure(st, r_structure_kind::item_list);
  r_detail::separator(st);
  st.file.end_line();
  st.file.a(r_argument(name, "= ")).a("structure(list").end_line();
  st.file.a("(");
  // Without a date the list starts empty, so its first member writes no comma.
  if (!date) {
    st.first_object = true;
    return;
  }
  st.file.a("date =").a(r_string(date_text(*date))).end_line();
  // With a date, "date" is registered as the new level's first name, and first_object is cleared
  // so the next member writes a comma.
  reg_rnames(st, "date");
  st.first_object = false;
}

void wrt_r_begin_list(r_writer_state& st, std::string_view name) {
  reg_rnames(st, trim_trailing_blanks(name));
  r_detail::require_object_allowed(st, "wrt_r_begin_list");
  r_detail::open_structure(st, r_structure_kind::list);
  r_detail::separator(st);
  st.file.end_line();
  st.file.a(r_argument(name, "=")).a("structure(list(").end_line();
  st.first_object = true;
}

void wrt_r_end_list(r_writer_state& st) {
  r_detail::require_open(st, "wrt_r_end_list");
  // Only a list can be closed here; an item list, a data frame or the top level stops the run.
  if (r_detail::current_kind(st) != r_structure_kind::list) misuse("No open list to close in wrt_r_end_list.");
  st.file.a(")").end_line();
  // .Names lists the names registered at the closing level, in the order they were registered.
  st.file.a(",").a(".Names = c(").a(r_detail::name_list(st, st.level)).a("))").end_line();
  st.level -= 1;
  // Clear after any member; also after a list closed without members, whose begin set it.
  st.first_object = false;
}

void close_r_file(r_writer_state& st) {
  r_detail::require_open(st, "close_r_file");
  if (st.level != 1)
    misuse("Structures still open in close_r_file. Level=" + format_i(st.level, 0));
  // The top list's members are closed, then its own names are taken from level 1.
  st.file.a(")").a(",").end_line();
  st.file.end_line();
  st.file.a(" .Names = c").a("(").a(r_detail::name_list(st, 1)).a("))").end_line();
  st.file.close();
  st.is_open = false;
  st.level = 0;
  st.prev_level = 0;
  st.first_object = false;
  // Emptying the registry and returning to level 0 leaves the state ready for another open_r_file,
  // and any further writes stop because no file is open.
  st.level_names = {};
  st.level_counts = {};
  st.level_kinds = {};
}

}  // namespace taven
