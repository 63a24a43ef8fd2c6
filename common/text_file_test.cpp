#include "common/text_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/stop.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;

class TextFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("taven_text_file_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  fs::path dir_;
};

TEST_F(TextFile, ReplaceEmptiesAndAppendAdds) {
  const std::string p = path("report.fit");
  write(p, "old text\n");
  text_file f;
  f.open(p);
  EXPECT_TRUE(f.is_open());
  EXPECT_EQ(f.path(), p);
  f.a("one").end_line();
  f.close();
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(read(p), "one\n");
  f.open(p, text_file::open_mode::append);
  f.i(2, 3).end_line();
  f.close();
  EXPECT_EQ(read(p), "one\n  2\n");
  f.close();  // closing a closed file does nothing
  EXPECT_EQ(read(p), "one\n  2\n");
}

// One writer leaves its last line open; the next continues it, counting columns from the start
// of the whole line. Closing ends a line that is still open.
TEST_F(TextFile, OpenLastLineIsContinuedAndEndedByClose) {
  const std::string p = path("page.txt");
  text_file f;
  f.open(p);
  f.a(" Page 1").x(2).end_line();
  f.a(" Fox fit: ");  // left open
  f.t(20).f(1.5, 6, 2).t(12).a("K").end_line();
  f.a("open at close");
  f.close();
  EXPECT_EQ(read(p), " Page 1\n Fox fit:  K         1.50\nopen at close\n");
}

TEST_F(TextFile, DestructorEndsAnOpenLine) {
  const std::string p = path("left.txt");
  {
    text_file f;
    f.open(p);
    f.a("no line end yet");
  }
  EXPECT_EQ(read(p), "no line end yet\n");
}

TEST_F(TextFile, ReopeningClosesThePreviousFile) {
  const std::string first = path("first.txt");
  const std::string second = path("second.txt");
  text_file f;
  f.open(first);
  f.a("left open");
  f.open(second);
  f.a("x").end_line();
  f.close();
  EXPECT_EQ(read(first), "left open\n");
  EXPECT_EQ(read(second), "x\n");
}

// Failures stop the program with status 1 and a message naming the file and the system's reason.
std::string stop_message(const std::function<void()>& action) {
  try {
    action();
  } catch (const program_stop& stop) {
    EXPECT_EQ(stop.status, exit_fatal);
    return stop.message;
  }
  ADD_FAILURE() << "no stop";
  return {};
}

TEST_F(TextFile, FailuresStopWithTheFileAndTheReason) {
  text_file f;
  const std::string missing = path("no_such_dir/out.txt");
  EXPECT_EQ(stop_message([&] { f.open(missing); }),
            " FATAL: Cannot open file " + missing + ": " + std::strerror(ENOENT));
  EXPECT_FALSE(f.is_open());

  const std::string directory = dir_.string();
  EXPECT_EQ(stop_message([&] { f.open(directory); }),
            " FATAL: Cannot open file " + directory + ": " + std::strerror(EISDIR));

  // A device that is always full: a short file fails when its buffer is written at close, a
  // long one while it is written.
  const std::string full = "/dev/full";
  const std::string no_space = std::strerror(ENOSPC);
  f.open(full);
  f.a("short").end_line();
  f.a("open");
  EXPECT_EQ(stop_message([&] { f.close(); }), " FATAL: Cannot write file /dev/full: " + no_space);
  EXPECT_FALSE(f.is_open());

  f.open(full);
  EXPECT_EQ(stop_message([&] {
              for (int i = 0; i < 100000; ++i) f.a(std::string(70, 'x')).end_line();
            }),
            " FATAL: Cannot write file /dev/full: " + no_space);
  EXPECT_FALSE(f.is_open());
  f.close();  // nothing left to close

  text_file never_opened;
  never_opened.a("lost");
  EXPECT_NE(stop_message([&] { never_opened.end_line(); }).find("not open"), std::string::npos);
}

}  // namespace
}  // namespace taven
