#include "search/bound_adjustment.hpp"

#include <cmath>
#include <string>

#include "common/stop.hpp"

namespace taven {

void MINMAX_ADJUST(taven_run& run, int iact, double msy, double k) {
  param_bounds& b = run.bounds;
  saved_bounds& saved = run.shape_search.minmax;
  const shape_settings& shape = run.shape;

  if (iact == 3) {
    if (!saved.saved) return;  // nothing narrowed yet: the bounds in force stay usable
    b.k_min = saved.k_min;
    b.k_max = saved.k_max;
    b.msy_min = saved.msy_min;
    b.msy_max = saved.msy_max;
    return;
  }
  if (iact != 1) fatal_stop(" Fatal: BAD VALUE OF IACT IN SUBROUTINE MINMAX_ADJUST");

  saved.saved = true;
  saved.k_min = b.k_min;
  saved.k_max = b.k_max;
  saved.msy_min = b.msy_min;
  saved.msy_max = b.msy_max;

  const double multiple = shape.multiple;
  if (std::fabs(multiple) <= zero_threshold) return;
  if (multiple <= 1.099) {
    line_builder message;
    message.free_line(" FATAL: Incorrect factor for setting min and max parameters in generalized fit.");
    message.t(9).a("Factor must be zero or at least 1.1.  Value in input file =").f(multiple, 7, 2);
    fatal_stop(message.str());
  }

  // MSY within a factor `multiple` of the logistic MSY, K within 60 times that factor.
  const double k_factor = 60.0 * multiple;
  b.msy_min = msy / multiple;
  b.msy_max = msy * multiple;
  b.k_min = k / k_factor;
  b.k_max = k * k_factor;

  // The first line continues the maximum-F line of page 1 (its label lands at column 65).
  text_file& report = run.report.fit_report;
  report.x(13).a("Number of steps for numerical integration:").x(6).i(run.controls.nstep, 7).end_line();
  report.a("Bounds factor for generalized fit:").t(43).f(multiple, 9, 3).t(65).a("Bounds on phi (%):");
  report.t(104).i(shape.POSMIN, 2).t(118).i(shape.POSMAX, 2).end_line();

  console& con = run.con;
  con.end_line();
  con.a(" NOTE: Bounds adjusted with bounds factor = ").f(multiple, 0, 3).a(", K factor = ").f(k_factor, 0, 2);
  con.end_line();
}

}  // namespace taven
