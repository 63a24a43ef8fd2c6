// What the two yearly projection steps (logistic and generalized) share: their context, the kinds
// of target, the lognormal draw of a year's MSY and the checks of a trial's parameters.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fixed_text.hpp"
#include "common/random.hpp"
#include "common/stop.hpp"

namespace taven {

// Double-precision machine epsilon: a target or F below it in magnitude counts as zero.
inline constexpr double machine_epsilon = 2.220446049250313e-16;

// What a projection step uses besides its trial: the console for its notes, the generator and the
// MSY variation of the control file.
struct step_context {
  console& con;
  random_generator& rng;
  int vary_msy = 0;      // 1: each projected year draws its own MSY
  double cv_msy = 0.0;   // CV of that draw
};

enum class target_kind { yield, fishing, invalid };

// "YABS", "YREL", "MSY" are yield targets; "FREL", "FMSY" fishing-mortality targets; trailing
// blanks do not count, case does.
inline target_kind classify_target(const fixed_text<4>& type) {
  if (type == "YABS" || type == "YREL" || type == "MSY") return target_kind::yield;
  if (type == "FREL" || type == "FMSY") return target_kind::fishing;
  return target_kind::invalid;
}

// The MSY of one projected year: msy exp(cv z - cv^2 / 2), z a standard normal deviate, drawn
// again until it lies strictly between a quarter of msy and four times msy. The caller has checked
// that msy is positive and finite and 0 <= cv <= 1, so the draw ends (each try succeeds with a
// probability of at least 0.75).
inline double draw_year_msy(step_context& ctx, double msy) {
  while (true) {
    const double z = random_normal(ctx.rng);
    const double m = msy * std::exp(ctx.cv_msy * z - 0.5 * ctx.cv_msy * ctx.cv_msy);
    if (0.25 * msy < m && m < 4.0 * msy) return m;
  }
}

// Stops with " ERROR: <name> is nonpositive." when value <= 0 and " ERROR: <name> is not finite."
// when it is infinite or not a number.
inline void require_positive(double value, std::string_view name) {
  if (value <= 0.0) fatal_stop(" ERROR: " + std::string(name) + " is nonpositive.");
  if (!std::isfinite(value)) fatal_stop(" ERROR: " + std::string(name) + " is not finite.");
}

}  // namespace taven
