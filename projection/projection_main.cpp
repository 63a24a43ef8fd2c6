#include "projection/projection_main.hpp"

#include <exception>
#include <memory>

#include "common/random.hpp"
#include "common/run_files_stage.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "projection/bio_reader.hpp"
#include "projection/confidence_smoothing.hpp"
#include "projection/control_file.hpp"
#include "projection/graphing_program.hpp"
#include "projection/project_trials.hpp"
#include "projection/projection_plots.hpp"
#include "projection/projection_rdat.hpp"
#include "projection/projection_report.hpp"
#include "projection/trajectory_file.hpp"
#include "projection/year_statistics.hpp"

namespace taven {

void projection_main(tavenp_run& run) {
  console& con = run.con;
  const projection_controls& c = run.controls;
  con.a("*** TAVENP version ").f(tavenp_version, 4, 2).a(" ***").end_line();
  con.end_line();

  read_control_file(run);
  // Only the first state word takes the seed; the others keep their start values.
  set_random_seeds(run.rng, run.controls.seed, random_word(run.rng, 1), random_word(run.rng, 2),
                   random_word(run.rng, 3));
  read_bio_file(run);
  check_bio_trials(run.tables);
  project_trials(run);
  compute_year_statistics(run);
  if (c.ci_smooth == 1) {
    trial_tables& tables = run.tables;
    for (stats_table* table : {&tables.bbmsy_stats, &tables.b_stats, &tables.ffmsy_stats, &tables.f_stats}) {
      con.a("...");
      con.show_open_line();
      smooth_confidence_limits(*table, tables.ndata);
    }
  }
  check_year_statistics(run);
  con.a("...").end_line();

  write_projection_report(run);
  plot_projection_ratios(run);
  if (c.write_prb == 1) write_prb_file(run);
  if (c.write_rdat == 1) write_projection_rdat(run);
  // The report is written out and checked before the trajectory and R data files take their
  // names, so that a run whose report is cut never leaves them looking complete.
  run.report.write_out();
  check_interrupt();
  run.files_to_place.place_all();
  note_files_placed();

  con.end_line();
  con.a("DONE. Output file is ").a(c.prj_short_name.trimmed()).end_line();
  con.end_line();
  // A console that failed, even in these last lines, fails the run, and the report, still open,
  // says why. The console's lines also come out before the graphing program's.
  con.check_written();
  run.report.close();
  if (c.run_graph == 1) run_graphing_program(c.prj_file_name.str());
}

namespace {

// Ends a run that `stop` interrupted: the stop's message on the console and, when the run stops
// while its report is being written (an interruption, a failed write of another file, memory that
// ran out), at the end of the report, so that a cut report says why. Returns the stop's status.
int end_stopped_run(console& con, tavenp_run* run, const program_stop& stop) {
  write_stop_message(con, stop.message);
  if (run != nullptr && run->report.is_open() && stop.status != exit_normal && !stop.message.empty()) {
    try {
      write_stop_record(run->report, stop.message);
    } catch (const program_stop& failed) {
      // The report cannot take it (the failure is the report's own): the console tells it.
      write_stop_message(con, failed.message);
    }
  }
  return stop.status;
}

}  // namespace

int run_tavenp(console& con, const std::vector<std::string>& args) {
  clear_files_stage();
  std::unique_ptr<tavenp_run> run;
  int status = exit_normal;
  try {
    // The run state holds large fixed tables: it lives on the heap.
    run = std::make_unique<tavenp_run>(con, args);
    projection_main(*run);
  } catch (const program_stop& stop) {
    status = end_stopped_run(con, run.get(), stop);
  } catch (const std::exception& error) {
    status = end_stopped_run(con, run.get(), stop_for_exception(error));
  }
  if (!run) return status;
  // The trajectory and R data files not placed yet are dropped; a report left open by a stop is
  // closed, and a failure to close it is a fatal end.
  run->files_to_place.drop_all();
  try {
    run->report.close();
  } catch (const program_stop& stop) {
    write_message_lines(con, stop.message);
    status = exit_fatal;
  }
  return status;
}

}  // namespace taven
