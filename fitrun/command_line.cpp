#include "fitrun/command_line.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/file_name_helpers.hpp"
#include "common/stop.hpp"
#include "common/string_helpers.hpp"
#include "fitrun/help_sample.hpp"
#include "report/summary_file.hpp"

namespace taven {

namespace {

constexpr const char* default_input_name = "taven.inp";

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The three aborts of the command line: the message, the summary writer with its abort flag
// (it writes nothing while the summary is off, as it always is before input line 4), a stop.
[[noreturn]] void abort_run(taven_run& run) {
  append_summary(run, 1);
  stop_program(exit_fatal);
}

// The input file's path, or a name derived from it, does not fit the 512 characters of a name.
[[noreturn]] void refuse_long_input_path(taven_run& run, std::string_view typed) {
  run.con.a("FATAL: Path of input file \"").a(typed).a("\" is too long.").end_line();
  run.con.x(7).a("The full paths of the input file and of the output files beside it must fit in 512 characters.")
      .end_line();
  abort_run(run);
}

// The summary argument without the blanks and tabs (the command line's separators) around it:
// they are no part of the name. An argument that is empty or all blanks comes to an empty name.
std::string_view trim_blanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Whether `name` (without blanks around it) can only be a folder: it ends in a separator ("/" or
// "\"), or its last part is "." or "..". Adding ".sum" to such a name would make a hidden file in
// that folder.
bool names_only_a_folder(std::string_view name) {
  const std::size_t separator = name.find_last_of("/\\");
  const std::string_view last = separator == std::string_view::npos ? name : name.substr(separator + 1);
  return last.empty() || last == "." || last == "..";
}

// The summary file would be a folder: refused before anything is written, since the summary
// line is appended only at the run's end, when every other file is already in place.
[[noreturn]] void refuse_folder_summary(taven_run& run, std::string_view name) {
  run.con.a("FATAL: Summary file \"").a(name).a("\" names a directory, not a file.").end_line();
  run.con.x(7).a("Give a file name as the second argument, or none for taven.sum beside the input file.").end_line();
  abort_run(run);
}

// Whether `folder` is surely no folder: nothing stands at its name (or a part of its path is no
// folder), or a file that is not a folder does. A folder that cannot be looked at (its path is
// not searchable) is left to the summary's writer, whose failure names the reason.
bool is_missing_folder(const std::string& folder) {
  struct stat status;
  if (::stat(folder.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR;
  return !S_ISDIR(status.st_mode);
}

// The folder the summary file would be made in is missing (or is no folder): refused before
// anything is written, for the same reason. `folder` is that folder as `name` gives it.
[[noreturn]] void refuse_missing_summary_folder(taven_run& run, std::string_view name, std::string_view folder) {
  run.con.a("FATAL: Summary file \"").a(name).a("\" is in directory \"").a(folder).a("\", which does not exist.")
      .end_line();
  run.con.x(7).a("Give a file in an existing directory as the second argument, or none for taven.sum beside ")
      .a("the input file.").end_line();
  abort_run(run);
}

}  // namespace

void resolve_file_names(taven_run& run) {
  console& con = run.con;
  std::string name;
  if (!run.args.empty()) {
    // Taken whole: a name longer than its field is refused below, never cut to another name.
    name = run.args[0];
    // The argument is a blank-padded field: trailing blanks do not count, case does.
    const std::string_view word = trim_right(name);
    if (word == "/help" || word == "-help" || word == "--help") {
      write_help_and_sample(con);
      stop_program(exit_normal);
    }
  } else {
    con.a("NOTE: No input file specified -- assuming 'taven.inp'.").end_line();
    name = default_input_name;
  }

  std::string full;
  const int status = full_path_name(name, full);
  const std::string typed(trim_right(name));
  if (status == path_missing) {
    con.a("FATAL: Input file \"").a(typed).a("\" not found in this directory.").end_line();
    con.a("NOTE:  Give a valid filename on command line (or use drag and drop).").end_line();
    con.x(7).a("Use \"taven -help\" to obtain a sample input file.").end_line();
    abort_run(run);
  }
  if (status == path_is_directory) {
    con.a("FATAL: Input file \"").a(typed).a("\" is a directory, not a file.").end_line();
    con.a("NOTE:  Give a valid filename on command line (or use drag and drop).").end_line();
    con.x(7).a("Use \"taven -help\" to obtain a sample input file.").end_line();
    abort_run(run);
  }
  if (status == path_too_long) refuse_long_input_path(run, typed);
  if (status != path_ok) {
    con.a("FATAL: Unknown error finding input file \"").a(typed).a("\".").end_line();
    con.x(7).a("Please give a valid directory and filename on command line.").end_line();
    con.x(7).a("Use \"taven -help\" to obtain a sample input file.").end_line();
    abort_run(run);
  }

  std::string directory, stem, extension;
  split_file_name(full, directory, stem, extension, 120);
  to_upper_case(extension);
  if (extension != "INP") {
    con.a("FATAL: Input file \"").a(full).a("\" does not have required file extension \".inp\".").end_line();
    abort_run(run);
  }

  // Every output name must fit its field whole: the longest are the R data file of a bootstrap
  // run beside the input file and the summary file in its directory.
  if (stem.size() + 6 > file_name_length || directory.size() + 10 > file_name_length)
    refuse_long_input_path(run, typed);

  file_names& files = run.files;
  files.input_name = full;
  files.fit_name = stem + ".fit";
  files.bot_name = stem + ".bot";
  files.bio_name = stem + ".bio";
  files.det_name = stem + ".det";
  files.gen_name = stem + ".gen";
  files.grd_name = stem + ".grd";
  files.prn_name = stem + ".prn";
  files.summary_name = directory + "/taven.sum";

  // A blank second argument counts as not given, as a blank-padded field of the command line
  // would: the summary file stays taven.sum in the input file's folder.
  const std::string_view summary_arg = run.args.size() >= 2 ? trim_blanks(run.args[1]) : std::string_view();
  if (!summary_arg.empty()) {
    // A name that is only a folder is refused, not turned into a hidden ".sum" inside it. A
    // folder named without a separator at its end is the stem of a file beside it (results gives
    // results.sum), as for any other name.
    if (names_only_a_folder(summary_arg)) refuse_folder_summary(run, summary_arg);
    // The summary file may not exist yet: the status is not examined, and a missing file keeps
    // its name as typed, relative to the current directory.
    // A name too long for its field is refused rather than cut.
    std::string summary;
    const bool too_long = full_path_name(summary_arg, summary) == path_too_long;
    // A file whose folder cannot be entered gives no full path: it keeps its name as typed too.
    if (summary.empty()) summary.assign(summary_arg);
    std::string sum_directory, sum_stem, sum_extension;
    split_file_name(summary, sum_directory, sum_stem, sum_extension, 120);
    to_upper_case(sum_extension);
    if (sum_extension != "SUM") summary += ".sum";
    if (too_long || summary.size() > file_name_length) {
      con.a("FATAL: Path of summary file \"").a(summary_arg).a("\" is too long.").end_line();
      con.x(7).a("Its full path must fit in 512 characters.").end_line();
      abort_run(run);
    }
    // The name it comes to, ".sum" added where the rule adds it, may be an existing folder, and
    // the folder it lies in must exist: the file is opened, and made if need be, only at the
    // run's end. The folder is the one the file system sees in the name as it is opened.
    std::error_code ignored;
    if (std::filesystem::is_directory(summary, ignored)) refuse_folder_summary(run, summary);
    const std::string folder = std::filesystem::path(summary).parent_path().native();
    if (!folder.empty() && is_missing_folder(folder)) refuse_missing_summary_folder(run, summary, folder);
    files.summary_name = summary;
    if (run.settings.verbosity >= 2) con.a("NOTE: Using SUM file: ").a(files.summary_name.trimmed()).end_line();
  }
}

void set_rdat_name(taven_run& run) {
  std::string directory, stem, extension;
  split_file_name(run.files.input_name.trimmed(), directory, stem, extension, 120);
  run.files.rdat_name = stem + (run.settings.runtype == "BOT" ? ".rdatb" : ".rdat");
}

}  // namespace taven
