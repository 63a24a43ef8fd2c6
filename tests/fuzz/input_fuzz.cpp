// A mutation fuzzer of taven's input side: the input file and the settings file taven.ini.
//
//   input_fuzz --seconds S --work DIR [--seed N] [--program PATH [--limit S] [--settings FILE]] CORPUS_DIR...
//
// Each round takes a file of the corpus (*.inp files are input files, *.ini files settings
// files), changes it by a few random mutations that suit a line-oriented file of numbers and
// keywords (numbers replaced by extreme or malformed values, lines dropped, doubled, swapped or
// cut, bytes flipped, inserted or removed, byte-order marks, carriage returns, NUL bytes, over-long
// lines), writes it to DIR and runs the part of taven that reads it, in this process:
//   - an input file: read_data, then what the main line derives from the input before it fits
//     (catch totals, correlations, starting guesses, the report's first page, the series-weight
//     normalisation);
//   - a settings file: read_ini_file.
// A round passes when the code ends normally or by a program stop of status 1 that said why
// (console text), and when what the reader accepted keeps the reader's promises (counts, ranges,
// weights, years). Anything else - a sanitizer report, a signal, a broken promise, a round that
// runs for more than 20 seconds (an alarm ends the process) - fails the run; the input of the
// failing round stays in DIR as current.inp or taven.ini and its name is printed.
//
// With --program PATH [--limit SECONDS] the input files go to the whole program instead (PATH, a
// built taven, in a child process with standard input from /dev/null): each run must end with
// status 0 or 1 within the limit (default 30 s); a run that runs out of time is kept as
// slow-N.inp for a look, since a long fit is not by itself a fault; a run of status 0 that wrote
// "nan" or "inf" into a file is kept as nan-N.inp. --settings FILE gives every program round
// that taven.ini (for instance expert=1, which admits DELMORA fits). The tests use the in-process
// rounds; the program rounds are for longer searches by hand.
//
// The mutations draw from a generator seeded with --seed (default 1), so a run is repeatable
// for as many rounds as it gets within its time.
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <sstream>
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

namespace {

namespace fs = std::filesystem;
using taven::taven_run;

struct seed_file {
  std::string name;
  std::string text;
  bool ini = false;
};

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_whole(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Values that lie on the edges of what the reader takes: signs, zero, the limits of the integers
// and of the reals, malformed and list-directed forms.
const char* const edge_values[] = {
    "0",          "-0",          "-1",         "-1d0",       "-0.5",        "-1e-300",    "-3000000",
    "3000000",    "1",           "2",          "3",          "9",
    "10",         "11",          "250",        "251",        "1000",        "1001",       "-2147483648",
    "2147483647", "2147483648",  "99999999999", "1e308",     "-1e308",      "1d309",      "1d-320",
    "4.9e-324",   "1e-15",       "0.5",        "20",         "1.0d-200",    "NaN",        "Inf",
    "-Infinity",  "1.5",         "3*",         "2*7",        "/",           ",",          ",,",
    "''",         "\"",          "'a b'",      "*",          "1*",          "0*3",        "-",
    "+",          ".",           "e5",         "1e",         "1.0-5",       "5d0d0",      "\t",
    "FIT",        "BOT",         "IRF",        "LOGISTIC",   "LOGGRID",     "GENFIT",     "GENGRID",
    "FOX",        "DELMORA",     "EFF",        "CAT",        "YLD",         "EFT",        "SSE",
    "LAV",        "LMS",         "WTDSSE",     "WTD",        "OLS",         "CE",         "CC",
    "I0",         "I1",          "I2",         "B0",         "B1",          "B2",         "XX",
    "taven-v7",   "expert=t",    "maxiter=",   "=",          "#",           "\xEF\xBB\xBF",
};

class mutator {
 public:
  explicit mutator(std::uint64_t seed) : rng_(seed) {}

  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

  std::string mutate(std::string text, const std::vector<seed_file>& corpus) {
    // Mostly one mutation, so that most files stay readable far enough to reach deep checks.
    const std::size_t count = chance(60) ? 1 : 2 + below(3);
    for (std::size_t k = 0; k < count; ++k) text = mutate_once(std::move(text), corpus);
    return text;
  }

 private:
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = text.find('\n', start);
      if (end == std::string::npos) {
        if (start < text.size()) lines.push_back(text.substr(start));
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  // Replaces one blank-separated token of a random line by an edge value; half of the time the
  // line is one of the settings lines 1 to 22, where most values of a run are decided.
  std::string replace_token(const std::string& text) {
    std::vector<std::string> lines = lines_of(text);
    if (lines.empty()) return text;
    std::string& line = lines[chance(50) ? below(std::min<std::size_t>(lines.size(), 22)) : below(lines.size())];
    std::vector<std::pair<std::size_t, std::size_t>> tokens;
    for (std::size_t i = 0; i < line.size();) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      const std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      if (i > start) tokens.emplace_back(start, i - start);
    }
    const std::string value = edge_values[below(std::size(edge_values))];
    if (tokens.empty()) {
      line = value;
    } else {
      const auto [start, length] = tokens[below(std::min<std::size_t>(tokens.size(), 4))];
      line.replace(start, length, value);
    }
    return joined(lines);
  }

  std::string mutate_once(std::string text, const std::vector<seed_file>& corpus) {
    std::vector<std::string> lines = lines_of(text);
    switch (below(12)) {
      case 0:
      case 1:
      case 2:
        return replace_token(text);
      case 3:  // drop a line
        if (!lines.empty()) lines.erase(lines.begin() + static_cast<long>(below(lines.size())));
        return joined(lines);
      case 4:  // double a line
        if (!lines.empty()) {
          const std::size_t at = below(lines.size());
          lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
        }
        return joined(lines);
      case 5:  // swap two lines
        if (lines.size() > 1) std::swap(lines[below(lines.size())], lines[below(lines.size())]);
        return joined(lines);
      case 6: {  // a line of another corpus file
        const seed_file& other = corpus[below(corpus.size())];
        const std::vector<std::string> from = lines_of(other.text);
        if (!from.empty()) lines.insert(lines.begin() + static_cast<long>(below(lines.size() + 1)), from[below(from.size())]);
        return joined(lines);
      }
      case 7:  // cut the file
        return text.substr(0, below(text.size() + 1));
      case 8: {  // flip, insert or remove bytes
        const char specials[] = {'\0', '\r', '\t', '\'', '"', '/', ',', '*', ' ', '\n', '-', '.', 'd', 'E', '\xFF'};
        const std::size_t at = below(text.size() + 1);
        if (chance(40) && at < text.size()) {
          text[at] = static_cast<char>(text[at] ^ static_cast<char>(1u << below(8)));
        } else if (chance(50)) {
          text.insert(at, 1, specials[below(std::size(specials))]);
        } else if (at < text.size()) {
          text.erase(at, 1 + below(8));
        }
        return text;
      }
      case 9:  // line ends and marks
        if (chance(50)) {
          std::string crlf;
          for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
          return crlf;
        }
        return "\xEF\xBB\xBF" + text;
      case 10: {  // a long value, now and then longer than any line may be
        const std::size_t length = chance(10) ? 70000 + below(1000) : 100 + below(5000);
        if (!lines.empty()) lines[below(lines.size())] += " " + std::string(length, chance(50) ? '9' : 'x');
        return joined(lines);
      }
      default: {  // the count lines of an input file
        if (lines.size() > 22) {
          const std::size_t line = chance(50) ? 11 : 21;  // number of series, number of years
          lines[line] = edge_values[below(20)];
        }
        return joined(lines);
      }
    }
  }

  std::mt19937_64 rng_;
};

[[noreturn]] void broken(const std::string& what, const std::string& input_path, const std::string& console) {
  std::fprintf(stderr, "input_fuzz: %s\n  input: %s\n  console:\n%s\n", what.c_str(), input_path.c_str(), console.c_str());
  std::abort();
}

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

// A fresh run state for each round, built in one block of memory kept for the whole fuzz run (a
// new heap block of this size per round would cost the sanitizers' allocator more than the round).
class fresh_run {
 public:
  explicit fresh_run(taven::console& con) : run_(new (storage()) taven_run(con)) {}
  ~fresh_run() { run_->~taven_run(); }
  fresh_run(const fresh_run&) = delete;
  fresh_run& operator=(const fresh_run&) = delete;
  taven_run* operator->() const { return run_; }
  taven_run& operator*() const { return *run_; }

 private:
  static void* storage() {
    static const std::unique_ptr<unsigned char[]> block(new unsigned char[sizeof(taven_run) + alignof(taven_run)]);
    void* p = block.get();
    std::size_t space = sizeof(taven_run) + alignof(taven_run);
    return std::align(alignof(taven_run), sizeof(taven_run), p, space);
  }
  taven_run* run_;
};

// One round on an input file: the input side of a run up to the estimation.
void run_input(const std::string& path) {
  taven::memory_console con;
  fresh_run run(con);
  run->args = {path};
  try {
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
  } catch (const taven::program_stop& stop) {
    if (stop.status != taven::exit_fatal) broken("a stop of status " + std::to_string(stop.status), path, con.output());
    if (stop.message.empty() && con.output().empty()) broken("a fatal stop that said nothing", path, con.output());
  } catch (const std::exception& error) {
    broken(std::string("an exception: ") + error.what(), path, con.output());
  }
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
  fresh_run run(con);
  try {
    taven::read_ini_file(*run, path);
    if (!(run->controls.MXITER >= 101) || (run->settings.expert_mode != 0 && run->settings.expert_mode != 1))
      broken("settings outside their promises", path, con.output());
  } catch (const taven::program_stop& stop) {
    if (stop.status != taven::exit_fatal) broken("a stop of status " + std::to_string(stop.status), path, con.output());
    if (stop.message.empty() && con.output().find("FATAL") == std::string::npos)
      broken("a fatal stop that said nothing", path, con.output());
  } catch (const std::exception& error) {
    broken(std::string("an exception: ") + error.what(), path, con.output());
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10.0;
  std::uint64_t seed = 1;
  std::string work;
  std::string program;  // --program: runs of the whole program instead of in-process rounds
  double limit = 30.0;
  std::string settings;  // --settings: the text of the taven.ini of every program round
  std::vector<seed_file> corpus;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--seconds" && a + 1 < argc) {
      seconds = std::atof(argv[++a]);
    } else if (arg == "--seed" && a + 1 < argc) {
      seed = std::strtoull(argv[++a], nullptr, 10);
    } else if (arg == "--work" && a + 1 < argc) {
      work = argv[++a];
    } else if (arg == "--program" && a + 1 < argc) {
      program = fs::absolute(argv[++a]).string();
    } else if (arg == "--settings" && a + 1 < argc) {
      settings = read_whole(argv[++a]);
    } else if (arg == "--limit" && a + 1 < argc) {
      limit = std::atof(argv[++a]);
    } else {
      for (const auto& entry : fs::directory_iterator(arg)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".inp" || ext == ".ini")
          corpus.push_back({entry.path().filename().string(), read_whole(entry.path()), ext == ".ini"});
      }
    }
  }
  if (work.empty() || corpus.empty()) {
    std::fprintf(stderr, "usage: input_fuzz --seconds S --work DIR [--seed N] [--program PATH [--limit S] [--settings FILE]] CORPUS_DIR...\n");
    return 2;
  }
  fs::create_directories(work);
  // The settings file is looked up in the working directory: the rounds run in their own.
  fs::current_path(work);
  const std::string input_path = fs::absolute("current.inp").string();
  const std::string ini_path = fs::absolute("taven.ini").string();

  mutator m(seed);
  const auto start = std::chrono::steady_clock::now();
  long rounds = 0, ini_rounds = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    const seed_file& base = corpus[m.below(corpus.size())];
    const std::string text = m.chance(10) ? base.text : m.mutate(base.text, corpus);
    ::alarm(20);  // a round that does not end is a fault: the alarm ends the process
    if (base.ini) {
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
    ++rounds;
  }
  std::printf("input_fuzz: %ld rounds in %.0f s, seed %llu, %zu corpus files, %ld of the rounds on settings files\n",
              rounds, seconds, static_cast<unsigned long long>(seed), corpus.size(), ini_rounds);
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
