// What the in-process fuzzers of tests/fuzz share around their rounds: the corpus on disk, the
// options every fuzzer takes, a fresh run state per round, and the pass rule of a round.
//
// A round passes when the code ends normally or by a program stop of status 1 that said why
// (console text), and when what the readers accepted keeps their promises. Anything else - a
// sanitizer report, a signal, a broken promise, a round that runs for more than 20 seconds (an
// alarm ends the process) - fails the run: the failing input stays in the work folder and its name
// is printed.
#pragma once

#include <errno.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "tests/fuzz/mutator.hpp"

namespace fuzz {

namespace fs = std::filesystem;

inline std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_whole(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Adds the files of `folder` that `kind_of` gives a kind (by their names) to `corpus`.
inline void load_corpus(const std::string& folder, const std::function<std::optional<file_kind>(const fs::path&)>& kind_of,
                        std::vector<corpus_file>& corpus) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (const std::optional<file_kind> kind = kind_of(entry.path()))
      corpus.push_back({entry.path().filename().string(), read_whole(entry.path()), *kind});
  }
}

// The options every fuzzer takes: --seconds S (default 10), --work DIR, --seed N (default 1);
// the arguments that are not options are corpus folders.
struct common_options {
  double seconds = 10.0;
  std::uint64_t seed = 1;
  std::string work;
  std::vector<std::string> folders;

  // Takes argv[a] (and its value, advancing `a`) when it is one of these options or a folder.
  void take(int argc, char** argv, int& a) {
    const std::string arg = argv[a];
    if (arg == "--seconds" && a + 1 < argc) {
      seconds = std::atof(argv[++a]);
    } else if (arg == "--seed" && a + 1 < argc) {
      seed = std::strtoull(argv[++a], nullptr, 10);
    } else if (arg == "--work" && a + 1 < argc) {
      work = argv[++a];
    } else {
      folders.push_back(arg);
    }
  }
};

// Runs rounds for options.seconds: each takes a file of `corpus` at random, changes it by the
// mutations of `m` nine times in ten (the tenth round keeps it as it is), and hands the file and
// its text to `round`. Returns the number of rounds.
template <class Round>
long run_rounds(const common_options& options, const std::vector<corpus_file>& corpus, mutator& m, Round round) {
  const auto start = std::chrono::steady_clock::now();
  long rounds = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < options.seconds) {
    const corpus_file& base = corpus[m.below(corpus.size())];
    round(base, m.chance(10) ? base.text : m.mutate(base.text, base.kind, corpus));
    ++rounds;
  }
  return rounds;
}

// Ends the fuzz run on a failed round: what went wrong, the input that stays in the work folder
// and the console text of the round. abort() leaves the failure to the test that runs the fuzzer.
[[noreturn]] inline void broken(const std::string& what, const std::string& input_path, const std::string& console) {
  std::fprintf(stderr, "%s: %s\n  input: %s\n  console:\n%s\n", program_invocation_short_name, what.c_str(),
               input_path.c_str(), console.c_str());
  std::abort();
}

// Runs `body`, one round on the input `path` with console `con`, and judges how it ended: a normal
// end, or a stop of status 1 that said why - its message, or else console text holding
// `stop_mark` (any text when the mark is empty). Any other end is broken().
template <class Body>
void judged_round(const std::string& path, const taven::memory_console& con, Body body,
                  std::string_view stop_mark = {}) {
  try {
    body();
  } catch (const taven::program_stop& stop) {
    if (stop.status != taven::exit_fatal) broken("a stop of status " + std::to_string(stop.status), path, con.output());
    const std::string said = con.output();
    if (stop.message.empty() && (said.empty() || said.find(stop_mark) == std::string::npos))
      broken("a fatal stop that said nothing", path, said);
  } catch (const std::exception& error) {
    broken(std::string("an exception: ") + error.what(), path, con.output());
  }
}

// A fresh run state for each round, built in one block of memory kept for the whole fuzz run (a
// new heap block of this size per round would cost the sanitizers' allocator more than the round).
template <class Run>
class fresh_run {
 public:
  template <class... Args>
  explicit fresh_run(Args&&... args) : run_(new (storage()) Run(std::forward<Args>(args)...)) {}
  ~fresh_run() { run_->~Run(); }
  fresh_run(const fresh_run&) = delete;
  fresh_run& operator=(const fresh_run&) = delete;
  Run* operator->() const { return run_; }
  Run& operator*() const { return *run_; }

 private:
  static void* storage() {
    static const std::unique_ptr<unsigned char[]> block(new unsigned char[sizeof(Run) + alignof(Run)]);
    void* p = block.get();
    std::size_t space = sizeof(Run) + alignof(Run);
    return std::align(alignof(Run), sizeof(Run), p, space);
  }
  Run* run_;
};

}  // namespace fuzz
