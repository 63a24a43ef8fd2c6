// Tests of the append to a shared file (the summary file) where locks, hard links or the other side
// of a FIFO are missing, and of a signal that comes just before one of its waits. The calls flock,
// link and fsync are stood in for (testing/system_call_stand_ins.hpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/interruptible_wait.hpp"
#include "common/stop.hpp"
#include "common/text_file.hpp"
#include "testing/system_call_stand_ins.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

const std::string header = "day month year\n";

// One run's summary line appended to `path` (its header marked); the lock error it met.
int append_line(const std::string& path, const std::string& line) {
  text_file sum;
  sum.open(path, text_file::open_mode::append_whole);
  sum.a("day month year").end_line();
  sum.mark_header();
  sum.a(line).end_line();
  sum.close();
  return sum.lock_error();
}

struct SharedAppend : ::testing::Test {
  temp_dir dir;
  std::string sum = dir.file("taven.sum");
  void TearDown() override { restore_system_calls(); }
  // The names in the run directory.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir.path())) found.insert(entry.path().filename().string());
    return found;
  }
};

// A file system without locks: the append goes on without the lock and says why. A new file is
// made whole by a link, so that of two runs that create it at once only the first writes the
// header, the second (which links meanwhile, inside the first one's link) appending its line to
// it; an existing file gets the line alone.
TEST_F(SharedAppend, WithoutLocksNoSecondHeader) {
  flock_error = ENOLCK;
  before_next_link = [&] { EXPECT_EQ(append_line(sum, "run B"), 0); };
  EXPECT_EQ(append_line(sum, "run A"), ENOLCK);
  EXPECT_EQ(read_file(sum), header + "run B\nrun A\n");
  EXPECT_EQ(append_line(sum, "run C"), ENOLCK);
  EXPECT_EQ(read_file(sum), header + "run B\nrun A\nrun C\n");
  // Without the lock an empty file is not known to be this run's: no header goes into it.
  std::ofstream(sum, std::ios::trunc).close();
  EXPECT_EQ(append_line(sum, "run D"), ENOLCK);
  EXPECT_EQ(read_file(sum), "run D\n");
  EXPECT_EQ(names(), std::set<std::string>{"taven.sum"});
}

// A failed append without the lock (its line meets the file-size limit part-way) cuts the file
// back to its old length, since the file ends with this run's own text: no partial line stays.
TEST_F(SharedAppend, WithoutLocksAFailedAppendLeavesTheFileAsItWas) {
  flock_error = ENOLCK;
  std::ofstream(sum) << header << "earlier\n";
  const std::string long_line(3000, 'x');
  const int raw = in_child([&] {
    const rlimit limit{static_cast<rlim_t>(fs::file_size(sum) + 1000), RLIM_INFINITY};
    ::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    try {
      append_line(sum, long_line);
    } catch (const program_stop& stop) {
      ::_exit(stop.message.ends_with(std::strerror(EFBIG)) ? 0 : 4);
    }
    ::_exit(5);
  });
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_EQ(read_file(sum), header + "earlier\n");
}

// A failed append without the lock never cuts a line that another run appended after it: here the
// disk fails as the file is synchronised, when another run's line has come meanwhile. Under the
// lock no other line can come, and the file goes back to its old length.
TEST_F(SharedAppend, AFailedAppendCutsNoOtherRunsLine) {
  for (const bool locks : {false, true}) {
    SCOPED_TRACE(locks ? "with locks" : "without locks");
    std::ofstream(sum, std::ios::trunc) << header << "earlier\n";
    flock_error = locks ? 0 : ENOLCK;
    if (!locks) before_next_fsync = [&] { std::ofstream(sum, std::ios::app) << "run B\n"; };
    fsync_error = EIO;
    EXPECT_EQ(stop_message([&] { append_line(sum, "run A"); }),
              " FATAL: Cannot write file " + sum + ": " + std::strerror(EIO));
    restore_system_calls();
    EXPECT_EQ(read_file(sum), header + "earlier\n" + (locks ? "" : "run A\nrun B\n"));
  }
}

// A file system without hard links: the first append creates the file empty and takes its lock;
// a signal that comes while it waits for the lock (another run holds it, and lets it go as the
// signal comes) ends the append, and the empty file it created goes again, so that no empty
// summary file stands. The signal comes just before the wait, where only the wait's own handling
// can still see it.
TEST_F(SharedAppend, StoppedFirstAppendLeavesNoEmptyFile) {
  link_error = EPERM;
  const int raw = in_child([&] {
    ::alarm(10);  // a wait that the signal did not end is killed here
    flock_error = EWOULDBLOCK;
    before_wait_hook = [] {
      flock_error = 0;
      ::raise(SIGTERM);
    };
    try {
      append_line(sum, "run A");
    } catch (const program_stop& stop) {
      ::_exit(stop.status == 143 ? 0 : 4);
    }
    ::_exit(5);
  });
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_TRUE(names().empty());
}

// One signal ends the waits of an append and of an open, whenever it comes: here just before the
// wait, between the last check and ppoll. The lock is held by another open of the file (another
// run); the FIFO has no reader. Nothing is appended, no file is made.
TEST_F(SharedAppend, SignalJustBeforeAWaitEndsIt) {
  enum class waits_for { lock, fifo_reader };
  struct wait_case {
    const char* name;
    waits_for what;
    bool summary;  // the summary line's append, else the open of a report
  };
  const wait_case cases[] = {
      {"the summary file's lock", waits_for::lock, true},
      {"the summary file a FIFO", waits_for::fifo_reader, true},
      {"a report that is a FIFO", waits_for::fifo_reader, false},
  };
  for (const wait_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(sum);
    int holder = -1;
    if (c.what == waits_for::fifo_reader) {
      ASSERT_EQ(::mkfifo(sum.c_str(), 0600), 0);
    } else {
      std::ofstream(sum) << header << "earlier\n";
      holder = ::open(sum.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    }
    const int raw = in_child([&] {
      ::alarm(10);
      before_wait_hook = [] { ::raise(SIGTERM); };
      try {
        if (c.summary) {
          append_line(sum, "run A");
        } else {
          text_file report;
          report.open(sum);
        }
      } catch (const program_stop& stop) {
        ::_exit(stop.status == 143 ? 0 : 4);
      }
      ::_exit(5);
    });
    if (holder >= 0) ::close(holder);
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    if (c.what == waits_for::lock) {
      EXPECT_EQ(read_file(sum), header + "earlier\n");
    }
    EXPECT_EQ(names(), std::set<std::string>{"taven.sum"});
  }
}

}  // namespace
}  // namespace taven
