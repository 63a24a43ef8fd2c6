// Shared by the tests of the generalized and Fox fits: a run of the Namibian hake data set up as
// the input reader and the main line leave it before the estimation of a GENFIT, FOX or GENGRID
// run, with its report open in a fresh directory and page 1's last line left open as the report
// header leaves it; and R run on a small script.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shape_conversion.hpp"
#include "state/taven_run.hpp"
#include "testing/run_inputs.hpp"
#include "testing/test_support.hpp"

namespace taven::search_test {

using run_inputs::memory_run;
using test_support::read_file;
using test_support::split_lines;
using test_support::temp_dir;

// The shape settings of input line 3: limits in percent, the grid step (GENGRID) or the shape
// guess (GENFIT), the bounds factor. A Fox run ignores them (the reader fixes 37, 37 and 8).
struct shape_line {
  int phimin = 20;
  int phimax = 70;
  int third = 50;
  double multiple = 8.0;
};

struct hake_run : memory_run {
  test_support::temp_dir dir;
  fit_estimates est;

  // The hake CC series from 1965, B1/K held at 1, guesses MSY 300, K 3000, q 5e-4, MSY bounds
  // 50 to 2000 and K bounds 500 to 20000 (the shipped example's), 16 integration steps a year.
  hake_run(std::string_view modeltype, std::string_view condtype, shape_line line = {}, int verbosity = 0,
           std::string_view runtype = "FIT") {
    using namespace run_inputs;
    set_model(run, modeltype, condtype, "SSE", runtype);
    set_controls(run, verbosity);
    run.controls.nstep = 16;
    run.controls.f_max = 6.0;
    set_years(run, hake().first_year, static_cast<int>(hake().catches.size()));
    add_series(run, "CC", hake().cpue, hake().catches);
    run.data.series_title[1] = "Commercial CPUE and catch";

    shape_settings& sh = run.shape;
    const bool fox = modeltype == "FOX";
    if (!fox) {
      sh.POSMIN = line.phimin;
      sh.POSMAX = line.phimax;
      sh.multiple = line.multiple;
      (modeltype == "GENGRID" ? sh.phistep : sh.phiguess) = line.third;
    }
    sh.phimin_frac = sh.POSMIN / 100.0;
    sh.phimax_frac = sh.POSMAX / 100.0;
    sh.PWRMIN = phi_to_exponent(sh.phimin_frac);
    sh.PWRMAX = phi_to_exponent(sh.phimax_frac);

    guesses g;
    g.b1k = 1.0;
    g.msy = 300.0;
    g.k = 3000.0;
    g.q = {5e-4};
    g.msy_min = 50.0;
    g.msy_max = 2000.0;
    g.k_min = 500.0;
    g.k_max = 20000.0;
    g.held = {1};
    finish_input(run, g);
    param_bounds& b = run.bounds;
    if (modeltype == "GENFIT") {
      // Limits less than 2 percent apart hold the shape at the lower one.
      if (sh.POSMAX - sh.POSMIN < 2) {
        sh.phiguess = sh.POSMIN;
        b.est_flag[b.nparams] = 0;
        --b.nest;
      }
      sh.phiguess_frac = sh.phiguess / 100.0;
      sh.PWRGUES = phi_to_exponent(sh.phiguess_frac);
    }
    for (int j = 1; j <= b.nparams; ++j) b.guess_given[j] = 1;

    est = prepare_fit(run);
    run.boot.trial = 1;
    run.shape.power = fox ? 1.001 : 2.0;

    run.files.gen_name = dir.file("run.gen");
    run.files.report_name = dir.file("run.fit");
    // Page 1 ends with the maximum-F line, left open for generalized and Fox fits.
    run.report.fit_report.open(dir.file("run.fit"));
    run.report.fit_report.a("Maximum F allowed in fitting:").t(40).f(run.controls.f_max, 12, 3);
  }

  // The report so far (closing it ends an open last line).
  std::string report() {
    run.report.fit_report.close();
    return read_file(dir.file("run.fit"));
  }
};

// The run settings that a routine must put back: model type, objective, shape, parameter count,
// verbosity and the Monte Carlo settings.
struct settings_snapshot {
  std::string modeltype, modcontype, modelshape;
  int nparams, verbosity, mc_mode, mc_n;
  explicit settings_snapshot(const taven_run& run)
      : modeltype(run.settings.MODELTYPE.str()),
        modcontype(run.settings.MODCONTYPE.str()),
        modelshape(run.settings.MODELSHAPE.str()),
        nparams(run.bounds.nparams),
        verbosity(run.settings.verbosity),
        mc_mode(run.controls.mc_mode),
        mc_n(run.controls.mc_n) {}
  bool operator==(const settings_snapshot&) const = default;
};

inline void PrintTo(const settings_snapshot& s, std::ostream* os) {
  *os << s.modeltype << " " << s.modcontype << " " << s.modelshape << " nparams " << s.nparams << " verbosity "
      << s.verbosity << " mc_mode " << s.mc_mode << " mc_n " << s.mc_n;
}

// Whether Rscript can be run.
inline bool have_r() { return std::system("command -v Rscript >/dev/null 2>&1") == 0; }

// Runs an R script in `dir` and returns what it printed (empty when R failed).
inline std::string run_r(const test_support::temp_dir& dir, const std::string& script) {
  std::ofstream(dir.file("check.R")) << script;
  const std::string command = "Rscript --vanilla '" + dir.file("check.R") + "' </dev/null >'" + dir.file("check.out") +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string out = read_file(dir.file("check.out"));
  EXPECT_EQ(status, 0) << out;
  return status == 0 ? out : std::string();
}

// The console lines that begin with `prefix`, in order.
inline std::vector<std::string> lines_starting(const std::string& text, std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string& line : split_lines(text))
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  return found;
}

}  // namespace taven::search_test
