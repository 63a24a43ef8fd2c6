#include "fitrun/stopped_run.hpp"

#include <string>

#include "report/boot_trial.hpp"

namespace taven {

int end_stopped_run(taven_run& run, const program_stop& stop) {
  write_stop_message(run.con, stop.message);
  if (stop.status == exit_normal) return stop.status;
  const std::string record =
      stop.message.empty() ? std::string(" FATAL: The run stopped here; the console shows why.") : stop.message;
  // The report records why the run ends there; the side files written as the run goes (the
  // detail and shape-search files) end with the same line after a "#", so that their rows are not
  // taken for a whole run's and still read in R (read.table skips the line as a comment).
  const auto record_in = [&](text_file& file, bool in_report) {
    if (!file.is_open()) return;
    try {
      if (in_report) {
        write_stop_record(file, record);
      } else {
        write_stop_comment(file, record);
      }
    } catch (const program_stop& failed) {
      // The file cannot take the record (a full disk): the console tells both.
      write_stop_message(run.con, failed.message);
    }
  };
  record_in(run.report.fit_report, true);
  record_in(run.shape_search.gen_file, false);
  record_in(run.boot_files.det_file, false);
  return stop.status;
}

int close_outputs(taven_run& run, int status) {
  run.r_writer.file.abandon();
  // The files complete under temporary names were not placed: none takes its name.
  run.files_to_place.drop_all();
  auto close = [&](auto&& action) {
    try {
      action();
    } catch (const program_stop& stop) {
      write_stop_message(run.con, stop.message);
      status = exit_fatal;
    }
  };
  close([&] { run.report.fit_report.close(); });
  // The shape-search file holds one whole line per fit made: it is put in place also when the
  // run stopped after some of them.
  close([&] { run.shape_search.gen_file.close(); });
  close([&] { abandon_boot_files(run); });
  return status;
}

}  // namespace taven
