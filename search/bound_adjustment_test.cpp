#include "search/bound_adjustment.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/stop.hpp"
#include "search/search_test_support.hpp"

namespace taven {
namespace {

using namespace search_test;

struct bounds4 {
  double msy_min, msy_max, k_min, k_max;
};

bounds4 bounds_of(const taven_run& run) {
  const param_bounds& b = run.bounds;
  return {b.msy_min, b.msy_max, b.k_min, b.k_max};
}

void expect_bounds(const taven_run& run, const bounds4& e) {
  const bounds4 a = bounds_of(run);
  EXPECT_DOUBLE_EQ(a.msy_min, e.msy_min);
  EXPECT_DOUBLE_EQ(a.msy_max, e.msy_max);
  EXPECT_DOUBLE_EQ(a.k_min, e.k_min);
  EXPECT_DOUBLE_EQ(a.k_max, e.k_max);
}

// Bounds factors around MSY 1000 and K 20000: the narrowed bounds, the report lines (the first
// continuing page 1's open maximum-F line), the screen note, and the stops.
TEST(BoundAdjustment, FactorsTable) {
  const bounds4 input{50.0, 2000.0, 500.0, 20000.0};
  const struct {
    double multiple;
    bool stops;
    bounds4 narrowed;  // equal to the input bounds when nothing changes
    const char* note;  // the screen text, or the stop's message
  } rows[] = {
      {0.0, false, input, ""},
      {4e-16, false, input, ""},  // within 2^-51 of zero counts as zero
      {1.1, false, {1000.0 / 1.1, 1100.0, 20000.0 / 66.0, 20000.0 * 66.0},
       "\n NOTE: Bounds adjusted with bounds factor = 1.100, K factor = 66.00\n"},
      {8.0, false, {125.0, 8000.0, 20000.0 / 480.0, 9.6e6},
       "\n NOTE: Bounds adjusted with bounds factor = 8.000, K factor = 480.00\n"},
      {1.099, true, input,
       "  FATAL: Incorrect factor for setting min and max parameters in generalized fit.\n"
       "        Factor must be zero or at least 1.1.  Value in input file =   1.10"},
      {1.0, true, input,
       "  FATAL: Incorrect factor for setting min and max parameters in generalized fit.\n"
       "        Factor must be zero or at least 1.1.  Value in input file =   1.00"},
      {-2.0, true, input,
       "  FATAL: Incorrect factor for setting min and max parameters in generalized fit.\n"
       "        Factor must be zero or at least 1.1.  Value in input file =  -2.00"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.multiple);
    hake_run h("GENFIT", "YLD", {20, 70, 50, r.multiple});
    taven_run& run = h.run;
    run.bounds.msy_min = input.msy_min;
    run.bounds.msy_max = input.msy_max;
    run.bounds.k_min = input.k_min;
    run.bounds.k_max = input.k_max;
    std::string stop_message;
    try {
      MINMAX_ADJUST(run, 1, 1000.0, 20000.0);
    } catch (const program_stop& stop) {
      EXPECT_EQ(stop.status, exit_fatal);
      stop_message = stop.message;
    }
    EXPECT_EQ(!stop_message.empty(), r.stops);
    EXPECT_EQ(r.stops ? stop_message : h.con.output(), r.note);
    expect_bounds(run, r.narrowed);

    const std::vector<std::string> report = split_lines(h.report());
    const bool narrowed = !r.stops && r.narrowed.msy_max != input.msy_max;
    if (narrowed) {
      ASSERT_EQ(report.size(), 2u);
      EXPECT_EQ(report[0], "Maximum F allowed in fitting:                 6.000" + std::string(13, ' ') +
                               "Number of steps for numerical integration:" + std::string(6, ' ') + "     16");
      EXPECT_EQ(report[0].find("Number of steps"), 64u);  // column 65
      EXPECT_EQ(report[1], "Bounds factor for generalized fit:" + std::string(8, ' ') +
                               (r.multiple == 8.0 ? "    8.000" : "    1.100") + std::string(13, ' ') +
                               "Bounds on phi (%):" + std::string(21, ' ') + "20" + std::string(12, ' ') + "70");
    } else {
      // Nothing written: closing the report ends page 1's open line as it stood.
      ASSERT_EQ(report.size(), 1u);
      EXPECT_EQ(report[0], "Maximum F allowed in fitting:                 6.000");
    }

    // Action 3 puts back the bounds saved by action 1 (the input's here).
    if (!r.stops) {
      MINMAX_ADJUST(run, 3, 0.0, 0.0);
      expect_bounds(run, input);
    }
  }
}

// Action 3 restores the bounds saved by the last action 1, which saves the bounds as they are
// then; before any action 1 it leaves them alone. Any other action stops the run.
TEST(BoundAdjustment, RestoreAndBadAction) {
  hake_run h("GENFIT", "YLD", {20, 70, 50, 2.0});
  taven_run& run = h.run;
  const bounds4 input = bounds_of(run);
  MINMAX_ADJUST(run, 3, 0.0, 0.0);
  expect_bounds(run, input);

  MINMAX_ADJUST(run, 1, 100.0, 1000.0);
  const bounds4 first{50.0, 200.0, 1000.0 / 120.0, 120000.0};
  expect_bounds(run, first);
  MINMAX_ADJUST(run, 1, 150.0, 1500.0);
  MINMAX_ADJUST(run, 3, 0.0, 0.0);
  expect_bounds(run, first);
  MINMAX_ADJUST(run, 3, 0.0, 0.0);
  expect_bounds(run, first);

  for (const int action : {0, 2, -1}) {
    try {
      MINMAX_ADJUST(run, action, 100.0, 1000.0);
      ADD_FAILURE() << "action " << action << " went on";
    } catch (const program_stop& stop) {
      EXPECT_EQ(stop.status, exit_fatal);
      EXPECT_EQ(stop.message, " Fatal: BAD VALUE OF IACT IN SUBROUTINE MINMAX_ADJUST");
    }
    expect_bounds(run, first);
  }
}

}  // namespace
}  // namespace taven
