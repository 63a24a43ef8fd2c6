// Shared by the tests of the bootstrap's trial files (report/boot_trial_test.cpp and the test of
// the BIO file read by the projection program, tests/bio_handoff_test.cpp): a run state whose
// trials are written by write_boot_trial into a test directory.
#pragma once

#include <limits>

#include "report/boot_trial.hpp"
#include "testing/run_inputs.hpp"
#include "testing/test_support.hpp"

namespace taven::boot_trial_test {

using test_support::temp_dir;

// A bootstrap of `nseries` series over `nyears` years from 1751 whose trials write into `dir`.
// Trial t has Bmsy 500.5 t, Fmsy 0.125 t, exponent 2.5, biomass 1000 t + y/4 and total F y/256 t
// in year y (values that ES15.8 holds exactly), but for a few special values in trial 1.
struct boot_writer : run_inputs::memory_run {
  double q[max_series + 1] = {};

  boot_writer(const temp_dir& dir, int nyears, int nseries, const char* shape, int nboot = 3) {
    run_inputs::set_model(run, "LOGISTIC", "YLD", "SSE");
    run.settings.MODELSHAPE = shape;
    run.settings.title = "Bootstrap of a long series";
    run.controls.nboot = nboot;
    run_inputs::set_years(run, 1751, nyears);
    run.data.nseries = nseries;
    run.data.catch_obs[0][nyears] = 212.0;
    run.files.det_name = dir.file("run.det");
    run.files.bio_name = dir.file("run.bio");
    run.shape.power = 2.5;
    for (int i = 1; i <= nseries; ++i) q[i] = 0.001 * i;
  }

  double biomass(int t, int y) const {
    if (t == 1 && y == 1) return 1e-120;
    if (t == 1 && y == 2) return std::numeric_limits<double>::quiet_NaN();
    if (t == 1 && y == 3) return std::numeric_limits<double>::infinity();
    return 1000.0 * t + y / 4.0;
  }
  double f(int t, int y) const { return t == 1 && y == 1 ? -0.5 : y / 256.0 * t; }

  // Sets the fit of trial t and writes it.
  void write_trial(int t, int verbosity = 0) {
    run.boot.trial = t;
    run.settings.verbosity = verbosity;
    run.refpts.bmsy = 500.5 * t;
    run.refpts.fmsy = 0.125 * t;
    for (int y = 1; y <= run.data.nyears + 1; ++y) run.traj.biomass[y] = biomass(t, y);
    for (int y = 1; y <= run.data.nyears; ++y) run.traj.f_year[0][y] = f(t, y);
    write_boot_trial(run, 4, 0.75, 100.0 * t, 2000.0 * t, q, 0.03125 * t);
    // The run places its BIO file at its end; the detail file it closes then.
    if (t == run.controls.nboot) {
      run.boot_files.det_file.close();
      run.files_to_place.place_all();
    }
  }
};

}  // namespace taven::boot_trial_test
