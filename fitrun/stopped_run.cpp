#include "fitrun/stopped_run.hpp"

#include "common/interrupt.hpp"
#include "report/boot_trial.hpp"

namespace taven {

namespace {

// An interrupted run's open side file ends with the line that says so, so that its rows are not
// taken for a whole run's.
void mark_interrupted(text_file& file) {
  if (file.is_open() && run_was_interrupted()) write_stop_message(file, interrupt_message(interrupt_signal()));
}

}  // namespace

int end_stopped_run(taven_run& run, const program_stop& stop) {
  write_stop_message(run.con, stop.message);
  text_file& report = run.report.fit_report;
  if (stop.status != exit_normal && report.is_open()) {
    try {
      write_stop_record(report, stop.message.empty() ? " FATAL: The run stopped here; the console shows why." : stop.message);
    } catch (const program_stop& failed) {
      // The report cannot take the record (a full disk): the console tells both.
      write_stop_message(run.con, failed.message);
    }
  }
  return stop.status;
}

int close_outputs(taven_run& run, int status) {
  run.r_writer.file.abandon();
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
  close([&] {
    mark_interrupted(run.shape_search.gen_file);
    run.shape_search.gen_file.close();
  });
  close([&] {
    mark_interrupted(run.boot_files.det_file);
    abandon_boot_files(run);
  });
  return status;
}

}  // namespace taven
