/*
 * Checks the exact console text of trace_restart for fixed inputs. The cases are a table of run
 * types, model types and verbosities covering each layout, the wrap of the q line past ten series,
 * and the column of "It:". The helper builds an in-memory run with power 2 and q values of 0.001
 * times the series number, then returns everything written to the console.
 */
#include "report/trace_restart.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/shape_conversion.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

// Every call passes 345 iterations, MSY 250, K 2500 and loss 0.21881061, so only the chosen
// arguments change the expected strings.
std::string trace(const char* runtype, const char* modeltype, int verbosity, double b1k, int nseries = 1,
                  int restarts = 12, char mark = '*') {
  memory_run fx;
  taven_run& run = fx.run;
  run_inputs::set_model(run, modeltype, "YLD", "SSE", runtype);
  run.settings.verbosity = verbosity;
  run.data.nseries = nseries;
  run.shape.power = 2.0;
  // q is read from index 1, so the array holds max_series + 1 entries and q[0] is never set.
  double q[max_series + 1];
  for (int i = 1; i <= nseries; ++i) q[i] = 0.001 * i;
  trace_restart(run, restarts, 345, 250.0, b1k, 2500.0, q, 0.21881061, mark);
  return fx.con.output();
}

TEST(TraceRestart, FormsByLevel) {
  struct row {
    const char* runtype;
    const char* modeltype;
    int verbosity;
    double b1k;
    const char* expected;
  };
  // The rows pair the edges of each rule: verbosity 0, B1/K at 9.9999 against 10.0, and BOT
  // lowering LOGISTIC from 4 to 3, 3 to 2 and 1 to 0. GENFIT under BOT keeps level 3 and prints
  // phi 0.5000 for power 2.
  const row rows[] = {
      {"FIT", "LOGISTIC", 0, 0.5, ""},
      {"FIT", "LOGISTIC", 1, 0.5, "R:12    It: 345  B1/K:0.5000    K:2.50E+03   MSY:2.50E+02   SSE:2.18810610E-01*\n"},
      {"FIT", "LOGISTIC", 2, 9.9999, "R:12    It: 345  B1/K:9.9999    K:2.50E+03   MSY:2.50E+02   SSE:2.18810610E-01*\n"},
      {"FIT", "LOGISTIC", 2, 10.0, "R:12    It: 345  B1/K:1.00E+01 K:2.50E+03   MSY:2.50E+02   SSE:2.18810610E-01*\n"},
      {"BOT", "LOGISTIC", 3, 0.5, "R:12    It: 345  B1/K:0.5000    K:2.50E+03   MSY:2.50E+02   SSE:2.18810610E-01*\n"},
      {"BOT", "LOGISTIC", 4, 0.5,
       "R:12    It: 345   B1/K:5.00E-01   K:2.50E+03   MSY:2.50E+02   SSE:2.1881061E-01*\n"
       "   q(i): 1.000E-03\n"
       "   \n"},
      {"BOT", "GENFIT", 3, 0.5,
       "R:12    It: 345   phi:0.5000    K:2.50E+03   MSY:2.50E+02   SSE:2.1881061E-01*\n"
       "   q(i): 1.000E-03\n"
       "   \n"},
      {"FIT", "GENFIT", 1, 0.5, "R:12    It: 345   phi:0.5000    K:2.50E+03   MSY:2.50E+02   SSE:2.18810610E-01*\n"},
      {"BOT", "LOGISTIC", 1, 0.5, ""},
  };
  for (const row& r : rows) {
    EXPECT_EQ(trace(r.runtype, r.modeltype, r.verbosity, r.b1k), r.expected) << r.runtype << " " << r.modeltype << " " << r.verbosity;
  }
}

// Restart 0 and a blank mark with twelve series: values 1 to 10 fill the labelled line, and 11 and
// 12 start a line with no label.
TEST(TraceRestart, TwelveSeriesContinueTheQLine) {
  const std::string out = trace("FIT", "LOGISTIC", 3, 0.5, 12, 0, ' ');
  EXPECT_EQ(out,
            "R:0     It: 345   B1/K:5.00E-01   K:2.50E+03   MSY:2.50E+02   SSE:2.1881061E-01 \n"
            "   q(i): 1.000E-03  2.000E-03  3.000E-03  4.000E-03  5.000E-03  6.000E-03  7.000E-03  8.000E-03  "
            "9.000E-03  1.000E-02\n"
            "1.100E-02  1.200E-02\n"
            "   \n");
}

// Six digits of restart number fill columns 3 to 8, so "It:" follows with no blank.
TEST(TraceRestart, ItStartsAtColumnNineForLongRestartNumbers) {
  EXPECT_EQ(trace("FIT", "LOGISTIC", 1, 0.5, 1, 999999).substr(0, 12), "R:999999It: ");
}

}  // namespace
}  // namespace taven
