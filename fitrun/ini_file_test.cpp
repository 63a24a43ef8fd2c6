/*
 * Tests read_ini_file, which reads a taven.ini settings file into a taven_run. Each case writes
 * its text into a fresh temporary directory, reads it with a new console and run, and compares
 * MXITER, expert_mode and the console text. The fixture returns -1 when the read completes; a
 * fatal value throws program_stop, and the stop's status is returned instead. Every read that
 * finds the file first prints the note that the file is no longer used.
 */
#include "fitrun/ini_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/stop.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;

class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX of the pattern in place, so the string becomes the created
    // directory's name. A null return fails the test before any path is used.
    std::string pattern = (fs::temp_directory_path() / "taven_ini_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/taven.ini";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Reads `contents` as the settings file; returns the stop's status, or -1.
  int read(const std::string& contents) {
    std::ofstream(path_, std::ios::binary) << contents;
    // The run holds a reference to the console, so it is destroyed before that console is
    // replaced.
    run_.reset();
    con_ = std::make_unique<memory_console>();
    run_ = std::make_unique<taven_run>(*con_);
    try {
      read_ini_file(*run_, path_);
    } catch (const program_stop& stop) {
      return stop.status;
    }
    return -1;
  }
  std::string output() const { return con_->output(); }

  std::string dir_, path_;
  std::unique_ptr<memory_console> con_;
  std::unique_ptr<taven_run> run_;
};

const std::string ignored_note = "NOTE: File taven.ini is found but is no longer used. See manual.\n";
const std::string expert_note = "NOTE: Expert mode entered (set from taven.ini).\n";

TEST_F(IniFile, KeysAndTheirNotes) {
  struct Case {
    const char* contents;
    int mxiter;
    int expert;
    std::string notes;  // after the "no longer used" note
  };
  // In these cases a maxiter of 100 is ignored: MXITER keeps its default of 2000 and no note is
  // printed, while 101 is taken. 2500.5 rounds to 2501, a d exponent is read, and the last
  // accepted maxiter wins. Expert mode turns on for t or for any number that rounds to nonzero,
  // and a later expert=0 does not turn it off.
  const Case cases[] = {
      {"", 2000, 0, ""},
      {"MaxIter = 5000\n", 5000, 0, "NOTE: MXITER set to 5000 (from taven.ini).\n"},
      {"maxiter=100\n", 2000, 0, ""},
      {"maxiter=101\n", 101, 0, "NOTE: MXITER set to 101 (from taven.ini).\n"},
      {"maxiter=2500.5\n", 2501, 0, "NOTE: MXITER set to 2501 (from taven.ini).\n"},
      {"maxiter=3000\r\nmaxiter=50\r\nmaxiter=4000d0\r\n", 4000, 0,
       "NOTE: MXITER set to 3000 (from taven.ini).\nNOTE: MXITER set to 4000 (from taven.ini).\n"},
      {"expert=t\n", 2000, 1, expert_note},
      {"EXPERT=1\n", 2000, 1, expert_note},
      {"   expert = 2   ## on\n", 2000, 1, expert_note},
      {"expert=0.5\n", 2000, 1, expert_note},  // rounds to 1
      {"expert=f\n", 2000, 0, ""},
      {"expert=0\n", 2000, 0, ""},
      {"#expert=1\n", 2000, 0, ""},
      {"   # expert=1\n", 2000, 0, ""},
      {"expert 1\n\n   \nother=7\n", 2000, 0, ""},
      {"expert=1\nexpert=0\n", 2000, 1, expert_note},
      // Only the first 40 characters of a line count.
      {"                            maxiter=5000\n", 5000, 0, "NOTE: MXITER set to 5000 (from taven.ini).\n"},
      {"                              maxiter=5000\n", 2000, 0, ""},  // cut to "maxiter=50"
  };
  // In the last two cases, 28 blanks plus "maxiter=5000" make exactly 40 characters, so the value
  // is read whole. 30 blanks cut the line to "maxiter=50", which is ignored and leaves 2000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    ASSERT_EQ(read(c.contents), -1) << output();
    EXPECT_EQ(run_->controls.MXITER, c.mxiter);
    EXPECT_EQ(run_->settings.expert_mode, c.expert);
    EXPECT_EQ(output(), ignored_note + c.notes);
  }
}

TEST_F(IniFile, MissingFileIsSilent) {
  memory_console con;
  auto run = std::make_unique<taven_run>(con);
  // No file is written here, so the helper is not used. The directory exists but absent.ini does
  // not, and the read neither prints nor stops.
  read_ini_file(*run, dir_ + "/absent.ini");
  EXPECT_EQ(con.output(), "");
  EXPECT_EQ(run->controls.MXITER, 2000);
}

TEST_F(IniFile, ValueThatIsNotANumberStops) {
  struct Case {
    const char* contents;
    const char* message;
  };
  const Case cases[] = {
      {"expert=yes\n",
       "FATAL: Bad value in {path}, line 1: 'yes'.\n       A number, t or f is needed after the \"=\".\n"},
      {"# comment\nexpert= t\n",
       "FATAL: Bad value in {path}, line 2: ' t'.\n       A number, t or f is needed after the \"=\".\n"},
      {"other=\n", "FATAL: Bad value in {path}, line 1: ''.\n       A number, t or f is needed after the \"=\".\n"},
      {"maxiter=1e30\n",
       "FATAL: Bad value in {path}, line 1: '1e30'.\n       The value lies outside the range of the integers.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    EXPECT_EQ(read(c.contents), 1);
    std::string message = c.message;
    // Each test has its own directory, so the expected text gets the fixture's path in place of
    // its placeholder.
    message.replace(message.find("{path}"), 6, path_);
    EXPECT_EQ(output(), ignored_note + message);
  }
}

}  // namespace
}  // namespace taven
