#include "projection/project_trials.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "common/line_builder.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"

#include "projection/producg.hpp"
#include "projection/producl.hpp"
#include "projection/projection_step.hpp"

namespace taven {

double bmsy_over_k(double n) {
  // The Fox model is the limit n -> 1 of the generalized one, where n^(1/(1-n)) tends to 1/e.
  if (n == 1.0) return 0.36787944117144233;
  return std::pow(n, 1.0 / (1.0 - n));
}

namespace {

// Stops on a projected value that is not a number of 0 or more: trial values far outside any fit
// (an r of millions, F values in the hundreds) drive the steps past the range of a double, and the
// statistics of such a trial would fill the report with NaN.
void check_projected(const trial_tables& tables, int t, int nproj) {
  const int ndata = tables.ndata;
  auto check = [&](const char* what, double value, int year) {
    if (value >= 0.0 && value < std::numeric_limits<double>::infinity()) return;
    fatal_stop(" FATAL: The projection of trial " + std::to_string(t) + " reaches " + what + " of " +
               shortest_real(value) + " in " + std::to_string(year) +
               ".\n NOTE:  The trial's values in the BIO file cannot be projected.");
  };
  for (int i = 1; i <= nproj; ++i) {
    check("a biomass", tables.biomass[t][ndata + i], tables.year[ndata + i]);
    check("an F", tables.fmort[t][ndata - 1 + i], tables.year[ndata - 1 + i]);
    check("a yield", tables.yield[t][i], tables.year[ndata - 1 + i]);
  }
}

}  // namespace

void project_trials(tavenp_run& run) {
  const projection_controls& c = run.controls;
  trial_tables& tables = run.tables;
  projection_work& w = run.work;
  step_context ctx{run.con, run.rng, c.vary_msy, c.cv_msy};
  const bool logistic = tables.bio_shape == "L";
  const int ndata = tables.ndata;

  run.con.a("Working...");
  run.con.show_open_line();
  for (int t = 1; t <= tables.ntrials; ++t) {
    check_interrupt();
    double growth_rate = 0.0, carrying_capacity = 0.0, msy = 0.0, shape_exponent = 0.0;
    if (logistic) {
      carrying_capacity = 2.0 * tables.bmsy[t];
      growth_rate = 2.0 * tables.fmsy[t];
      msy = growth_rate * carrying_capacity * 0.25;
    } else {
      shape_exponent = tables.exponent[t];
      msy = tables.bmsy[t] * tables.fmsy[t];
      carrying_capacity = tables.bmsy[t] / bmsy_over_k(shape_exponent);
    }
    if (t == 1) {
      w.msy_trial1 = msy;
      w.fmsy_trial1 = tables.fmsy[1];
    }
    for (int i = 1; i <= c.nproj; ++i) {
      const fixed_text<4>& type = c.ptype[i];
      const double value = c.proj_value[i];
      if (type == "YABS") {
        w.proj_target[i] = value;
      } else if (type == "MSY") {
        w.proj_target[i] = value * w.msy_trial1;
      } else if (type == "YREL") {
        w.proj_target[i] = value * tables.ref_yield;
      } else if (type == "FREL") {
        w.proj_target[i] = value * tables.fmort[t][ndata - 1];
      } else if (type == "FMSY") {
        w.proj_target[i] = value * w.fmsy_trial1;
      }
    }
    w.proj_biomass[1] = tables.biomass[t][ndata];
    if (logistic) {
      PRODUCL(ctx, growth_rate, carrying_capacity, w.proj_target, w.proj_biomass, w.proj_f, w.proj_yield, c.nproj,
              c.ptype);
    } else {
      PRODUCG(ctx, shape_exponent, msy, carrying_capacity, tables.bmsy[t], w.proj_target, w.proj_biomass, w.proj_f,
              w.proj_yield, c.nproj, c.ptype);
    }
    for (int i = 1; i <= c.nproj; ++i) {
      tables.biomass[t][ndata + i] = w.proj_biomass[i + 1];
      tables.fmort[t][ndata - 1 + i] = w.proj_f[i];
      tables.yield[t][i] = w.proj_yield[i];
    }
    check_projected(tables, t, c.nproj);
  }
}

}  // namespace taven
