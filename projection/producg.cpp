#include "projection/producg.hpp"

#include <cmath>
#include <string>

namespace taven {

namespace {

constexpr int substeps = 90;
constexpr int max_iterations = 900;
constexpr int note_iteration = 895;

// The surplus production of the year's model: P(B) = gamma msy (B/K - (B/K)^n).
struct production {
  double gamma;
  double msy;
  double K;
  double n;
  double operator()(double B) const {
    const double x = B / K;
    return gamma * msy * (x - std::pow(x, n));
  }
};

struct year_outcome {
  double biomass_end;  // biomass after the 90th sub-step
  double catch_taken;  // catch of the year
};

// The rules of a simulated year differ by the kind of target.
enum class year_rules {
  // F target: a predictor or next biomass below 0 is held at 0; the catch is F times the mean of
  // the sub-steps' mean biomasses.
  f_target,
  // Yield target: a predictor below epsilon counts as 0; when the biomass falls below epsilon the
  // stock has collapsed and stays at 0 for the rest of the year (the catch of that sub-step still
  // counts); the catch is the sum of the sub-steps' catches, 0 if negative.
  yield_target,
};

// One year from B0 at F in 90 sub-steps: predictor J = B + P(B)/90 - h B, catch c = h (B + J) / 2,
// next B = J + h B - c, with h = F / 90.
year_outcome simulate_year(const production& P, double B0, double F, year_rules rules) {
  const bool for_yield = rules == year_rules::yield_target;
  const double floor = for_yield ? machine_epsilon : 0.0;
  const double h = F / substeps;
  double B = B0;
  double biomass_sum = 0.0;  // sum of the sub-steps' mean biomasses (F targets)
  double catch_sum = 0.0;    // sum of the sub-steps' catches (yield targets)
  for (int s = 1; s <= substeps; ++s) {
    double J = B + P(B) / substeps - h * B;
    if (J < floor) J = 0.0;
    const double mean = (B + J) / 2.0;
    const double c = h * mean;
    biomass_sum += mean;
    catch_sum += c;
    double next = J + h * B - c;
    if (next < floor) {
      next = 0.0;
      if (for_yield) {
        B = 0.0;
        break;
      }
    }
    B = next;
  }
  if (for_yield) return {B, catch_sum < 0.0 ? 0.0 : catch_sum};
  return {B, std::fabs(F) < machine_epsilon ? 0.0 : F * biomass_sum / substeps};
}

void write_iteration_line(console& con, int j, double C, double Yhat, double F) {
  if (j == note_iteration) con.a(" Note:").i(j, 4).a(" iterations in PRODG.").end_line();
  con.a("   Iter:").i(j, 4).a("   Y:").es(C, 12, 6).a("   Yhat:").es(Yhat, 13, 6).a("   F: ").f(F, 8, 4).end_line();
}

// A year at the yield target C: F is adjusted over repeated simulations of the year. Stores the
// year's F, end biomass and yield (the target when met, else the catch actually taken at that F).
void meet_yield_target(step_context& ctx, const production& P, double C, double B0, double Fmax, double& f_out,
                       double& biomass_out, double& yield_out) {
  double F = 0.0;
  if (std::fabs(C) >= machine_epsilon) {
    F = C / (1e-30 + 2.0 * B0);
    if (F > Fmax) F = 0.95 * Fmax;
  }
  bool met = false;
  year_outcome year{B0, 0.0};
  for (int j = 1; j <= max_iterations; ++j) {
    const double F_simulated = F;
    year = simulate_year(P, B0, F, year_rules::yield_target);
    const double Yhat = year.catch_taken;
    if (std::fabs(C) < machine_epsilon || 2.0 * std::fabs(C - Yhat) / (Yhat + C) < 0.0001) {
      met = true;
      break;
    }
    if (Yhat < machine_epsilon) {
      F = Fmax;
    } else {
      const double ratio = C / Yhat;
      if (j < 300) {
        F = F * ratio;
      } else if (j < 600) {
        F = F * (0.6 + 0.4 * ratio);
      } else {
        F = F * (0.98 + 0.02 * ratio);
      }
      if (F > Fmax) F = Fmax;
    }
    if (F >= Fmax) {
      F = Fmax;
      break;
    }
    if (j >= note_iteration) write_iteration_line(ctx.con, j, C, Yhat, F_simulated);
  }
  if (met) {
    f_out = F;
    biomass_out = year.biomass_end;
    yield_out = C;
    return;
  }
  // F changed after the last simulation: simulate the year at the F that is stored, so that F,
  // biomass and catch belong together.
  year = simulate_year(P, B0, F, year_rules::yield_target);
  f_out = F;
  biomass_out = year.biomass_end;
  yield_out = year.catch_taken;
}

}  // namespace

void PRODUCG(step_context& ctx, double n, double MSY, double K, double Bmsy, const double* targets, double* biomass,
             double* f, double* yield, int nproj, const fixed_text<4>* types) {
  require_positive(n, "exponent");
  require_positive(Bmsy, "Bmsy");
  require_positive(MSY, "MSY");
  require_positive(K, "K");
  if (std::fabs(n - 1.0) < 0.0001) n = n < 1.0 ? 0.9999 : 1.0001;
  const double gamma = std::pow(n, n / (n - 1.0)) / (n - 1.0);
  if (nproj < 1) return;
  const double Fmax = 8.0 * MSY / Bmsy;

  for (int y = 1; y <= nproj; ++y) {
    const double B0 = biomass[y];
    const production P{gamma, ctx.vary_msy == 1 ? draw_year_msy(ctx, MSY) : MSY, K, n};
    const target_kind kind = classify_target(types[y]);
    if (kind == target_kind::invalid) {
      // Both lines are free-form lines: each begins with a blank.
      fatal_stop(" FATAL: Bad value of PTYPE in PRODUCG.\n Value is '" + std::string(types[y].view()) + "'");
    }
    if (kind == target_kind::fishing) {
      const year_outcome year = simulate_year(P, B0, targets[y], year_rules::f_target);
      f[y] = targets[y];
      biomass[y + 1] = year.biomass_end;
      yield[y] = year.catch_taken;
    } else {
      meet_yield_target(ctx, P, targets[y], B0, Fmax, f[y], biomass[y + 1], yield[y]);
    }
  }
}

}  // namespace taven
