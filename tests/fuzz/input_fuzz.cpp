// A mutation fuzzer of taven's input side: the input file and the settings file taven.ini.
//
//   input_fuzz --seconds S --work DIR [--seed N] [--program PATH [--limit S] [--settings FILE]] CORPUS_DIR...
//
// Each round takes a file of the corpus (*.inp files are input files, *.ini files settings
// files), changes it by the mutations of mutator.hpp, writes it to DIR and runs the part of taven
// that reads it, in this process:
//   - an input file: read_data, then what the main line derives from the input before it fits
//     (catch totals, correlations, starting guesses, the report's first page, the series-weight
//     normalisation);
//   - a settings file: read_ini_file.
// The pass rule is that of fuzz_round.hpp; the promises checked are the reader's (counts, ranges,
// weights, years). The input of a failing round stays in DIR as current.inp or taven.ini.
//
// With --program PATH [--limit SECONDS] the input files go to the whole program instead (PATH, a
// built taven, in a child process with standard input from /dev/null): each run must end with
// status 0 or 1 within the limit (default 30 s); a run that runs out of time is kept as
// slow-N.inp for a look, since a long fit is not by itself a fault; a run of status 0 that wrote
// "nan" or "inf" into a file is kept as nan-N.inp. --settings FILE gives every program round
// that taven.ini (for instance expert=1, which admits DELMORA fits). The tests use the in-process
// rounds; the program rounds are for longer searches by hand.
//
// The mutations draw from a generator seeded with --seed (default 1).
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "engine/guess.hpp"
#include "engine/series_summaries.hpp"
#include "fitrun/ini_file.hpp"
#include "fitrun/read_data.hpp"
#include "report/report_header.hpp"
#include "search/series_weights.hpp"
#include "state/taven_run.hpp"
#include "tests/fuzz/fuzz_round.hpp"
#include "tests/fuzz/mutator.hpp"

namespace {

namespace fs = std::filesystem;
using fuzz::broken;
using fuzz::read_whole;
using fuzz::write_whole;
using taven::taven_run;

// The promises of an input that read_data accepted.
void check_accepted_input(const taven_run& run, const std::string& path, const std::string& console) {
  const auto& d = run.data;
  const auto& c = run.controls;
  const auto& b = run.bounds;
  auto require = [&](bool ok, const char* what) {
    if (!ok) broken(std::string("accepted input breaks a promise: ") + what, path, console);
  };
  require(d.nseries >= 1 && d.nseries <= taven::max_input_series, "1 to 10 series");
  require(d.nyears >= 1 && d.nyears <= taven::max_years, "1 to 250 years");
  require(d.ncatch_series >= 1, "a series with catch");
  require(b.nparams == d.nseries + 3 + (run.settings.MODELTYPE == "GENFIT" ? 1 : 0), "parameter count");
  for (int j = 1; j <= b.nparams; ++j) require(b.est_flag[j] == 0 || b.est_flag[j] == 1, "estimate flags 0 or 1");
  for (int i = 1; i <= d.nseries; ++i) {
    require(d.series_weight[i] >= 0.0 && std::isfinite(d.series_weight[i]), "series weights 0 or more");
    for (int j = 1; j <= d.nyears; ++j)
      require(d.obs_weight[i][j] >= 0.0 && std::isfinite(d.obs_weight[i][j]), "observation weights 0 or more");
  }
  for (int j = 1; j <= d.nyears; ++j) require(d.year[j + 1] == d.year[j] + 1, "contiguous years");
  require(c.nconv >= 5 && c.nconv <= taven::max_nconv, "identical convergences 5 to 1000000");
  require(c.eps_fit > 1e-12 && c.eps_fit <= 0.001, "simplex criterion");
  require(c.eps_restart > 1e-12 && c.eps_restart <= 0.003, "restart criterion");
  require(c.eps_effort > 5e-7 && c.eps_effort <= 0.01, "F criterion");
  require(c.f_max >= 2.0 && c.f_max <= 16.0, "maximum F");
  require(c.nstep >= 2 && c.nstep <= 100, "integration steps");
  require(run.settings.verbosity >= 0 && run.settings.verbosity <= 9, "verbosity 0 to 9");
}

// Rounds whose input was read whole, and those that went on to the report's first page.
long accepted_rounds = 0;
long report_rounds = 0;

using taven_state = fuzz::fresh_run<taven_run>;

// One round on an input file: the input side of a run up to the estimation.
void run_input(const std::string& path) {
  taven::memory_console con;
  taven_state run(con);
  run->args = {path};
  fuzz::judged_round(path, con, [&] {
    taven::read_data(*run);
    check_accepted_input(*run, path, con.output());
    ++accepted_rounds;
    int neg_corr = 0;
    taven::sum_year_catch(*run);
    taven::check_series_correlations(*run, neg_corr);
    taven::GUESS(*run);
    taven::write_report_header(*run, taven::program_version);
    ++report_rounds;
    taven::fit_estimates est;
    if (run->settings.runtype == "FIT") taven::iterative_reweighting(*run, est);
    run->report.fit_report.close();
  });
}

// One round of the whole program on an input file, in a child process with stdin from
// /dev/null and a time limit: it must end with status 0 or 1 (a sanitizer report or a signal
// gives another). A round that runs out of time is counted and its input kept as slow-N.inp,
// since a long fit is not by itself a fault.
long slow_rounds = 0;

// Whether a file the program wrote in the working directory holds "nan" or "inf" as a word: a run
// that ends with status 0 must not report a value that is not a number. Such a round's input is
// kept as nan-N.inp.
long non_number_rounds = 0;
bool holds_non_number() {
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.ends_with(".inp") || name == "taven.ini") continue;
    std::string text = read_whole(entry.path());
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"nan", "inf"}) {
      for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
        const bool ends = at + 3 >= text.size() || !std::isalnum(static_cast<unsigned char>(text[at + 3]));
        if (starts && ends) return true;
      }
    }
  }
  return false;
}

void run_program(const std::string& program, const std::string& path, double limit) {
  // Each run starts without the files of the run before (reports, the summary file it appends to).
  std::vector<fs::path> old_outputs;
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.is_regular_file() && !entry.path().filename().string().ends_with(".inp") &&
        entry.path().filename() != "taven.ini")
      old_outputs.push_back(entry.path());
  for (const fs::path& old : old_outputs) fs::remove(old);
  const std::string command = "timeout " + std::to_string(limit) + " " + program + " " + path +
                              " < /dev/null > program.out 2>&1";
  const int raw = std::system(command.c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  if (status == 124) {
    fs::copy_file(path, "slow-" + std::to_string(++slow_rounds) + ".inp", fs::copy_options::overwrite_existing);
    return;
  }
  if (status != 0 && status != 1) broken("the program ended with status " + std::to_string(status), path, read_whole("program.out"));
  if (status == 0 && holds_non_number()) {
    fs::copy_file(path, "nan-" + std::to_string(++non_number_rounds) + ".inp", fs::copy_options::overwrite_existing);
  }
}

// One round on a settings file.
void run_ini(const std::string& path) {
  taven::memory_console con;
  taven_state run(con);
  fuzz::judged_round(
      path, con,
      [&] {
        taven::read_ini_file(*run, path);
        if (!(run->controls.MXITER >= 101) || (run->settings.expert_mode != 0 && run->settings.expert_mode != 1))
          broken("settings outside their promises", path, con.output());
      },
      "FATAL");
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::common_options options;
  std::string program;  // --program: runs of the whole program instead of in-process rounds
  double limit = 30.0;
  std::string settings;  // --settings: the text of the taven.ini of every program round
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--program" && a + 1 < argc) {
      program = fs::absolute(argv[++a]).string();
    } else if (arg == "--settings" && a + 1 < argc) {
      settings = read_whole(argv[++a]);
    } else if (arg == "--limit" && a + 1 < argc) {
      limit = std::atof(argv[++a]);
    } else {
      options.take(argc, argv, a);
    }
  }
  std::vector<fuzz::corpus_file> corpus;
  for (const std::string& folder : options.folders) {
    fuzz::load_corpus(
        folder,
        [](const fs::path& path) -> std::optional<fuzz::file_kind> {
          if (path.extension() == ".inp") return fuzz::file_kind::input;
          if (path.extension() == ".ini") return fuzz::file_kind::settings;
          return std::nullopt;
        },
        corpus);
  }
  if (options.work.empty() || corpus.empty()) {
    std::fprintf(stderr, "usage: input_fuzz --seconds S --work DIR [--seed N] [--program PATH [--limit S] [--settings FILE]] CORPUS_DIR...\n");
    return 2;
  }
  fs::create_directories(options.work);
  // The settings file is looked up in the working directory: the rounds run in their own.
  fs::current_path(options.work);
  const std::string input_path = fs::absolute("current.inp").string();
  const std::string ini_path = fs::absolute("taven.ini").string();

  fuzz::mutator m(options.seed);
  long ini_rounds = 0;
  const long rounds = fuzz::run_rounds(options, corpus, m, [&](const fuzz::corpus_file& base, const std::string& text) {
    ::alarm(20);  // a round that does not end is a fault: the alarm ends the process
    if (base.kind == fuzz::file_kind::settings) {
      write_whole(ini_path, text);
      run_ini(ini_path);
      ++ini_rounds;
    } else {
      if (settings.empty()) {
        fs::remove(ini_path);
      } else {
        write_whole(ini_path, settings);
      }
      write_whole(input_path, text);
      if (program.empty()) {
        run_input(input_path);
      } else {
        ::alarm(0);
        run_program(program, input_path, limit);
      }
    }
    ::alarm(0);
  });
  std::printf("input_fuzz: %ld rounds in %.0f s, seed %llu, %zu corpus files, %ld of the rounds on settings files\n",
              rounds, options.seconds, static_cast<unsigned long long>(options.seed), corpus.size(), ini_rounds);
  if (program.empty()) {
    std::printf("input_fuzz: %ld input files read whole, %ld of them up to the report\n", accepted_rounds,
                report_rounds);
  } else {
    std::printf("input_fuzz: %ld runs of %s ran out of time, %ld ended with status 0 and a value that is not a number\n",
                slow_rounds, program.c_str(), non_number_rounds);
  }
  fs::remove(input_path);
  fs::remove(ini_path);
  return 0;
}
