/*
 * Builds the console progress entry of one simplex run by chaining the console's field writers.
 * The effective level decides the output: nothing, one line, or two lines followed by a line of
 * three blanks.
 */
#include "report/trace_restart.hpp"

#include <string_view>

#include "engine/shape_conversion.hpp"

namespace taven {

void trace_restart(taven_run& run, int restart_count, int iteration_count, double msy, double b1k, double k,
                   const double* q, double loss, char mark) {
  const bool generalized = run.settings.MODELTYPE == "GENFIT";
  int level = run.settings.verbosity;
  // BOT runs print one level less unless generalized. For example, BOT LOGISTIC at verbosity 1
  // gives level 0 and no output, while BOT GENFIT at 3 stays at 3.
  if (run.settings.runtype == "BOT" && !generalized) --level;
  if (level <= 0) return;

  console& con = run.con;
  // Only the first three characters of SSETYPE label the loss, such as "SSE".
  const std::string_view objective = run.settings.SSETYPE.view().substr(0, 3);
  const std::string_view mark_text(&mark, 1);
  const bool two_line = level >= 3;
  // The two-line form narrows the loss by one column and one decimal: 2.1881061E-01 instead of
  // 2.18810610E-01.
  const int loss_width = two_line ? 13 : 14;
  const int loss_decimals = two_line ? 7 : 8;

  // t(9) moves to column 9, so "It:" starts there whatever the width of the restart number. A
  // six-digit number such as 999999 reaches it with no blank in between.
  con.a("R:").i(restart_count, 0).t(9).a("It:").i(iteration_count, 4);
  if (generalized) {
    con.x(3).a("phi:").f(exponent_to_phi(run.shape.power), 6, 4).x(4);
  } else if (two_line) {
    con.x(3).a("B1/K:").es(b1k, 8, 2).x(3);
  } else if (b1k < 10.0) {
    con.x(2).a("B1/K:").f(b1k, 6, 4).x(4);
  } else {
    con.x(2).a("B1/K:").es(b1k, 8, 2).x(1);
  }
  con.a("K:").es(k, 8, 2).x(3).a("MSY:").es(msy, 8, 2).x(3).a(objective).a(":").es(loss, loss_width, loss_decimals);
  con.a(mark_text, 1).end_line();
  if (!two_line) return;

  // The q values, ten to a line; later lines carry no label.
  const int nseries = run.data.nseries;
  con.x(3).a("q(i): ");
  for (int i = 1; i <= nseries; ++i) {
    con.es(q[i], 9, 3).x(2);
    // Breaks after every tenth value except the last. Twelve series give ten values, then two on
    // an unlabelled line. Exactly ten values leave no empty line.
    if (i % 10 == 0 && i < nseries) con.end_line();
  }
  con.end_line();
  con.a("   ").end_line();
}

}  // namespace taven
