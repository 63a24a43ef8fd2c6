/*
 * Picks one closing screen message by precedence: negative correlation first, then a status of 1
 * to 39, then the two shape-range statuses, and a normal-end note only at positive verbosity.
 */
#include "fitrun/closing_message.hpp"

#include "state/fit_state.hpp"

namespace taven {

void closing_message(console& con, std::string_view report_name, int neg_corr, int error_code, int verbosity) {
  // Only the value 1 counts: any other flag falls through to the status tests.
  if (neg_corr == 1) {
    con.end_line();
    con.a("WARNING: Negative correlation(s) detected among data series.").end_line();
    con.t(10).a("See output file").x(1).a(report_name).x(1).a(" for more information.").end_line();
  } else if (error_code >= 1 && error_code <= 39) {
    con.end_line();
    con.a("WARNING: At least one parameter estimate is at or near a constraint.").end_line();
    con.x(9).a("Solution may be trivial--examine output file").x(1).a(report_name).x(1).a("carefully.").end_line();
  } else if (error_code == status_shape_at_min || error_code == status_shape_at_max) {
    con.end_line();
    con.a("WARNING: Minimum SSE found at lowest or highest Bmsy/K in user range.").end_line();
    con.x(9).a("This is not a true minimum. Examine output file").x(1).a(report_name).x(1).a("carefully.").end_line();
  } else if (verbosity > 0) {
    con.end_line();
    con.a("NOTE: TAVEN ended normally.").end_line();
    con.a("Output file: ").a(report_name).end_line();
  }
}

}  // namespace taven
