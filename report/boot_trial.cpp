#include "report/boot_trial.hpp"

#include <string>

#include "common/value_record.hpp"
#include "engine/model_results.hpp"
#include "engine/shape_conversion.hpp"

namespace taven {

namespace {

constexpr int bio_values_per_line = 250;
constexpr int det_values_per_line = 18;
constexpr int det_series_per_heading_line = 10;

// Header line of the detail file; the q headings of series 11 and 12 go to a second line.
void write_det_header(text_file& det, int nseries) {
  det.a("trial").t(14).a("loss").t(32).a("msy").t(47).a("bmsy").t(63).a("brel").t(79).a("frel");
  det.t(95).a("b1.k").t(114).a("k").x(2);
  for (int i = 1; i <= nseries; ++i) {
    if (i == det_series_per_heading_line + 1) det.end_line();
    det.x(10).a("q.").i(i, 2, 2).x(2);
  }
  det.end_line();
}

void write_bio_header(taven_run& run) {
  const series_data& d = run.data;
  text_file& bio = run.boot_files.bio_file;
  bio.a(run.settings.title.view(), 110).end_line();
  bio.i(run.controls.nboot, 4).a("  ").a(run.settings.MODELSHAPE.view(), 1).end_line();
  bio.i(d.year[1], 4).end_line();
  bio.i(d.year[d.nyears + 1], 4).a("  ").es(d.catch_obs[0][d.nyears], 10, 3).end_line();
}

void write_bio_records(taven_run& run) {
  const int ny = run.data.nyears;
  const model_trajectories& tr = run.traj;
  value_record a(run.boot_files.bio_file, bio_values_per_line);
  a.put(run.refpts.bmsy);
  for (int y = 1; y <= ny + 1; ++y) a.put(tr.biomass[y]);
  a.end();
  value_record b(run.boot_files.bio_file, bio_values_per_line);
  b.put(run.refpts.fmsy);
  for (int y = 1; y <= ny; ++y) b.put(tr.f_year[0][y]);
  if (run.settings.MODELSHAPE == "G") b.put(run.shape.power);
  b.end();
}

void write_det_row(taven_run& run, double b1k, double msy, double k, const double* q, double loss) {
  text_file& det = run.boot_files.det_file;
  const int nseries = run.data.nseries;
  det.i(run.boot.trial, 4);
  int on_line = 0;
  auto put = [&](double value) {
    if (on_line == det_values_per_line) {
      det.end_line();
      on_line = 0;
    }
    det.x(1).es(value, 15, 8);
    ++on_line;
  };
  put(loss);
  put(msy);
  put(run.refpts.bmsy);
  put(next_biomass_ratio(run));
  put(last_f_ratio(run));
  put(b1k);
  put(k);
  for (int i = 1; i <= nseries; ++i) put(q[i]);
  det.end_line();
}

void write_trace(taven_run& run, int restarts, double b1k, double msy, double k, const double* q, double loss) {
  const int verbosity = run.settings.verbosity;
  if (verbosity < 1) return;
  console& con = run.con;
  const bool generalized = run.settings.MODELSHAPE == "G";
  const int shown_restarts = verbosity >= 4 ? restarts : restarts + 1;
  con.a("Tr:").i(run.boot.trial, 4).x(2).a("Cn:").i(shown_restarts, 3).x(2);
  con.a(generalized ? " phi:" : "B1/K:").f(generalized ? exponent_to_phi(run.shape.power) : b1k, 7, 3).x(2);
  con.a("K:").es(k, 9, 3).x(2).a("MSY:").es(msy, 9, 3).x(2);
  con.a(run.settings.SSETYPE.view().substr(0, 3)).a(":").es(loss, 14, 8).end_line();
  if (verbosity < 3) return;
  const int nseries = run.data.nseries;
  con.a("   q(i): ");
  for (int i = 1; i <= nseries; ++i) {
    con.es(q[i], 9, 3).x(2);
    if (i % 10 == 0 && i < nseries) con.end_line();
  }
  con.end_line();
  if (verbosity >= 4) con.a("  ").end_line();
}

}  // namespace

void write_boot_trial(taven_run& run, int restarts, double b1k, double msy, double k, const double* q, double loss) {
  bootstrap_files& files = run.boot_files;
  if (run.boot.trial == 1) {
    files.det_file.open(std::string(run.files.det_name.trimmed()));
    write_det_header(files.det_file, run.data.nseries);
    // The BIO file is written under a temporary name and handed to the run's held files when it
    // is closed; it takes its name only when the run places all its finished files together at
    // its good end (record_run_files). A stop before then removes the temporary file, so no BIO
    // file of this run stands under the name.
    files.bio_file.open(std::string(run.files.bio_name.trimmed()), text_file::open_mode::replace_whole,
                        &run.files_to_place);
    write_bio_header(run);
  }
  write_det_row(run, b1k, msy, k, q, loss);
  write_bio_records(run);
  write_trace(run, restarts, b1k, msy, k, q, loss);
  if (run.boot.trial == run.controls.nboot) {
    // The BIO file is complete: closing it hands its temporary file to the run's held files,
    // where it waits for the run's good end to take its name. The detail file is written out now
    // and stays open, so that a stop before the run's end still records itself there; the run
    // closes it before it places its files.
    files.bio_file.close();
    files.det_file.write_out();
  }
}

void abandon_boot_files(taven_run& run) {
  run.boot_files.bio_file.abandon();
  run.boot_files.det_file.close();
}

}  // namespace taven
