#include "projection/control_file.hpp"

#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/earlier_files.hpp"
#include "common/line_builder.hpp"
#include "common/stop.hpp"
#include "common/string_helpers.hpp"

namespace taven {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string_view trim_trailing(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Position just after the last folder separator of `name` (0 when it has none).
std::size_t file_name_start(std::string_view name) {
  for (std::size_t k = name.size(); k > 0; --k) {
    if (is_separator(name[k - 1])) return k;
  }
  return 0;
}

// The name after its last separator, without trailing blanks: the name shown in messages and in
// the report (cut to 64 characters when stored).
std::string_view short_name(std::string_view name) { return trim_trailing(name.substr(file_name_start(name))); }

// A regular file (or anything but a folder) of that name exists.
bool file_exists(std::string_view name) {
  std::error_code ec;
  const std::filesystem::path path{std::string(name)};
  return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

// Stores `name` into a 512-character field; a longer name is refused, never cut.
void set_path(fixed_text<path_length>& field, std::string_view name, std::string_view what) {
  if (name.size() > static_cast<std::size_t>(path_length)) {
    fatal_stop("FATAL: The name of the " + std::string(what) + " is longer than " + std::to_string(path_length) +
               " characters:\n" + std::string(name));
  }
  field = name;
}

[[noreturn]] void too_many_years() {
  fatal_stop(" TAVENP input error: number of projected years exceeds " + std::to_string(max_proj_years));
}

// Appends `count` projected years with one value and type, written on line `line` of the file
// (kept in year_line); more than 200 in all are refused at once (the count may be huge: nothing
// is added before the check).
void append_years(projection_controls& c, long (&year_line)[max_proj_years + 1], std::int64_t count, double value,
                  const fixed_text<4>& type, long line) {
  if (count > max_proj_years - c.nproj) too_many_years();
  for (std::int64_t k = 0; k < count; ++k) {
    ++c.nproj;
    c.proj_value[c.nproj] = value;
    c.ptype[c.nproj] = type;
    year_line[c.nproj] = line;
  }
}

bool valid_target_type(const fixed_text<4>& type) {
  return type == "YABS" || type == "YREL" || type == "MSY" || type == "FREL" || type == "FMSY";
}

// Reads the projection lines up to and including the "%" line into nproj, proj_value and ptype.
// Messages name the line of the file that a year was written on: repeat lines, comments and lines
// 1 to 8 continued onto further lines put years on other lines than year + 8.
void read_projection_lines(tavenp_run& run, free_form_reader& in) {
  projection_controls& c = run.controls;
  long year_line[max_proj_years + 1] = {};
  c.nproj = 0;
  while (true) {
    std::string_view line;
    if (!in.read_line(line, text_line_length)) {
      fatal_stop(control_file_end_error(in.line_number(), " without the \"%\" line that ends the projected years"));
    }
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    const char kind = line.empty() ? ' ' : line.front();
    if (kind == '#') continue;
    if (kind == '%') break;
    if (kind == 'x' || kind == 'X') {
      // Repeat line: a count, a value (kept in single precision) and a type.
      std::int32_t count = 0;
      float value = 0.0f;
      fixed_text<4> type;
      if (!read_from_text(line.substr(1), count, value, type)) {
        fatal_stop("Input error, line " + std::to_string(in.line_number()) +
                   " of control file - repeat line (count, value, type).");
      }
      check_projected_value(value, in.line_number());
      if (count >= 1) append_years(c, year_line, count, static_cast<double>(value), type, in.line_number());
      continue;
    }
    double value = 0.0;
    fixed_text<4> type;
    if (!read_from_text(line, value, type)) fatal_stop(projection_line_error(in.line_number()));
    check_projected_value(value, in.line_number());
    append_years(c, year_line, 1, value, type, in.line_number());
  }

  // Invalid types are reported here, once for each line that holds one; the projection stops on
  // them.
  c.yrel_used = 0;
  for (int i = 1; i <= c.nproj; ++i) {
    if (c.ptype[i] == "YREL") c.yrel_used = 1;
    if (valid_target_type(c.ptype[i])) continue;
    if (i > 1 && year_line[i] == year_line[i - 1]) continue;  // the years of one repeat line
    run.con.a(projection_line_error(year_line[i])).end_line();
    run.con.a("Data type must be one of (YABS, YREL, MSY, FREL, FMSY).").end_line();
  }
}

}  // namespace

std::string projection_line_error(long n) {
  line_builder line;
  line.a(" Input error on line ").i(n, n < 100 ? 2 : 0).a(" of control file - projected yield or effort.");
  return std::string(line.open_text());
}

std::string control_file_end_error(long last_line, std::string_view missing) {
  return " Input error at end of control file - projected yield or effort.\nNOTE:  The file ends after line " +
         std::to_string(last_line) + std::string(missing) + ".";
}

void check_projected_value(double value, long line) {
  if (value >= 0.0 && value < std::numeric_limits<double>::infinity()) return;
  fatal_stop(projection_line_error(line) + "\nNOTE:  The value " + shortest_real(value) +
             " is not a number of 0 or more.");
}

std::vector<std::string> earlier_projection_files(const tavenp_run& run) {
  const projection_controls& c = run.controls;
  std::vector<std::string> names;
  if (c.write_prb == 1) names.emplace_back(c.prb_file_name.trimmed());
  if (c.write_rdat == 1) names.emplace_back(c.rdat_file_name.trimmed());
  return existing_earlier_files(names);
}

bool projection_report_stands(const tavenp_run& run) { return file_exists(run.controls.prj_file_name.trimmed()); }

void name_earlier_projection_files(tavenp_run& run, const std::vector<std::string>& paths, earlier_report report) {
  // The earlier files go by the names the question gives the report: they stand in its folder.
  std::vector<std::string> names;
  for (const std::string& path : paths) names.emplace_back(short_name(path));
  write_earlier_files_note(run.con, names, report);
}

void confirm_overwrite(tavenp_run& run, std::string_view prompt_prefix) {
  if (!projection_report_stands(run)) return;
  console& con = run.con;
  // A refusal's message is the question's outcome: the question is not ended before it.
  const console_question question(con);
  con.end_line();
  name_earlier_projection_files(run, earlier_projection_files(run), earlier_report::replaced);
  const std::string_view name = run.controls.prj_short_name.trimmed();
  con.a(prompt_prefix).a("WARNING: Output file ").a(name).a(" exists  Overwrite? (Y/n) ");
  std::string answer;
  const console_read got = con.read_answer(answer);
  if (got == console_read::line) con.end_line();  // otherwise the read has ended the prompt's line
  // Closing the window during the question cancels the run: the report is kept, as with "N".
  if (got == console_read::cancelled) answer.assign(1, 'N');
  const char letter = answer_letter(answer);
  run.controls.overwrite_answer = letter == '\0' ? std::string() : std::string(1, letter);
  con.end_line();
  if (run.controls.overwrite_answer == "N") stop_file_kept(name);
}

void set_bio_file(tavenp_run& run, std::string_view bio, std::string_view message_prefix) {
  projection_controls& c = run.controls;
  // A BIO name without a folder lies in the control file's folder.
  std::string bio_path(trim_trailing(bio));
  if (file_name_start(bio_path) == 0) {
    const std::string_view ctl = c.ctl_file_name.trimmed();
    bio_path = std::string(trim_trailing(ctl.substr(0, file_name_start(ctl)))) + bio_path;
  }
  set_path(c.bio_file_name, bio_path, "BIO file");
  c.bio_short_name = short_name(c.bio_file_name.view());
  if (!file_exists(c.bio_file_name.trimmed())) {
    fatal_stop(std::string(message_prefix) + "FATAL: BIO file (" + c.bio_short_name.str() + ") not found.");
  }
}

void derive_file_names(tavenp_run& run) {
  projection_controls& c = run.controls;
  const std::string_view arg = run.args.empty() ? std::string_view() : std::string_view(run.args.front());
  std::string stem;
  if (trim_trailing(arg).empty()) {
    run.con.a("NOTE:  No input file specified -- assuming \"tavenp.ctl\".").end_line();
    c.command_arg = "";
    c.ctl_file_name = "tavenp.ctl";
    stem = "tavenp";
  } else {
    set_path(c.command_arg, arg, "control file");
    // ".ctl" counts only in the file's own name, not in the names of its folders.
    const std::size_t start = file_name_start(arg);
    const std::size_t found = arg.substr(start).rfind(".ctl");
    if (found != std::string_view::npos) {
      c.ctl_file_name = arg;
      stem = trim_trailing(arg.substr(0, start + found));
    } else {
      stem = trim_trailing(arg);
      set_path(c.ctl_file_name, stem + ".ctl", "control file");
    }
  }
  set_path(c.prj_file_name, stem + ".prj", "projection report");
  set_path(c.prb_file_name, stem + ".prb", "trajectory file");
  set_path(c.rdat_file_name, stem + ".rdat", "R data file");
  c.ctl_short_name = short_name(c.ctl_file_name.view());
  c.prj_short_name = short_name(c.prj_file_name.view());
}

void read_control_file(tavenp_run& run) {
  derive_file_names(run);
  projection_controls& c = run.controls;
  console& con = run.con;
  if (!file_exists(c.ctl_file_name.trimmed())) {
    fatal_stop("\nFATAL: Input file \"" + c.ctl_short_name.str() + "\" not found.\nNOTE:  Full path: " +
               c.ctl_file_name.str() + "\n");
  }
  con.a("NOTE: Reading control file (").a(c.ctl_short_name.trimmed()).a(")....").end_line();

  free_form_reader in;
  in.open(c.ctl_file_name.str());
  fixed_text<9> tag;
  if (!in.read(tag)) fatal_stop("Input error, line 1 of control file - title or version string.");
  to_upper_case(tag);
  if (tag == "TAVENP-V4") {
    con.a("NOTE: Control file is TAVENP v.").i(4, 0).a(" format.").end_line();
    read_control_v4(run, in);
  } else {
    con.a("NOTE: Control file is TAVENP v.").i(3, 0).a(" format.").end_line();
    in.rewind();
    read_control_v3(run, in);
  }
  in.close();
}

void read_control_v4(tavenp_run& run, free_form_reader& in) {
  projection_controls& c = run.controls;

  if (!in.read(c.proj_title)) fatal_stop("Input error, line 2 of control file - projection title (char).");
  // One character more than a name may hold, so that a longer name is seen and refused.
  std::string bio;
  if (!in.read(read_item::text(bio, path_length + 1))) {
    fatal_stop("Input error, line 3 of control file - BIO file name (char).");
  }
  set_bio_file(run, bio, "");

  double cv = 0.0;
  if (!in.read(cv)) fatal_stop("Input error, line 4 of control file - CV of r (real).");
  if (cv < 0.0 || cv > 1.0) {
    fatal_stop("FATAL: Bad value for CV of K in input file.\nNOTE:  CV must be between 0.0 and 1.0.");
  }
  c.cv_msy = cv;
  c.vary_msy = cv == 0.0 ? 0 : 1;

  fixed_text<2> interval;
  std::int32_t smooth = 0;
  if (!in.read(interval, smooth)) {
    fatal_stop("Input error, line 5 of control file - interval type and smoothing (char2, int).");
  }
  to_upper_case(interval);
  c.ci_type = interval == "PC" ? "PC" : "BC";
  c.ci_smooth = smooth != 0 ? 1 : 0;

  if (!in.read(c.drop_years)) {
    fatal_stop("Input error, line 6 of control file - starting years to drop from plots (int).");
  }

  std::int32_t switches[3] = {0, 0, 0};
  if (!in.read(std::span<std::int32_t>(switches))) {
    fatal_stop("Input error, line 7 of control file - graphing program, trajectory file and R data file "
               "switches (int, int, int).");
  }
  c.run_graph = switches[0] >= 1 ? 1 : 0;
  c.write_prb = switches[1] >= 1 ? 1 : 0;
  c.write_rdat = switches[2] >= 1 ? 1 : 0;
  // Asked once the switches are known, so that the question names the earlier trajectory and R
  // data files that replacing the report removes.
  confirm_overwrite(run, "");

  if (!in.read(c.seed)) fatal_stop("Input error, line 8 of control file - random-number seed (int).");

  read_projection_lines(run, in);
}

}  // namespace taven
