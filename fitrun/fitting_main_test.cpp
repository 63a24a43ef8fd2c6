#include "fitrun/fitting_main.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "fitrun/input_test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;

const std::string banner = " " + std::string(28, '-') + "  TAVEN Version 5.57  " + std::string(28, '-') + "\n\n";

// The main line run on a copy of a fixture, with lines replaced (numbered from 1), in a fresh
// directory; the console is kept in memory.
class FittingMain : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "taven_main_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = fs::canonical(pattern).string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string prepare(const std::string& fixture, const std::map<int, std::string>& changes) {
    const std::string path = dir_ + "/run.inp";
    std::ofstream(path) << testing::input_text(fixture, changes);
    return path;
  }

  // Runs the main line; returns the exit status it ends with.
  int run_main(taven_run& run, std::string path) {
    std::string program = "taven";
    char* argv[] = {program.data(), path.data(), nullptr};
    try {
      fitting_main(run, 2, argv);
    } catch (const program_stop& stop) {
      return stop.status;
    }
    return exit_normal;
  }

  std::string dir_;
};

// What the console shows after the elapsed-time line (the closing message, if any).
std::string after_elapsed_time(const std::string& output) {
  const std::size_t at = output.find("\nElapsed time: ");
  if (at == std::string::npos) return "<no elapsed time>";
  const std::size_t end = output.find('\n', at + 1);
  return output.substr(end + 1);
}

// The report without its elapsed-time line, the one part that depends on the machine.
std::string report_without_elapsed_time(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Elapsed time:", 0) != 0) text += line + "\n";
  return text;
}

TEST_F(FittingMain, RunsAreReproducibleFromTheirSeed) {
  ::setenv("SOURCE_DATE_EPOCH", "1765670400", 1);
  std::string reports[2];
  for (std::string& report : reports) {
    memory_console con;
    auto run = std::make_unique<taven_run>(con);
    const std::string path = prepare("hake.inp", {{6, "2 2000"}});  // repeated Monte Carlo searches
    ASSERT_EQ(run_main(*run, path), exit_normal);
    EXPECT_EQ(con.output().substr(0, banner.size()), banner);
    EXPECT_EQ(run->data.nyears, 24);
    EXPECT_FALSE(run->report.fit_report.is_open());
    report = report_without_elapsed_time(dir_ + "/run.fit");
  }
  ::unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_NE(reports[0].find("Normal convergence"), std::string::npos);
  EXPECT_EQ(reports[0], reports[1]);
}

TEST_F(FittingMain, ClosingMessageFollowsStatusAndVerbosity) {
  struct closing_case {
    const char* what;
    std::map<int, std::string> changes;
    std::string closing;  // "<report>" stands for the report's path
  };
  const closing_case cases[] = {
      {"clean fit, verbosity 0", {}, ""},
      {"clean fit, verbosity 1", {{4, "1"}}, "\nNOTE: TAVEN ended normally.\nOutput file: <report>\n"},
      {"MSY at its upper bound", {{15, "200d0"}, {19, "5.0d1  2.4d2"}},
       "\nWARNING: At least one parameter estimate is at or near a constraint.\n"
       "         Solution may be trivial--examine output file <report> carefully.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    memory_console con;
    auto run = std::make_unique<taven_run>(con);
    ASSERT_EQ(run_main(*run, prepare("hake.inp", c.changes)), exit_normal);
    std::string expected = c.closing;
    const std::size_t at = expected.find("<report>");
    if (at != std::string::npos) expected.replace(at, 8, dir_ + "/run.fit");
    EXPECT_EQ(after_elapsed_time(con.output()), expected);
  }
}

}  // namespace
}  // namespace taven
