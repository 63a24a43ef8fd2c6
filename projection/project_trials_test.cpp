#include "projection/project_trials.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/console.hpp"
#include "projection/producg.hpp"
#include "projection/producl.hpp"
#include "projection/projection_unit_test_support.hpp"

namespace taven {
namespace {

using projection_test::make_run;
using projection_test::step_outputs;
using projection_test::stop_message;
using projection_test::target_list;

// A run with `ntrials` trials of shape `shape` over three data years (ndata = 4): trial t has
// Bmsy 500 t, Fmsy 0.2 / t, biomass 600 t at the start of the first projected year and F 0.1 t in
// the last data year.
std::unique_ptr<tavenp_run> trials_run(memory_console& con, const char* shape, int ntrials) {
  auto run = make_run(con);
  trial_tables& tables = run->tables;
  tables.bio_shape = shape;
  tables.ntrials = ntrials;
  tables.ndata = 4;
  for (int t = 1; t <= ntrials; ++t) {
    tables.bmsy[t] = 500.0 * t;
    tables.fmsy[t] = 0.2 / t;
    tables.exponent[t] = 1.5;
    tables.biomass[t][4] = 600.0 * t;
    tables.fmort[t][3] = 0.1 * t;
  }
  tables.ref_yield = 80.0;
  return run;
}

void set_targets(tavenp_run& run, const target_list& targets) {
  run.controls.nproj = targets.n;
  for (int i = 1; i <= targets.n; ++i) {
    run.controls.proj_value[i] = targets.value[i];
    run.controls.ptype[i] = targets.type[i];
  }
}

// A logistic trial with Bmsy 500 and Fmsy 0.2 projects as K = 1000, r = 0.4; the five target types
// become: YABS as given, MSY times trial 1's MSY (100), YREL times the reference yield, FREL times
// the trial's own last F, FMSY times trial 1's Fmsy. The projection lands in the run's tables.
TEST(ProjectTrials, TargetsOfEachTypeAndTheLogisticParameters) {
  memory_console con;
  auto run = trials_run(con, "L", 3);
  target_list targets;
  targets.add(70.0, "YABS").add(0.9, "MSY").add(1.1, "YREL").add(1.5, "FREL").add(0.5, "FMSY");
  set_targets(*run, targets);
  project_trials(*run);
  EXPECT_EQ(con.output(), "Working...");

  const trial_tables& tables = run->tables;
  for (int t = 1; t <= 3; ++t) {
    SCOPED_TRACE(t);
    // The absolute targets of trial t, computed by hand from the rules above.
    target_list absolute;
    absolute.add(70.0, "YABS").add(0.9 * 100.0, "MSY").add(1.1 * 80.0, "YREL").add(1.5 * (0.1 * t), "FREL");
    absolute.add(0.5 * 0.2, "FMSY");
    step_outputs expected;
    expected.biomass[1] = 600.0 * t;
    step_context ctx{con, run->rng, 0, 0.0};
    PRODUCL(ctx, 0.4 / t, 1000.0 * t, absolute.value, expected.biomass, expected.f, expected.yield, absolute.n,
            absolute.type);
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(tables.biomass[t][4 + i], expected.biomass[i + 1]);
      EXPECT_EQ(tables.fmort[t][3 + i], expected.f[i]);
      EXPECT_EQ(tables.yield[t][i], expected.yield[i]);
    }
    // Yield targets take the same catch in every trial; FMSY fishes every trial at trial 1's Fmsy.
    EXPECT_EQ(tables.yield[t][2], 0.9 * 100.0);
    EXPECT_EQ(tables.fmort[t][8], 0.1);
    // The data part is left alone.
    EXPECT_EQ(tables.biomass[t][4], 600.0 * t);
    EXPECT_EQ(tables.fmort[t][3], 0.1 * t);
  }
}

// Generalized trials: MSY = Bmsy Fmsy and K = Bmsy / (Bmsy/K), Bmsy/K = n^(1/(1-n)); at exactly
// n = 1 its limit 1/e.
TEST(ProjectTrials, GeneralizedParametersAndTheFoxLimit) {
  EXPECT_DOUBLE_EQ(bmsy_over_k(2.0), 0.5);
  EXPECT_NEAR(bmsy_over_k(3.0), 1.0 / std::sqrt(3.0), 1e-15);
  EXPECT_DOUBLE_EQ(bmsy_over_k(1.0), std::exp(-1.0));
  EXPECT_NEAR(bmsy_over_k(1.0 + 1e-9), std::exp(-1.0), 1e-9);
  EXPECT_NEAR(bmsy_over_k(static_cast<double>(1.001f)), std::exp(-1.0), 2e-4);

  memory_console con;
  auto run = trials_run(con, "G", 3);
  run->tables.exponent[2] = 1.0;
  target_list targets;
  targets.add(0.7, "FREL").add(60.0, "YABS");
  set_targets(*run, targets);
  project_trials(*run);
  for (int t = 1; t <= 3; ++t) {
    SCOPED_TRACE(t);
    const double n = t == 2 ? 1.0 : 1.5;
    const double bmsy = 500.0 * t;
    target_list absolute;
    absolute.add(0.7 * (0.1 * t), "FREL").add(60.0, "YABS");
    step_outputs expected;
    expected.biomass[1] = 600.0 * t;
    step_context ctx{con, run->rng, 0, 0.0};
    PRODUCG(ctx, n, bmsy * (0.2 / t), bmsy / bmsy_over_k(n), bmsy, absolute.value, expected.biomass, expected.f,
            expected.yield, absolute.n, absolute.type);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(run->tables.biomass[t][4 + i], expected.biomass[i + 1]);
      EXPECT_EQ(run->tables.fmort[t][3 + i], expected.f[i]);
    }
  }
}

// The step is called for every trial also without projected years, so bad parameters still stop.
TEST(ProjectTrials, NoProjectedYearsStillChecksEveryTrial) {
  memory_console con;
  auto run = trials_run(con, "L", 3);
  run->tables.bmsy[3] = 0.0;
  EXPECT_EQ(stop_message([&] { project_trials(*run); }), " ERROR: K is nonpositive.");
  auto fox = trials_run(con, "F", 3);
  fox->tables.fmsy[2] = -0.1;
  EXPECT_EQ(stop_message([&] { project_trials(*fox); }), " ERROR: MSY is nonpositive.");
}

// A trial far outside any fit (an r of four thousand million) drives the logistic step past the
// range of a double: the run stops with the trial and the year, where its statistics would fill
// the report with NaN.
TEST(ProjectTrials, ProjectionThatLeavesTheNumbersStops) {
  memory_console con;
  auto run = trials_run(con, "L", 3);
  for (int j = 1; j <= 6; ++j) run->tables.year[j] = 2000 + j;
  run->tables.fmsy[2] = 2e9;
  target_list targets;
  targets.add(70.0, "YABS").add(1.0, "FMSY");
  set_targets(*run, targets);
  EXPECT_EQ(stop_message([&] { project_trials(*run); }),
            " FATAL: The projection of trial 2 reaches a biomass of NaN in 2005.\n"
            " NOTE:  The trial's values in the BIO file cannot be projected.");
}

}  // namespace
}  // namespace taven
