// The R data file: a text file that R reads back with dget as one nested, named list. A caller
// opens the file, writes named objects into the top-level list (item lists, lists of further
// objects, vectors, matrices, data frames; see rdata/r_objects.hpp), nesting them within
// `max_levels` levels, and closes it. The writer registers the name of every member of every
// open structure and writes a structure's names when it is closed, so callers never write names
// or separators themselves.
//
// Layout of a file: three "### " comment lines (banner, how to read the file, credit line), an
// empty line, "structure(list(", the top-level objects separated by commas, and the closing
// "),", an empty line and " .Names = c(...))" with the names of the top-level objects.
//
// Every entry takes the program's one writer state, which the caller owns. Misuse (an entry
// called with no open file, nesting deeper than `max_levels`, more names at one level than
// `names_per_level`, a structure closed by the wrong entry) stops the program through
// fatal_stop with a console message beginning " Error:"; the file is then left incomplete.
// Opening, writing and closing the file are checked (common/text_file.hpp). The file is written
// whole: it replaces an earlier file of its name only when close_r_file completes, so a run that
// stops part-way leaves the earlier file as it was.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/fixed_text.hpp"
#include "common/run_clock.hpp"
#include "common/text_file.hpp"

namespace taven {

// The kind of structure whose members are registered at a level.
enum class r_structure_kind { none, top_list, item_list, list, vector, data_frame };

inline constexpr int r_default_max_levels = 6;
inline constexpr int r_default_names_per_level = 128;
inline constexpr int r_default_digits = 7;
inline constexpr std::size_t r_name_length = 32;  // registered names are cut to this length

// The writer's state: one object per program, one R data file open at a time.
struct r_writer_state {
  text_file file;      // the open R data file
  // Takes the finished file at close_r_file, which then takes its name only when the run places
  // its files (common/held_files.hpp); nullptr: the file takes its name at close_r_file.
  held_files* holder = nullptr;
  bool is_open = false;
  int level = 0;       // current nesting level: 1 after opening, 0 when no file is open
  int prev_level = 0;  // level of the latest registered name; 0 after opening
  int max_levels = r_default_max_levels;
  int names_per_level = r_default_names_per_level;
  int digits = r_default_digits;  // decimals of every real: layout ES(digits+8).digitsE3
  bool first_object = false;      // the next object is the first member of its structure
  int df_length = 0;              // length of the first column of the open data frame

  // Name registry, created at opening and freed at closing: level L (1..max_levels) holds
  // level_counts[L] names, level_names[(L - 1) * names_per_level + k - 1] being the k-th.
  std::vector<fixed_text<r_name_length>> level_names;
  std::vector<int> level_counts;             // index 0..max_levels+1
  std::vector<r_structure_kind> level_kinds;  // the structure whose members stand at level L
};

// Creates (or replaces) `file_name` and writes the banner comments, an empty line and the start
// of the top-level list. The second comment shows the name with backslashes replaced by slashes,
// cut to 256 characters; the file is created under the name as passed. Opening while a file is
// open, or a registry size below 1, stops the program.
void open_r_file(r_writer_state& st, std::string_view file_name, int max_levels = r_default_max_levels,
                 int names_per_level = r_default_names_per_level, int digits = r_default_digits);

// Writes one comment line: "### " and `text` without trailing blanks.
void wrt_r_comment(r_writer_state& st, std::string_view text);

// Opens a named list of scalar items, written by wrt_r_item; the item with `finish` set closes
// it. With a date (the caller passes run_date_time()) the list starts with the item "date", the
// text "Sunday, 13 Dec 2026 at 21:03:16"; std::nullopt writes no date item. An invalid date
// stops the program.
void wrt_r_begin_item_list(r_writer_state& st, std::string_view name, const std::optional<date_time>& date);

// Opens a named list whose members are further objects of any kind.
void wrt_r_begin_list(r_writer_state& st, std::string_view name);

// Closes the list opened by the latest unmatched wrt_r_begin_list and writes its names.
void wrt_r_end_list(r_writer_state& st);

// Closes the top-level list (every structure must be closed) and the file, frees the registry.
void close_r_file(r_writer_state& st);

// Records `name` (cut to 32 characters) as the next member name at the current level.
void reg_rnames(r_writer_state& st, std::string_view name);

// Internal steps shared with the object entries of rdata/r_objects.cpp.
namespace r_detail {

// The separator rule: clears `first_object`, or appends "," when it was clear.
void separator(r_writer_state& st);

// The name list of `level`: the quoted names in registration order separated by ",".
std::string name_list(const r_writer_state& st, int level);

// Raises the level after a begin entry has registered its name and opens a structure of `kind`
// there with no members yet.
void open_structure(r_writer_state& st, r_structure_kind kind);

// The kind of the structure whose members stand at the current level.
r_structure_kind current_kind(const r_writer_state& st);

// Stops the program unless a file is open and the innermost open structure is not a data frame
// (whose members are written only by wrt_r_df_col). `entry` names the caller in the message.
void require_object_allowed(const r_writer_state& st, std::string_view entry);

// Stops the program unless a file is open.
void require_open(const r_writer_state& st, std::string_view entry);

}  // namespace r_detail

}  // namespace taven
