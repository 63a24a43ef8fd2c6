#include "common/line_reader.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/interruptible_wait.hpp"
#include "common/run_files_stage.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "common/stop_messages.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using test_support::temp_dir;

std::vector<std::string> all_lines(line_reader& in) {
  std::vector<std::string> lines;
  for (std::string_view line; in.next_line(line);) lines.emplace_back(line);
  return lines;
}

using test_support::stop_message;

TEST(LineReader, LineEndsByteOrderMarkAndNulBytes) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\nb", {"a", "b"}},                        // the last line needs no line end
      {"a\r\nb\r\n\r\n", {"a", "b", ""}},          // CR LF as LF
      {"a\rb\n", {"a\rb"}},                        // a carriage return inside a line stays
      {"\xEF\xBB\xBF" "FIT\n", {"FIT"}},           // byte-order mark skipped
      {"\xEF\xBB\xBF", {}},                        // nothing but the mark
      {"x\n\xEF\xBB\xBF" "y\n", {"x", "\xEF\xBB\xBF" "y"}},  // only at the very start
      {"\xEF\xBB" "FIT\n", {"\xEF\xBB" "FIT"}},    // a partial mark is text
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  temp_dir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    line_reader memory;
    memory.open_text(c.text);
    EXPECT_EQ(all_lines(memory), c.lines);
    EXPECT_EQ(memory.line_number(), static_cast<long>(c.lines.size()));

    std::ofstream(dir.file("f.txt"), std::ios::binary) << c.text;
    line_reader file;
    ASSERT_TRUE(file.open(dir.file("f.txt")));
    EXPECT_EQ(all_lines(file), c.lines);
    file.rewind();  // the mark is skipped again after a rewind
    EXPECT_EQ(all_lines(file), c.lines);
  }
}

// Lines that straddle the reader's blocks come out whole, and lines of exactly the limit pass.
TEST(LineReader, LongLinesAcrossBlocksUpToTheLimit) {
  std::vector<std::string> expected;
  std::string text;
  for (std::size_t length : {std::size_t{1}, std::size_t{65530}, std::size_t{7}, max_line_length, std::size_t{0},
                             std::size_t{3000}, max_line_length}) {
    std::string line(length, 'x');
    for (std::size_t k = 0; k < length; k += 97) line[k] = static_cast<char>('a' + expected.size());
    expected.push_back(line);
    text += line + (expected.size() % 2 == 0 ? "\r\n" : "\n");
  }
  temp_dir dir;
  std::ofstream(dir.file("long.txt"), std::ios::binary) << text;
  line_reader in;
  ASSERT_TRUE(in.open(dir.file("long.txt")));
  EXPECT_EQ(all_lines(in), expected);
}

TEST(LineReader, OverlongLineStopsNamingFileAndLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"12345\n123456\n", " FATAL: Cannot read file t.inp: line 2 is longer than 5 characters."},
      {"12345\r\n1234567", " FATAL: Cannot read file t.inp: line 2 is longer than 5 characters."},
      {"123456\r\n", " FATAL: Cannot read file t.inp: line 1 is longer than 5 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    line_reader in;
    in.set_limit(5);
    in.open_text(c.text, "t.inp");
    EXPECT_EQ(stop_message([&] { all_lines(in); }), c.message);
    EXPECT_FALSE(in.is_open());
  }
}

// A file that is one endless line (here /dev/zero behind an input file's name) ends in a stop
// after one limit's worth of reading, not in memory growing without bound.
TEST(LineReader, EndlessLineStopsAfterTheLimit) {
  temp_dir dir;
  std::filesystem::create_symlink("/dev/zero", dir.file("endless.inp"));
  line_reader in;
  ASSERT_TRUE(in.open(dir.file("endless.inp")));
  EXPECT_EQ(stop_message([&] { all_lines(in); }),
            " FATAL: Cannot read file " + dir.file("endless.inp") + ": line 1 is longer than 65536 characters.");
}

TEST(LineReader, ReadErrorIsAFatalStop) {
  temp_dir dir;
  line_reader in;
  ASSERT_TRUE(in.open(dir.path().string()));  // a directory opens but cannot be read
  EXPECT_EQ(stop_message([&] { all_lines(in); }),
            " FATAL: Cannot read file " + dir.path().string() + ": Is a directory");
  EXPECT_FALSE(in.open(dir.file("missing.txt")));
}

// A signal that comes while the last block of the input is read (here as the reader waits to read
// on after it) stops the run there: the end of the input is not taken for the end of the file,
// whose lines the run would otherwise take for a whole, perhaps cut, input.
TEST(LineReader, SignalDuringTheLastBlockIsNotTheEndOfTheFile) {
  temp_dir dir;
  std::ofstream(dir.file("run.inp")) << "FIT\nBOT\n";
  clear_stop_course();
  static int waits = 0;
  waits = 0;
  // The first wait is for the only block; the request comes at the second, for the end.
  before_wait_hook = [] {
    if (++waits == 2) ask_stop(SIGTERM);
  };
  line_reader in;
  ASSERT_TRUE(in.open(dir.file("run.inp")));
  std::vector<std::string> read;
  EXPECT_EQ(stop_message(
                [&] {
                  for (std::string_view line; in.next_line(line);) read.emplace_back(line);
                },
                128 + SIGTERM),
            interrupt_message(SIGTERM, run_files_stage::unchanged));
  before_wait_hook = nullptr;
  clear_stop_course();
  EXPECT_EQ(read, (std::vector<std::string>{"FIT", "BOT"}));
}

}  // namespace
}  // namespace taven
