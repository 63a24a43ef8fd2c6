#include "engine/delmora_fit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "engine/delmora_routines.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

// One CE series of effort and catch from 1981, as the input reader stores it for the DELMORA
// model type (effort conditioning, one series), with the ten DELMORA settings.
struct delmora_input {
  std::vector<double> effort, catches;
  delmora_settings settings;

  void load(taven_run& run) const {
    run.data = series_data();
    run_inputs::set_model(run, "DELMORA", "EFT", "SSE");
    run_inputs::set_controls(run);
    run_inputs::set_years(run, 1981, static_cast<int>(effort.size()));
    run_inputs::add_series(run, "CE", effort, catches);
    run.delmora = settings;
  }
};

// Settings: ndp, start mode, final refinements, exponent levels, half-width, start exponent,
// exponent fixed, relative residuals, geometric q, effort span.
delmora_settings settings(double start_exponent, int exponent_fixed, int span, int levels = 3) {
  return delmora_settings{0, 0, 6, levels, 0.5, start_exponent, exponent_fixed, 0, 1, span};
}

// Efforts with contrast, and catches on the curve U = 2 - 0.001 E (m = 2), or off it by `noise`
// (alternating signs, relative).
delmora_input on_line(double start_exponent, int exponent_fixed, int span, double noise = 0.0) {
  delmora_input in;
  in.effort = {150, 300, 420, 610, 800, 930, 1050, 880, 700, 540, 390, 260};
  for (std::size_t i = 0; i < in.effort.size(); ++i) {
    const double u = (2.0 - 0.001 * in.effort[i]) * (1.0 + (i % 2 == 0 ? noise : -noise));
    in.catches.push_back(in.effort[i] * u);
  }
  in.settings = settings(start_exponent, exponent_fixed, span);
  return in;
}

struct fit_outcome {
  int status = -1;
  std::string console;
};

fit_outcome fit(memory_run& fx, const delmora_input& in) {
  in.load(fx.run);
  fit_outcome out;
  delmora_fit(fx.run, out.status, [&in](taven_run& run) { in.load(run); });
  out.console = fx.con.output();
  return out;
}

TEST(DelmoraFit, CurveOfExactDataAndItsClosedForms) {
  memory_run fx;
  const delmora_input in = on_line(2.0, 1, 1);
  const fit_outcome out = fit(fx, in);
  const taven_run& run = fx.run;
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.console, " *** DELMORA CODE BEGINNING ***\n *** DELMORA CODE DONE ***\n");
  const delmora_search_state& s = run.dm_search;
  EXPECT_EQ(run.dm_work.m, 2.0);
  EXPECT_NEAR(s.a, 2.0, 1e-12);
  EXPECT_NEAR(s.b, -0.001, 1e-15);
  EXPECT_LT(s.loss, 1e-24);
  EXPECT_EQ(run.diag.loss_series[1], s.loss);

  // Closed forms of the line U = a + b E: MSY = a^2 / (4 |b|) at U = a / 2 and E = a / (2 |b|);
  // K = U0 / q = a / q, Bmsy = Umsy / q.
  const double q = run.dm_results.q;
  EXPECT_TRUE(q > 0.0 && std::isfinite(q));
  EXPECT_NEAR(run.dm_results.msy, 1000.0, 1e-9);
  EXPECT_NEAR(run.dm_results.k, 2.0 / q, 1e-9 / q);
  EXPECT_NEAR(run.refpts.bmsy, 1.0 / q, 1e-9 / q);
  EXPECT_NEAR(run.refpts.fmsy, 1000.0 * q, 1e-9 * q);
  EXPECT_NEAR(run.refpts.emsy[1], 1000.0, 1e-9);
  EXPECT_EQ(run.shape.power, 2.0);

  for (int i = 1; i <= 12; ++i) {
    const double u = 2.0 - 0.001 * in.effort[static_cast<std::size_t>(i - 1)];
    EXPECT_NEAR(run.traj.cpue_est[1][i], u, 1e-12);
    EXPECT_NEAR(run.traj.catch_est[1][i], in.catches[static_cast<std::size_t>(i - 1)], 1e-9);
    EXPECT_EQ(run.traj.catch_est[0][i], run.traj.catch_est[1][i]);
    EXPECT_NEAR(run.traj.effort_est[1][i], in.effort[static_cast<std::size_t>(i - 1)], 1e-9);
    EXPECT_NEAR(run.diag.resid[1][i], 0.0, 1e-12);
    EXPECT_NEAR(run.traj.biomass_mean[i], u / q, 1e-9 / q);
  }
}

TEST(DelmoraFit, KeptYearsKeepTheirOwnYearEffortAndCatch) {
  struct kept_case {
    const char* what;
    int span;
    int missing_catch;                  // input position with a missing catch, 0 for none
    std::vector<int> kept;              // input positions kept
  };
  const kept_case cases[] = {
      {"span 1", 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"span 3 drops the first two years", 3, 0, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"span 3 and a missing catch in year 6", 3, 6, {3, 4, 5, 7, 8, 9, 10, 11, 12}},
  };
  for (const kept_case& c : cases) {
    SCOPED_TRACE(c.what);
    memory_run fx;
    delmora_input in = on_line(2.0, 0, c.span, 0.02);
    if (c.missing_catch > 0) in.catches[static_cast<std::size_t>(c.missing_catch - 1)] = -1.0;
    const fit_outcome out = fit(fx, in);
    ASSERT_EQ(out.status, 0) << out.console;
    const taven_run& run = fx.run;
    const series_data& d = run.data;
    const int n = static_cast<int>(c.kept.size());
    ASSERT_EQ(d.nyears, n);
    EXPECT_EQ(d.npair[1][1], n);
    EXPECT_EQ(d.nobs, n);
    for (int i = 1; i <= n; ++i) {
      const std::size_t from = static_cast<std::size_t>(c.kept[static_cast<std::size_t>(i - 1)] - 1);
      EXPECT_EQ(d.year[i], 1981 + static_cast<int>(from));
      EXPECT_EQ(d.effort_obs[1][i], in.effort[from]);
      EXPECT_EQ(d.catch_obs[1][i], in.catches[from]);
      EXPECT_EQ(d.catch_obs[0][i], in.catches[from]);
      EXPECT_DOUBLE_EQ(d.cpue_obs[1][i], in.catches[from] / in.effort[from]);
      // The curve at the year's own averaged effort, its yield at the year's own effort.
      double average = 0.0;
      for (int j = 0; j < c.span; ++j) average += (c.span - j) * in.effort[from - static_cast<std::size_t>(j)];
      average /= c.span * (c.span + 1) / 2.0;
      const double u = delmora_curve_cpue(run.dm_search.a, run.dm_search.b, run.dm_work.m, average);
      EXPECT_DOUBLE_EQ(run.traj.cpue_est[1][i], u);
      EXPECT_DOUBLE_EQ(run.traj.catch_est[1][i], in.effort[from] * u);
      EXPECT_DOUBLE_EQ(run.diag.resid[1][i], std::log(in.catches[from]) - std::log(in.effort[from] * u));
    }
    EXPECT_EQ(d.year[n + 1], d.year[n] + 1);
  }
}

TEST(DelmoraFit, ZeroExponentIsAsymptotic) {
  memory_run fx;
  // Start at m = 0, held: the curve 1/U = a + b E.
  const fit_outcome out = fit(fx, on_line(0.0, 1, 1, 0.02));
  const taven_run& run = fx.run;
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.console,
            " *** DELMORA CODE BEGINNING ***\n"
            "\n"
            " Warning: Asymptotic model, no Bmsy or Fmsy estimate available.\n"
            " Warning: This model may be biologically unrealistic!\n"
            "\n"
            " *** DELMORA CODE DONE ***\n");
  EXPECT_EQ(run.dm_work.m, 0.0);
  EXPECT_EQ(run.shape.power, 0.001);
  EXPECT_EQ(run.refpts.bmsy, 1.0);
  EXPECT_EQ(run.refpts.fmsy, 1.0);
  EXPECT_DOUBLE_EQ(run.dm_results.msy, 1.0 / run.dm_search.b);
  EXPECT_DOUBLE_EQ(run.refpts.emsy[1], 1.0 / run.dm_results.q);
  EXPECT_DOUBLE_EQ(run.dm_results.k, (1.0 / run.dm_search.a) / run.dm_results.q);
}

TEST(DelmoraFit, ExponentSearchClimbsOverOne) {
  // Data on the line of m = 2, searched from m = 0 in steps of 0.1, 0.01 and 0.001: the step
  // that lands on 1 (where the curve has no exponent) goes on to 1.1, and the search ends at 2.
  memory_run fx;
  const fit_outcome out = fit(fx, on_line(0.0, 0, 1));
  ASSERT_EQ(out.status, 0) << out.console;
  EXPECT_NEAR(fx.run.dm_work.m, 2.0, 1e-9);
  EXPECT_NEAR(fx.run.dm_results.msy, 1000.0, 1e-3);
}

// Settings and data that the fit cannot carry through: each stops the run with its message.
TEST(DelmoraFit, FitsThatCannotBeCarriedThroughStop) {
  auto rising = [](double start_exponent, double intercept) {
    // ln U = intercept - 0.001 E, with start exponent in (0.99, 1): the log line is the start.
    delmora_input in;
    in.effort = {100, 200, 300, 400, 500};
    for (const double e : in.effort) in.catches.push_back(e * std::exp(intercept - 0.001 * e));
    in.settings = settings(start_exponent, 1, 1);
    return in;
  };
  delmora_input cpue_rises = on_line(2.0, 1, 1);
  for (std::size_t i = 0; i < cpue_rises.effort.size(); ++i) cpue_rises.catches[i] *= cpue_rises.effort[i] / 500.0;
  delmora_input one_year = on_line(2.0, 1, 1);
  for (std::size_t i = 1; i < one_year.catches.size(); ++i) one_year.catches[i] = -1.0;
  delmora_input no_pair = on_line(2.0, 1, 1, 0.02);
  for (std::size_t i = 1; i < no_pair.catches.size(); i += 2) no_pair.catches[i] = -1.0;
  delmora_input endless = on_line(2.0, 0, 1, 0.02);
  endless.settings.exponent_levels = 1000000;

  struct stop_case {
    const char* what;
    delmora_input in;
    const char* message;
  };
  const stop_case cases[] = {
      {"CPUE rises with effort at m = 2", cpue_rises, " FATAL: DELMORA found no usable starting line: 12 of 12 years"},
      {"one usable year", one_year, " FATAL: DELMORA found no usable starting line: 1 of 12 years"},
      {"CPUE at zero effort underflows", rising(0.999, 3.0),
       " FATAL: The DELMORA curve search cannot go on: the CPUE at zero effort (0.0)"},
      {"CPUE at zero effort overflows", rising(0.999, 0.4),
       " FATAL: The DELMORA curve search cannot go on: the CPUE at zero effort (Infinity)"},
      {"no pair of successive years with catch", no_pair, " FATAL: DELMORA cannot estimate the catchability (q = NaN)"},
      {"exponent levels without end", endless, " FATAL: The DELMORA curve search did not settle within 10000"},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.what);
    memory_run fx;
    try {
      fit(fx, c.in);
      ADD_FAILURE() << "the fit went on";
    } catch (const program_stop& stop) {
      EXPECT_EQ(stop.status, exit_fatal);
      EXPECT_EQ(stop.message.rfind(c.message, 0), 0u) << stop.message;
    }
  }
}

}  // namespace
}  // namespace taven
