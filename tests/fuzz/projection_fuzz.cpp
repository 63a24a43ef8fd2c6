// A mutation fuzzer of tavenp's inputs: the control file (the tagged layout and the older one) and
// the BIO file it names.
//
//   projection_fuzz --seconds S --work DIR [--seed N] [--trials N] CORPUS_DIR...
//
// The corpus holds control files (*.ctl) and BIO files (*.bio, and the golden BIO files of the
// bootstrap tests, *.bio.golden). Every control file of the corpus is taken with its BIO file name
// replaced by "current.bio", so that it reads whatever BIO file a round writes there. Each round
// takes one file of the corpus, changes it by the mutations of mutator.hpp and writes it to DIR:
//   - a control file goes to current.ctl, with a BIO file of the corpus, unchanged, as current.bio;
//   - a BIO file goes to current.bio, with a control file of the corpus, unchanged, as current.ctl.
// Then it runs, in this process, what tavenp does before it writes anything: read_control_file,
// the seeding of the generator, read_bio_file, check_bio_trials, and the projection of the first
// trials (--trials, default 5, so that a round of a 1000-trial file stays short) with their
// per-year statistics and the smoothing of their limits.
//
// The pass rule is that of fuzz_round.hpp; the promises checked are those the headers of
// projection/ state for what the readers and the projection accepted (counts of trials and years,
// shapes, switches, targets, finite values of 0 or more, positive Bmsy and Fmsy, finite statistics,
// limits smoothed only where and as promised). A failing round leaves current.ctl and current.bio
// in DIR, and the name of the one it changed is printed.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/random.hpp"
#include "projection/bio_reader.hpp"
#include "projection/confidence_smoothing.hpp"
#include "projection/control_file.hpp"
#include "projection/project_trials.hpp"
#include "projection/projection_step.hpp"
#include "projection/tavenp_run.hpp"
#include "projection/year_statistics.hpp"
#include "tests/fuzz/fuzz_round.hpp"
#include "tests/fuzz/mutator.hpp"

namespace {

namespace fs = std::filesystem;
using fuzz::broken;
using taven::tavenp_run;

// The control file `text` with the BIO file name it holds replaced by "current.bio": the name is
// the first value of line 3 in the tagged layout (line 1 begins with the tag TAVENP-V4, in any
// case) and of line 2 in the older one; a quoted name ends at its closing quote.
std::string aimed_at_current_bio(const std::string& text) {
  std::vector<std::string> lines = fuzz::lines_of(text);
  if (lines.empty()) return text;
  std::string tag = lines[0].substr(std::min(lines[0].find_first_not_of(" \t"), lines[0].size()), 9);
  for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t at = tag == "TAVENP-V4" ? 2 : 1;
  if (at >= lines.size()) return text;
  std::string& line = lines[at];
  const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
  std::size_t end = line.find_first_of(" \t,", start);
  if (start < line.size() && (line[start] == '\'' || line[start] == '"')) {
    const std::size_t close = line.find(line[start], start + 1);
    end = close == std::string::npos ? std::string::npos : close + 1;
  }
  line.replace(start, end == std::string::npos ? std::string::npos : end - start, "current.bio");
  return fuzz::joined(lines);
}

// Counts of the rounds that got past each step.
long controls_read = 0;
long bio_files_read = 0;
long projected = 0;
long with_statistics = 0;

bool finite_nonnegative(double v) { return v >= 0.0 && v < std::numeric_limits<double>::infinity(); }
bool finite_positive(double v) { return v > 0.0 && v < std::numeric_limits<double>::infinity(); }

// Checks the promises of one step; `step` names it in the failure.
class promises {
 public:
  promises(const char* step, const std::string& path, const taven::memory_console& con)
      : step_(step), path_(path), con_(con) {}
  void require(bool ok, const std::string& what) const {
    if (!ok) broken(std::string(step_) + " breaks a promise: " + what, path_, con_.output());
  }
  std::string console() const { return con_.output(); }

 private:
  const char* step_;
  const std::string& path_;
  const taven::memory_console& con_;
};

// The promises of read_control_file: its settings in their ranges, the report named after the
// control file, the BIO file present, target values of 0 or more, YREL noted, invalid target
// types reported, and what the older layout cannot say set as it promises.
void check_controls(const tavenp_run& run, const std::string& ctl_path, const promises& p) {
  const taven::projection_controls& c = run.controls;
  const std::string console = p.console();
  p.require(c.nproj >= 0 && c.nproj <= taven::max_proj_years, "0 to 200 projected years");
  p.require(c.cv_msy >= 0.0 && c.cv_msy <= 1.0, "a CV of MSY from 0 to 1");
  p.require(c.vary_msy == (c.cv_msy != 0.0 ? 1 : 0), "MSY varies exactly when its CV is not 0");
  p.require(c.ci_type == "BC" || c.ci_type == "PC", "interval type BC or PC");
  for (const int s : {c.ci_smooth, c.run_graph, c.write_prb, c.write_rdat}) p.require(s == 0 || s == 1, "switches 0 or 1");
  const std::string stem = ctl_path.substr(0, ctl_path.size() - 4);
  p.require(c.prj_file_name.str() == stem + ".prj" && c.prb_file_name.str() == stem + ".prb" &&
                c.rdat_file_name.str() == stem + ".rdat",
            "outputs named after the control file");
  const fs::path bio = c.bio_file_name.str();
  std::error_code ec;
  p.require(fs::exists(bio, ec) && !fs::is_directory(bio, ec), "a BIO file that exists");
  bool yrel = false, invalid = false;
  for (int i = 1; i <= c.nproj; ++i) {
    p.require(finite_nonnegative(c.proj_value[i]), "projected values of 0 or more");
    yrel = yrel || c.ptype[i] == "YREL";
    invalid = invalid || taven::classify_target(c.ptype[i]) == taven::target_kind::invalid;
  }
  p.require(c.yrel_used == (yrel ? 1 : 0), "yrel_used set exactly when a target is YREL");
  if (invalid) p.require(console.find("Data type must be one of") != std::string::npos, "invalid target types reported");
  if (console.find("Control file is TAVENP v.3 format.") != std::string::npos) {
    p.require(c.run_graph == 0 && c.write_prb == 1 && c.write_rdat == 0, "older layout: trajectory file only");
    p.require(c.vary_msy == 0 && c.cv_msy == 0.0 && c.seed == 0, "older layout: fixed MSY, seed 0");
    for (int i = 1; i <= c.nproj; ++i) p.require(c.ptype[i] == "YABS" || c.ptype[i] == "FREL", "older layout: YABS or FREL");
  }
}

// The promises of read_bio_file: a shape L, F or G, 3 to 1000 trials, an end year after the first
// year, at most 500 years with the projection, numbered years, a positive reference yield when a
// YREL target needs it, and the fixed exponent of the logistic and Fox shapes.
void check_trial_file(const tavenp_run& run, const promises& p) {
  const taven::trial_tables& t = run.tables;
  const int nproj = run.controls.nproj;
  p.require(t.bio_shape == "L" || t.bio_shape == "F" || t.bio_shape == "G", "shape L, F or G");
  p.require(t.ntrials >= taven::min_trials && t.ntrials <= taven::max_trials, "3 to 1000 trials");
  p.require(t.end_year > t.first_year, "an end year after the first year");
  p.require(t.ndata == static_cast<std::int64_t>(t.end_year) - t.first_year + 1, "ndata from the years");
  p.require(t.ndata + nproj <= taven::max_total_years, "at most 500 years with the projection");
  for (int k = 1; k <= t.ndata + nproj; ++k)
    p.require(t.year[k] == static_cast<std::int64_t>(t.first_year) + k - 1, "years numbered from the first");
  if (run.controls.yrel_used == 1) p.require(finite_positive(t.ref_yield), "a positive reference yield for YREL");
  if (!(t.bio_shape == "G")) {
    for (int k = 1; k <= t.ntrials; ++k)
      p.require(t.exponent[k] == static_cast<double>(1.001f), "exponent 1.001 for the logistic and Fox shapes");
  }
}

// The promise of check_bio_trials: every data year's biomass and F is a finite number of 0 or more.
void check_data_years(const taven::trial_tables& t, const promises& p) {
  for (int k = 1; k <= t.ntrials; ++k) {
    for (int j = 1; j <= t.ndata; ++j) p.require(finite_nonnegative(t.biomass[k][j]), "data biomass of 0 or more");
    for (int j = 1; j < t.ndata; ++j) p.require(finite_nonnegative(t.fmort[k][j]), "data F of 0 or more");
  }
}

// The promises of project_trials: no invalid target type gets through, every projected trial had
// a positive, finite Bmsy, Fmsy and exponent, and reaches only finite biomass, F and yield of 0 or
// more.
void check_projection(const tavenp_run& run, const promises& p) {
  const taven::projection_controls& c = run.controls;
  const taven::trial_tables& t = run.tables;
  for (int i = 1; i <= c.nproj; ++i)
    p.require(taven::classify_target(c.ptype[i]) != taven::target_kind::invalid, "no invalid target type projected");
  for (int k = 1; k <= t.ntrials; ++k) {
    p.require(finite_positive(t.bmsy[k]) && finite_positive(t.fmsy[k]), "positive, finite Bmsy and Fmsy");
    p.require(finite_positive(t.exponent[k]), "a positive, finite exponent");
    for (int i = 1; i <= c.nproj; ++i) {
      p.require(finite_nonnegative(t.biomass[k][t.ndata + i]), "projected biomass of 0 or more");
      p.require(finite_nonnegative(t.fmort[k][t.ndata - 1 + i]), "projected F of 0 or more");
      p.require(finite_nonnegative(t.yield[k][i]), "projected yield of 0 or more");
    }
  }
}

// The promises of the statistics once check_year_statistics let them pass: the yield table is
// computed exactly when a target is an F target, and every statistic it checks is finite.
void check_statistics(const tavenp_run& run, const promises& p) {
  const taven::projection_controls& c = run.controls;
  const taven::trial_tables& t = run.tables;
  bool f_targets = false;
  for (int i = 1; i <= c.nproj; ++i) f_targets = f_targets || c.ptype[i] == "FMSY" || c.ptype[i] == "FREL";
  p.require(t.yield_stats_done == (f_targets ? 1 : 0), "yield statistics exactly with F targets");
  auto all_finite = [&](const taven::stats_table& table, int columns, const char* name) {
    for (int j = 1; j <= columns; ++j)
      for (int row = 1; row <= 9; ++row)
        p.require(std::isfinite(table[j][row]), std::string("finite statistics of ") + name);
  };
  if (f_targets) all_finite(t.yield_stats, c.nproj, "yield");
  all_finite(t.bbmsy_stats, t.ndata + c.nproj, "B/Bmsy");
  all_finite(t.b_stats, t.ndata + c.nproj, "biomass");
  all_finite(t.ffmsy_stats, t.ndata + c.nproj - 1, "F/Fmsy");
  all_finite(t.f_stats, t.ndata + c.nproj - 1, "F");
}

// Smooths `table` as the main line does and checks the promises of smooth_confidence_limits: only
// the limits (rows 4 to 7) of columns 3..ndata - 1 change, and a limit that did not lie across the
// other limit of its pair does not come to.
void smooth_and_check(taven::stats_table& table, int ndata, const promises& p) {
  static taven::stats_table before;
  std::memcpy(&before, &table, sizeof before);
  taven::smooth_confidence_limits(table, ndata);
  for (int j = 1; j <= taven::max_total_years; ++j) {
    for (int row = 1; row <= 9; ++row) {
      const bool may_change = row >= 4 && row <= 7 && j >= 3 && j <= ndata - 1;
      const bool same = std::memcmp(&table[j][row], &before[j][row], sizeof(double)) == 0;
      p.require(may_change || same, "smoothing changes only the limits of columns 3 to ndata - 1");
    }
    for (const int lower : {4, 6}) {
      if (before[j][lower] <= before[j][lower + 1])
        p.require(table[j][lower] <= table[j][lower + 1], "smoothing puts no limit across the other");
    }
  }
}

// One round: the control file at `ctl_path` (whose BIO file is current.bio beside it), read and
// projected as tavenp does up to its outputs. `changed` is the file the round mutated.
void run_projection(const std::string& ctl_path, const std::string& changed, int trials) {
  taven::memory_console con;
  fuzz::fresh_run<tavenp_run> run(con, std::vector<std::string>{ctl_path});
  fuzz::judged_round(changed, con, [&] {
    taven::read_control_file(*run);
    check_controls(*run, ctl_path, promises("read_control_file", changed, con));
    ++controls_read;
    taven::set_random_seeds(run->rng, run->controls.seed, taven::random_word(run->rng, 1),
                            taven::random_word(run->rng, 2), taven::random_word(run->rng, 3));
    taven::read_bio_file(*run);
    check_trial_file(*run, promises("read_bio_file", changed, con));
    taven::check_bio_trials(run->tables);
    check_data_years(run->tables, promises("check_bio_trials", changed, con));
    ++bio_files_read;
    // The first trials only: the steps treat every trial alike, and the statistics need three.
    run->tables.ntrials = std::min(run->tables.ntrials, trials);
    taven::project_trials(*run);
    check_projection(*run, promises("project_trials", changed, con));
    ++projected;
    taven::compute_year_statistics(*run);
    if (run->controls.ci_smooth == 1) {
      taven::trial_tables& t = run->tables;
      for (taven::stats_table* table : {&t.bbmsy_stats, &t.b_stats, &t.ffmsy_stats, &t.f_stats})
        smooth_and_check(*table, t.ndata, promises("smooth_confidence_limits", changed, con));
    }
    taven::check_year_statistics(*run);
    check_statistics(*run, promises("check_year_statistics", changed, con));
    ++with_statistics;
  });
}

std::optional<fuzz::file_kind> kind_of(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.ends_with(".ctl")) return fuzz::file_kind::control;
  if (name.ends_with(".bio") || name.ends_with(".bio.golden")) return fuzz::file_kind::bio;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::common_options options;
  int trials = 5;
  for (int a = 1; a < argc; ++a) {
    if (std::string(argv[a]) == "--trials" && a + 1 < argc) {
      trials = std::max(taven::min_trials, std::atoi(argv[++a]));
    } else {
      options.take(argc, argv, a);
    }
  }
  std::vector<fuzz::corpus_file> corpus;
  for (const std::string& folder : options.folders) fuzz::load_corpus(folder, kind_of, corpus);
  std::vector<const fuzz::corpus_file*> controls, bio_files;
  for (fuzz::corpus_file& file : corpus) {
    if (file.kind == fuzz::file_kind::control) {
      file.text = aimed_at_current_bio(file.text);
      controls.push_back(&file);
    } else {
      bio_files.push_back(&file);
    }
  }
  if (options.work.empty() || controls.empty() || bio_files.empty()) {
    std::fprintf(stderr, "usage: projection_fuzz --seconds S --work DIR [--seed N] [--trials N] CORPUS_DIR...\n"
                         "  (the corpus folders must hold control files and BIO files)\n");
    return 2;
  }
  fs::create_directories(options.work);
  const std::string ctl_path = fs::absolute(fs::path(options.work) / "current.ctl").string();
  const std::string bio_path = fs::absolute(fs::path(options.work) / "current.bio").string();

  fuzz::mutator m(options.seed);
  long bio_rounds = 0;
  const long rounds = fuzz::run_rounds(options, corpus, m, [&](const fuzz::corpus_file& base, const std::string& text) {
    const bool bio_round = base.kind == fuzz::file_kind::bio;
    if (bio_round) {
      fuzz::write_whole(bio_path, text);
      fuzz::write_whole(ctl_path, controls[m.below(controls.size())]->text);
      ++bio_rounds;
    } else {
      fuzz::write_whole(ctl_path, text);
      fuzz::write_whole(bio_path, bio_files[m.below(bio_files.size())]->text);
    }
    ::alarm(20);  // a round that does not end is a fault: the alarm ends the process
    run_projection(ctl_path, bio_round ? bio_path : ctl_path, trials);
    ::alarm(0);
  });
  std::printf("projection_fuzz: %ld rounds in %.0f s, seed %llu, %zu control files and %zu BIO files, %ld of the rounds "
              "on BIO files\n",
              rounds, options.seconds, static_cast<unsigned long long>(options.seed), controls.size(), bio_files.size(),
              bio_rounds);
  std::printf("projection_fuzz: %ld control files read, %ld BIO files read, %ld projected, %ld with statistics\n",
              controls_read, bio_files_read, projected, with_statistics);
  fs::remove(ctl_path);
  fs::remove(bio_path);
  return 0;
}
