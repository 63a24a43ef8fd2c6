#include "fitrun/command_line.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/stop.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;

// A fresh directory holding empty files of the given names.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "taven_cmdline_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = fs::canonical(pattern).string();
    for (const char* name : {"run.inp", "RUN2.INP", "mixed.Inp", "run.txt", "noext", "allruns"})
      std::ofstream(dir_ + "/" + name) << "\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Resolves the names for `args`; returns the stop's status, or -1 when resolving went through.
  // Each call starts from a fresh console and run state.
  int resolve(const std::vector<std::string>& args, int verbosity = 0) {
    run_.reset();
    con_ = std::make_unique<memory_console>();
    run_ = std::make_unique<taven_run>(*con_);
    run_->args = args;
    run_->settings.verbosity = verbosity;
    try {
      resolve_file_names(*run_);
    } catch (const program_stop& stop) {
      return stop.status;
    }
    return -1;
  }

  std::string output() const { return con_->output(); }

  // An input file made in folders of 100 characters so that its full path has `length`
  // characters; returns that path.
  std::string deep_input(std::size_t length) const {
    std::string path = dir_ + "/";
    while (path.size() + 101 + 10 < length) path += std::string(100, 'd') + "/";
    fs::create_directories(path);
    path += std::string(length - path.size() - 4, 'f') + ".inp";
    std::ofstream(path) << "\n";
    return path;
  }

  std::string dir_;
  std::unique_ptr<memory_console> con_;
  std::unique_ptr<taven_run> run_;
};

TEST_F(CommandLine, EveryOutputNameSharesTheInputStem) {
  ASSERT_EQ(resolve({dir_ + "/run.inp"}), -1) << output();
  const file_names& f = run_->files;
  EXPECT_EQ(f.input_name.str(), dir_ + "/run.inp");
  EXPECT_EQ(f.fit_name.str(), dir_ + "/run.fit");
  EXPECT_EQ(f.bot_name.str(), dir_ + "/run.bot");
  EXPECT_EQ(f.bio_name.str(), dir_ + "/run.bio");
  EXPECT_EQ(f.det_name.str(), dir_ + "/run.det");
  EXPECT_EQ(f.gen_name.str(), dir_ + "/run.gen");
  EXPECT_EQ(f.grd_name.str(), dir_ + "/run.grd");
  EXPECT_EQ(f.prn_name.str(), dir_ + "/run.prn");
  EXPECT_EQ(f.summary_name.str(), dir_ + "/taven.sum");
  EXPECT_TRUE(f.rdat_name.blank());
  EXPECT_EQ(output(), "");

  run_->settings.runtype = "BOT";
  set_rdat_name(*run_);
  EXPECT_EQ(f.rdat_name.str(), dir_ + "/run.rdatb");
  run_->settings.runtype = "IRF";
  set_rdat_name(*run_);
  EXPECT_EQ(f.rdat_name.str(), dir_ + "/run.rdat");
}

TEST_F(CommandLine, ExtensionInAnyCaseKeepsTheNameAsTyped) {
  ASSERT_EQ(resolve({dir_ + "/RUN2.INP"}), -1);
  EXPECT_EQ(run_->files.fit_name.str(), dir_ + "/RUN2.fit");
  ASSERT_EQ(resolve({dir_ + "//./mixed.Inp"}), -1);
  EXPECT_EQ(run_->files.input_name.str(), dir_ + "/mixed.Inp");
  EXPECT_EQ(run_->files.prn_name.str(), dir_ + "/mixed.prn");
  ASSERT_EQ(resolve({dir_ + "\\run.inp"}), -1);  // "\" separates directories too
  EXPECT_EQ(run_->files.input_name.str(), dir_ + "/run.inp");
}

TEST_F(CommandLine, Aborts) {
  struct Case {
    std::string arg;
    std::string message;
  };
  const std::string too_long_tail =
      "       The full paths of the input file and of the output files beside it must fit in 512 characters.\n";
  const std::string not_found_tail =
      "NOTE:  Give a valid filename on command line (or use drag and drop).\n"
      "       Use \"taven -help\" to obtain a sample input file.\n";
  const Case cases[] = {
      {dir_ + "/run.txt",
       "FATAL: Input file \"" + dir_ + "/run.txt\" does not have required file extension \".inp\".\n"},
      {dir_ + "/noext", "FATAL: Input file \"" + dir_ + "/noext\" does not have required file extension \".inp\".\n"},
      {"nothere.inp  ", "FATAL: Input file \"nothere.inp\" not found in this directory.\n" + not_found_tail},
      {"-HELP", "FATAL: Input file \"-HELP\" not found in this directory.\n" + not_found_tail},
      {"help", "FATAL: Input file \"help\" not found in this directory.\n" + not_found_tail},
      {dir_, "FATAL: Input file \"" + dir_ + "\" is a directory, not a file.\n" + not_found_tail},
      // Names too long for their field are refused whole, never cut and then misread: one longer
      // than 512 characters as typed, one whose R data file of a bootstrap run would not fit.
      {std::string(600, 'a') + ".inp", "FATAL: Path of input file \"" + std::string(600, 'a') + ".inp\" is too long.\n" + too_long_tail},
      {deep_input(511), "FATAL: Path of input file \"" + deep_input(511) + "\" is too long.\n" + too_long_tail},
      {"",
       "FATAL: Unknown error finding input file \"\".\n"
       "       Please give a valid directory and filename on command line.\n"
       "       Use \"taven -help\" to obtain a sample input file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(resolve({c.arg}), 1);
    EXPECT_EQ(output(), c.message);
  }
}

TEST_F(CommandLine, SummaryFileFromTheSecondArgument) {
  fs::create_directory(dir_ + "/sub");
  fs::create_directory(dir_ + "/x");
  struct Case {
    std::string arg;
    std::string summary;
  };
  const Case cases[] = {
      {"allruns", "allruns.sum"},  // no such file here: kept as typed, relative
      {dir_ + "/allruns", dir_ + "/allruns.sum"},
      {dir_ + "/x/all.SUM", dir_ + "/x/all.SUM"},
      {"runs.Sum", "runs.Sum"},
      // A folder named without a separator at its end is the stem of a file beside it.
      {dir_ + "/sub", dir_ + "/sub.sum"},
      // An argument that is empty or all blanks is no name: the summary file of the input's folder.
      {"", dir_ + "/taven.sum"},
      {"   ", dir_ + "/taven.sum"},
      {" \t ", dir_ + "/taven.sum"},
      // Blanks and tabs around the name are no part of it.
      {"  allruns", "allruns.sum"},
      {"\t" + dir_ + "/allruns \t", dir_ + "/allruns.sum"},
      {" " + dir_ + "/sub/new ", dir_ + "/sub/new.sum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    ASSERT_EQ(resolve({dir_ + "/run.inp", c.arg, "ignored"}), -1);
    EXPECT_EQ(run_->files.summary_name.str(), c.summary);
    EXPECT_EQ(run_->files.fit_name.str(), dir_ + "/run.fit");
  }
  ASSERT_EQ(resolve({dir_ + "/run.inp", "allruns"}, 2), -1);
  EXPECT_EQ(output(), "NOTE: Using SUM file: allruns.sum\n");
  ASSERT_EQ(resolve({dir_ + "/run.inp", "  "}, 2), -1);
  EXPECT_EQ(output(), "");

  // The longest input path whose output names all fit, and a summary name that would not fit
  // once ".sum" is added.
  const std::string longest = deep_input(510);
  ASSERT_EQ(resolve({longest}), -1) << output();
  EXPECT_EQ(run_->files.summary_name.str(), fs::path(longest).parent_path().string() + "/taven.sum");
  const std::string summary(510, 's');
  EXPECT_EQ(resolve({dir_ + "/run.inp", summary}), 1);
  EXPECT_EQ(output(), "FATAL: Path of summary file \"" + summary + "\" is too long.\n"
                      "       Its full path must fit in 512 characters.\n");
}

// A summary file name that can only be a folder: one that ends in a separator or whose last part
// is "." or "..", and one that names an existing folder once ".sum" is added where it belongs.
TEST_F(CommandLine, SummaryFileThatNamesAFolderIsRefused) {
  struct Case {
    std::string arg;
    std::string named;  // the name the message gives
  };
  fs::create_directory(dir_ + "/folder.sum");
  const Case cases[] = {
      {".", "."},
      {" .", "."},
      {"\t.. ", ".."},
      {"..", ".."},
      {"sub/", "sub/"},
      {"sub\\", "sub\\"},
      {dir_ + "/", dir_ + "/"},
      {dir_ + "/.  ", dir_ + "/."},
      {"sub/..", "sub/.."},
      {dir_ + "/folder.sum", dir_ + "/folder.sum"},
      {dir_ + "/folder", dir_ + "/folder.sum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(resolve({dir_ + "/run.inp", c.arg}), 1);
    EXPECT_EQ(output(), "FATAL: Summary file \"" + c.named + "\" names a directory, not a file.\n"
                        "       Give a file name as the second argument, or none for taven.sum beside the input file.\n");
  }
}

// A summary file whose folder is missing, or is a file, is refused at once: found only when the
// summary line is appended, it would fail a run after all its work. The message names the folder.
TEST_F(CommandLine, SummaryFileInAMissingFolderIsRefused) {
  struct Case {
    std::string arg;
    std::string name;    // the name it comes to
    std::string folder;  // the folder the message names
  };
  const Case cases[] = {
      {"nodir/x", "nodir/x.sum", "nodir"},
      {"  nodir/x.SUM ", "nodir/x.SUM", "nodir"},
      {dir_ + "/nodir/deeper/x", dir_ + "/nodir/deeper/x.sum", dir_ + "/nodir/deeper"},
      {dir_ + "/allruns/x", dir_ + "/allruns/x.sum", dir_ + "/allruns"},  // a file, not a folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(resolve({dir_ + "/run.inp", c.arg}), 1);
    EXPECT_EQ(output(), "FATAL: Summary file \"" + c.name + "\" is in directory \"" + c.folder +
                            "\", which does not exist.\n"
                            "       Give a file in an existing directory as the second argument, or none for "
                            "taven.sum beside the input file.\n");
  }
}

}  // namespace
}  // namespace taven
