#include "search/bootstrap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/random.hpp"
#include "common/stop.hpp"
#include "engine/objectives.hpp"
#include "testing/run_inputs.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::split_lines;
using test_support::temp_dir;

// A fit whose statuses come from a script: each call evaluates the run's objective once at the
// estimates it is given (so trajectories, residuals and reference points are those of a fit),
// moves MSY and K a little, and returns the next scripted status (the last one again when the
// script runs out). Every call is recorded.
struct fit_call {
  fit_estimates start;
  int trial = 0;
  int mc_mode = 0;
  int mc_n = 0;
};

struct fit_script {
  std::vector<int> statuses;
  std::vector<fit_call> calls;
};

fit_script* script = nullptr;

void scripted_fit(taven_run& run, fit_estimates& est) {
  script->calls.push_back({est, run.boot.trial, run.controls.mc_mode, run.controls.mc_n});
  const std::size_t n = script->calls.size();
  double params[max_params + 1] = {0.0, est.b1k, est.msy, est.k};
  for (int i = 1; i <= run.data.nseries; ++i) params[3 + i] = est.q[i];
  est.loss = select_objective(run.settings.MODCONTYPE)(run, params);
  run.refpts.bmsy = est.k / 2.0;
  run.refpts.fmsy = est.msy / run.refpts.bmsy;
  for (int i = 1; i <= run.data.nseries; ++i) run.refpts.emsy[i] = run.refpts.fmsy / est.q[i];
  est.msy *= 1.0 + 0.001 * static_cast<double>(n);
  est.k *= 1.0 - 0.001 * static_cast<double>(n);
  est.error_code = script->statuses[std::min(n, script->statuses.size()) - 1];
  est.restart_count = static_cast<int>(n);
}

// A BOT run of the hake data (24 years, one CC series) with a scripted fit, whose output files
// lie in a fresh directory, with the report open.
struct bot_case {
  bot_case() {
    script = &fits;
    run_inputs::load_hake(run, 1);
    run.settings.runtype = "BOT";
    run.settings.summary_enabled = 1;
    run.controls.nboot = 4;
    run.controls.mc_mode = 2;
    run.controls.mc_n = 1000;
    start = run_inputs::prepare_fit(run);
    file_names& f = run.files;
    f.input_name = dir.file("hake.inp");
    f.det_name = dir.file("hake.det");
    f.bio_name = dir.file("hake.bio");
    f.summary_name = dir.file("taven.sum");
    f.report_name = dir.file("hake.bot");
    run.report.fit_report.open(dir.file("hake.bot"));
  }
  ~bot_case() { script = nullptr; }

  // Runs the bootstrap with `statuses` scripted; returns the stop's status, or -1 when it
  // returned.
  int run_it(std::vector<int> statuses) {
    fits.statuses = std::move(statuses);
    est = start;
    try {
      run_bootstrap(run, est, 0, scripted_fit);
      run.boot_files.det_file.close();
      run.files_to_place.place_all();
    } catch (const program_stop& stop) {
      return stop.status;
    }
    return -1;
  }

  std::vector<std::string> notes() const {
    std::vector<std::string> out;
    for (const std::string& line : split_lines(fx.con.output()))
      if (line.rfind(" NOTE:", 0) == 0) out.push_back(line);
    return out;
  }

  // The trial numbers of the detail file's rows.
  std::vector<int> detail_trials() const {
    std::vector<int> trials;
    const std::vector<std::string> lines = split_lines(read_file(dir.file("hake.det")));
    for (std::size_t n = 1; n < lines.size(); ++n) trials.push_back(std::stoi(lines[n].substr(0, 4)));
    return trials;
  }

  temp_dir dir;
  run_inputs::memory_run fx;
  taven_run& run = fx.run;
  fit_script fits;
  fit_estimates start;
  fit_estimates est;
};

// Every replacement status of a trial's fit is counted under its cause and noted on the screen;
// the trial keeps its number, and only kept trials reach the detail and BIO files. Another
// nonzero status keeps the trial with a note. Each attempt draws its 24 uniform numbers (the
// scripted fits draw none).
TEST(Bootstrap, ReplacedTrialsAreCountedAndRedrawn) {
  for (const int verbosity : {1, 0}) {
    SCOPED_TRACE("verbosity " + std::to_string(verbosity));
    bot_case c;
    c.run.settings.verbosity = verbosity;
    const random_generator before = c.run.rng;
    ASSERT_EQ(c.run_it({0, 1, 10, 11, 35, 30, 31, 40, 41, 20, 21, 0, 99, 0}), -1) << c.fx.con.output();

    const bootstrap_results& boot = c.run.boot;
    EXPECT_EQ(std::vector<int>(boot.rejected + 1, boot.rejected + 6), (std::vector<int>{1, 3, 2, 2, 2}));
    EXPECT_EQ(boot.trial, 5);
    EXPECT_EQ(c.detail_trials(), (std::vector<int>{1, 2, 3, 4}));
    // BIO: four header lines and two one-line records per kept trial.
    EXPECT_EQ(split_lines(read_file(c.dir.file("hake.bio"))).size(), 4u + 2u * 4u);
    EXPECT_FALSE(c.run.boot_files.bio_file.is_open());
    EXPECT_FALSE(c.run.boot_files.det_file.is_open());
    std::vector<int> trial_of_call;
    for (const fit_call& call : c.fits.calls) trial_of_call.push_back(call.trial);
    EXPECT_EQ(trial_of_call, (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4}));

    random_generator expected = before;
    for (int draw = 0; draw < 13 * 24; ++draw) random_uniform(expected);
    EXPECT_EQ(std::vector<std::uint32_t>(c.run.rng.z, c.run.rng.z + 4),
              std::vector<std::uint32_t>(expected.z, expected.z + 4));

    const std::vector<std::string> expected_notes = {
        " NOTE: No convergence. Pending trial will be replaced.",
        " NOTE: MSY estimate at lower bound. Pending trial will be replaced.",
        " NOTE: MSY estimate at upper bound. Pending trial will be replaced.",
        " NOTE: MSY >= K. Pending trial will be replaced.",
        " NOTE: K estimate at lower bound. Pending trial will be replaced.",
        " NOTE: K estimate at upper bound. Pending trial will be replaced.",
        " NOTE: phi estimate at lower bound. Pending trial will be replaced.",
        " NOTE: phi estimate at upper bound. Pending trial will be replaced.",
        " NOTE: q estimate out of range. Pending trial will be replaced.",
        " NOTE: q estimate out of range. Pending trial will be replaced.",
        " NOTE: error code returned is 99",
    };
    EXPECT_EQ(c.notes(), verbosity > 0 ? expected_notes : std::vector<std::string>{});
    if (verbosity == 0) {
      EXPECT_EQ(c.fx.con.output(), "");
    }
    // The run's status is that of the fit to the observed data.
    EXPECT_EQ(c.est.error_code, 0);
  }
}

// Every attempt starts from the estimates of the fit to the observed data, with the Monte Carlo
// search reduced (mode 2 -> 1, 1000 -> 200 trials); the settings come back afterwards. Mode 0
// changes nothing.
TEST(Bootstrap, TrialsStartFromTheObservedFitWithAReducedSearch) {
  bot_case c;
  ASSERT_EQ(c.run_it({0, 30, 0}), -1);
  const std::vector<fit_call>& calls = c.fits.calls;
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].start.msy, c.start.msy);
  EXPECT_EQ(calls[0].mc_mode, 2);
  EXPECT_EQ(calls[0].mc_n, 1000);
  const double first_msy = c.start.msy * 1.001, first_k = c.start.k * 0.999;  // what call 1 returned
  for (std::size_t n = 1; n < calls.size(); ++n) {
    EXPECT_EQ(calls[n].start.msy, first_msy);
    EXPECT_EQ(calls[n].start.k, first_k);
    EXPECT_EQ(calls[n].start.b1k, c.start.b1k);
    EXPECT_EQ(calls[n].mc_mode, 1);
    EXPECT_EQ(calls[n].mc_n, 200);
  }
  EXPECT_EQ(c.run.controls.mc_mode, 2);
  EXPECT_EQ(c.run.controls.mc_n, 1000);
  // The returned estimates are those of the last kept trial (call 5).
  EXPECT_EQ(c.est.msy, first_msy * 1.005);

  bot_case unsearched;
  unsearched.run.controls.mc_mode = 0;
  ASSERT_EQ(unsearched.run_it({0}), -1);
  for (const fit_call& call : unsearched.fits.calls) EXPECT_EQ(call.mc_n, 1000);
}

// A fit to the observed data that fails stops the run with its message on the screen and in the
// report (then the printer reset when asked for), an aborted summary line and no detail or BIO
// file; statuses 35, 40 and 41 go on and become the run's status.
TEST(Bootstrap, FailedObservedFitStopsTheRun) {
  const struct {
    int status;
    const char* message;
  } failures[] = {
      {1, "FATAL: Cannot converge on initial estimates."}, {10, "ERROR: MSY for initial fit is out of bounds."},
      {11, "ERROR: MSY for initial fit is out of bounds."}, {20, "ERROR: q for initial fit is out of bounds."},
      {21, "ERROR: q for initial fit is out of bounds."},   {30, "ERROR: K for initial fit is out of bounds."},
      {31, "ERROR: K for initial fit is out of bounds."},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.status);
    bot_case c;
    c.run.settings.verbosity = 0;
    c.run.settings.printer_control = f.status == 1 ? 1 : 0;
    EXPECT_EQ(c.run_it({f.status}), exit_fatal);
    EXPECT_EQ(c.fx.con.output(), std::string(" ") + f.message + "\n");
    EXPECT_EQ(c.fits.calls.size(), 1u);
    EXPECT_FALSE(c.run.report.fit_report.is_open());
    const std::string ending = std::string(" ") + f.message + "\n" + (f.status == 1 ? " \f\x1b" "E\n" : "");
    EXPECT_EQ(read_file(c.dir.file("hake.bot")), ending);
    EXPECT_FALSE(fs::exists(c.dir.file("hake.det")));
    EXPECT_FALSE(fs::exists(c.dir.file("hake.bio")));
    const std::vector<std::string> summary = split_lines(read_file(c.dir.file("taven.sum")));
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_NE(summary[1].find(" BOT ABORTED  SSE  "), std::string::npos) << summary[1];
  }
  for (const int status : {35, 40, 41}) {
    SCOPED_TRACE(status);
    bot_case c;
    EXPECT_EQ(c.run_it({status, 0}), -1);
    EXPECT_EQ(c.est.error_code, status);
    EXPECT_EQ(c.detail_trials(), (std::vector<int>{1, 2, 3, 4}));
  }
}

// A trial number that is replaced max_trial_attempts times in a row stops the run naming the
// trial and the counters; the detail file keeps the kept trials and is closed, no BIO file is
// left.
TEST(Bootstrap, EndlessReplacementStops) {
  bot_case c;
  c.run.settings.verbosity = 0;
  EXPECT_EQ(c.run_it({0, 0, 35}), exit_fatal);
  EXPECT_EQ(c.fits.calls.size(), 2u + static_cast<std::size_t>(max_trial_attempts));
  EXPECT_EQ(c.fx.con.output(),
            " FATAL: Bootstrap trial 3 was replaced 1000 times in a row; the bootstrap cannot go on.\n"
            " Trials replaced -- no convergence: 0, MSY: 1000, K: 0, phi: 0, q: 0.\n");
  EXPECT_EQ(c.detail_trials(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(c.run.boot_files.det_file.is_open());
  EXPECT_FALSE(fs::exists(c.dir.file("hake.bio")));
  EXPECT_FALSE(c.run.report.fit_report.is_open());
  EXPECT_NE(split_lines(read_file(c.dir.file("taven.sum"))).back().find(" ABORTED "), std::string::npos);
}

// Without more observations than estimated parameters the residual adjustment has no value: the
// run stops before any fit.
TEST(Bootstrap, TooFewObservationsAreRefused) {
  bot_case c;
  c.run.bounds.nest = c.run.data.nobs;
  EXPECT_EQ(c.run_it({0}), exit_fatal);
  EXPECT_TRUE(c.fits.calls.empty());
  EXPECT_EQ(c.fx.con.output(),
            " FATAL: A bootstrap needs more observations than estimated parameters.\n"
            " Observations: 24, estimated parameters: 24.\n");
  EXPECT_FALSE(fs::exists(c.dir.file("hake.det")));
  EXPECT_FALSE(fs::exists(c.dir.file("hake.bio")));
}

}  // namespace
}  // namespace taven
