#include "project/projection_main.hpp"

#include <exception>
#include <memory>

#include "common/random.hpp"
#include "common/stop.hpp"
#include "project/bio_reader.hpp"
#include "project/control_file.hpp"
#include "project/project_trials.hpp"
#include "project/projection_report.hpp"
#include "project/year_statistics.hpp"

namespace taven {

namespace {

// Outputs the control file can ask for that this build does not produce yet: the run stops before
// anything is read or written rather than end without them.
void refuse_outputs_not_built(const projection_controls& c) {
  if (c.ci_smooth == 1) {
    fatal_stop(" FATAL: This build of TAVENP does not smooth confidence limits yet;\n"
               " set the smoothing switch on line 5 of the control file to 0.");
  }
  if (c.run_graph == 1 || c.write_prb == 1 || c.write_rdat == 1) {
    fatal_stop(" FATAL: This build of TAVENP does not start the graphing program or write the trajectory\n"
               " and R data files yet; set the three switches on line 7 of the control file to 0.");
  }
}

}  // namespace

void projection_main(tavenp_run& run) {
  console& con = run.con;
  con.a("*** TAVENP version ").f(tavenp_version, 4, 2).a(" ***").end_line();
  con.end_line();

  read_control_file(run);
  refuse_outputs_not_built(run.controls);
  // Only the first state word takes the seed; the others keep their start values.
  set_random_seeds(run.rng, run.controls.seed, random_word(run.rng, 1), random_word(run.rng, 2),
                   random_word(run.rng, 3));
  read_bio_file(run);
  project_trials(run);
  compute_year_statistics(run);
  con.a("...").end_line();

  write_projection_report(run);
  run.report.close();

  con.end_line();
  con.a("DONE. Output file is ").a(run.controls.prj_short_name.trimmed()).end_line();
  con.end_line();
}

int run_tavenp(console& con, const std::vector<std::string>& args) {
  // The run state holds large fixed tables: it lives on the heap.
  auto run = std::make_unique<tavenp_run>(con, args);
  int status = exit_normal;
  try {
    projection_main(*run);
  } catch (const program_stop& stop) {
    if (con.line_is_open()) con.end_line();
    write_message_lines(con, stop.message);
    status = stop.status;
  } catch (const std::exception& error) {
    if (con.line_is_open()) con.end_line();
    con.a(" FATAL: ").a(error.what()).end_line();
    status = exit_fatal;
  }
  // A report left open by a stop is closed; a failure to close it is a fatal end.
  try {
    run->report.close();
  } catch (const program_stop& stop) {
    write_message_lines(con, stop.message);
    status = exit_fatal;
  }
  return status;
}

}  // namespace taven
