#include "projection/producl.hpp"

#include <cmath>
#include <string>

namespace taven {

namespace {

constexpr int max_iterations = 1000;
constexpr int note_iteration = 985;

struct year_outcome {
  double biomass_end;  // biomass at the end of the year
  double catch_taken;  // catch of the year at that F
};

// One year at constant F from B0 with growth rate ry (closed form; see the header).
year_outcome logistic_year(double B0, double F, double ry, double K) {
  const double d = ry - F;
  const double E = std::exp(d);
  const double a = (ry / K) * B0;
  year_outcome out;
  double log_term;
  if (std::fabs(d) > 1e-15) {
    out.biomass_end = d * B0 * E / (a * (E - 1.0) + d);
    log_term = std::log((a * (E - 1.0) + d) / d);
  } else {
    out.biomass_end = B0 / (1.0 + a);
    log_term = std::log(1.0 + a);
  }
  out.catch_taken = std::fabs(F) < machine_epsilon ? 0.0 : F * (K / ry) * log_term;
  return out;
}

// The F that takes the catch C from B0 in a year, by fixed-point iteration. `met` tells whether
// the catch is taken (false when F stopped at Fmax or the iteration ran out).
double solve_yield_f(step_context& ctx, double C, double B0, double ry, double K, double Fmax, bool& met) {
  met = true;
  if (std::fabs(C) < machine_epsilon) return 0.0;
  const double c = ry / K;
  const double a = c * B0;
  double F0 = C / (1e-30 + 2.0 * B0);
  if (F0 > Fmax) F0 = Fmax / 4.0;
  if (std::fabs(ry - F0) <= 1e-15) {
    // At F = ry the catch equation has the closed form C = F ln(1 + a) / c.
    const double F = C * c / std::log(1.0 + a);
    if (F < Fmax) return F;
    met = false;
    return Fmax;
  }
  double Fold = F0;
  double Fnew = F0;
  for (int k = 1; k <= max_iterations; ++k) {
    double d = ry - Fold;
    if (d > 50.0) d = 50.0;
    const double E = std::exp(d);
    // (E - 1) / d tends to 1 as d tends to 0: the limit form avoids 0 / 0 at F = ry.
    const double Q = std::fabs(d) > 1e-15 ? std::log(1.0 + (c / d) * B0 * (E - 1.0)) : std::log(1.0 + a);
    Fnew = std::fabs(Q) < 1e-20 ? Fmax : C * c / Q;
    if (2.0 * std::fabs(Fold - Fnew) / (Fold + Fnew) < 0.001) {
      // Settling at Fmax (a vanishing logarithm: a collapsed stock) does not take the catch.
      met = Fnew < Fmax;
      return Fnew;
    }
    if (Fnew > Fmax) {
      met = false;
      return Fmax;
    }
    if (k == note_iteration) ctx.con.free_line("NOTE: 985 iterations in PRODUCL");
    if (k > note_iteration) ctx.con.free_line("Iter:", k, "QF1:", Fold, "QF2:", Fnew);
    Fold = Fnew;
  }
  ctx.con.free_line("ERROR: Could not find F in 1000 iterations.");
  met = false;
  return Fnew;
}

}  // namespace

void PRODUCL(step_context& ctx, double r, double K, const double* targets, double* biomass, double* f, double* yield,
             int nproj, const fixed_text<4>* types) {
  require_positive(K, "K");
  require_positive(r, "r");
  const double msy0 = r * K / 4.0;
  // The yearly MSY draw needs a finite MSY to end.
  require_positive(msy0, "MSY");
  if (nproj < 1) return;
  const double Fmax = 4.0 * r;

  for (int y = 1; y <= nproj; ++y) {
    const double B0 = biomass[y];
    const double ry = ctx.vary_msy == 1 ? 4.0 * draw_year_msy(ctx, msy0) / K : r;
    const target_kind kind = classify_target(types[y]);
    if (kind == target_kind::invalid) {
      // Both lines are free-form lines: each begins with a blank.
      fatal_stop(" FATAL: Bad value of PTYPE in PRODUCL.\n Value is" + std::string(types[y].view()));
    }
    bool met = true;
    const double F = kind == target_kind::yield ? solve_yield_f(ctx, targets[y], B0, ry, K, Fmax, met) : targets[y];
    const year_outcome year = logistic_year(B0, F, ry, K);
    f[y] = F;
    biomass[y + 1] = year.biomass_end;
    // A met yield target is reported as the target; otherwise the catch F really takes.
    yield[y] = kind == target_kind::yield && met ? targets[y] : year.catch_taken;
  }
}

}  // namespace taven
