/*
 * Refuses DELMORA and LOGGRID settings whose fits cannot be carried out. Each check prints a FATAL
 * line naming the value, then an indented line that points to the input line to edit, and stops
 * the run with the fatal status through stop_after_message.
 */
#include "fitrun/model_type_checks.hpp"

#include <string>

#include "common/line_builder.hpp"
#include "engine/loggrid.hpp"
#include "fitrun/input_text.hpp"

namespace taven {

namespace {

// A refused value: the message, then "Please edit line <line> of input file <name> and try again."
[[noreturn]] void refuse(taven_run& run, const std::string& message, int line) {
  console& con = run.con;
  con.a(message).end_line();
  con.x(2).a("Please edit line ").a(std::to_string(line)).a(" of input file ").a(input_label(run)).a(" and try again.")
      .end_line();
  stop_after_message();
}

}  // namespace

void check_delmora_settings(taven_run& run) {
  const delmora_settings& dm = run.delmora;
  if (!(run.settings.runtype == "FIT")) refuse(run, "FATAL: 'DELMORA' model type can be used only with 'FIT' run type.", 1);
  if (dm.ndp > 0) {
    refuse(run,
           "FATAL: DELMORA value ndp (1st value after DELMORA) is " + std::to_string(dm.ndp) +
               "; above 0 the catchability, K, Bmsy and Fmsy are not estimated. Use 0.",
           3);
  }
  if (dm.start_mode >= 1) {
    refuse(run,
           "FATAL: DELMORA start mode (2nd value after DELMORA) is " + std::to_string(dm.start_mode) +
               "; only 0 (starting line fitted to the data) is available.",
           3);
  }
  // The range test is negated so that a NaN half-width is refused as well, because every
  // comparison with NaN is false.
  if (!(dm.search_halfwidth >= 0.0 && dm.search_halfwidth < 1.0)) {
    refuse(run,
           "FATAL: DELMORA search half-width (5th value after DELMORA) is " + shortest_real(dm.search_halfwidth) +
               "; it must be at least 0 and below 1.",
           3);
  }
}

void check_loggrid_size(taven_run& run) {
  int sizes[5];
  // The result of loggrid_sizes is compared with the limit as the grid's point count; the message
  // shows sizes[1] to sizes[4].
  if (loggrid_sizes(run.bounds, sizes) <= loggrid_max_points) return;
  std::string message = "FATAL: The LOGGRID grid of B1/K " + std::to_string(sizes[1]) + " x K " +
                        std::to_string(sizes[2]) + " x MSY " + std::to_string(sizes[3]) + " x q(1) " +
                        std::to_string(sizes[4]) + " points has more than " + std::to_string(loggrid_max_points) +
                        " points.";
  console& con = run.con;
  con.a(message).end_line();
  // This message names a range of lines instead of refuse()'s single line, so it is written here.
  con.x(2).a("Please use fewer grid steps on lines 14 to 17 of input file ").a(input_label(run)).a(".").end_line();
  stop_after_message();
}

}  // namespace taven
