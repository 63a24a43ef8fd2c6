// Tests of the append to a shared file (the summary file) where locks, hard links or the other side
// of a FIFO are missing, and of a signal that comes just before one of its waits.
//
// This test program stands in for the C library's flock and link (below), so that a test can play
// a file system that gives no lock or no hard link, or another run that holds the lock; every
// other call goes to the system unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "common/interruptible_wait.hpp"
#include "common/stop.hpp"
#include "common/text_file.hpp"
#include "testing/test_support.hpp"

namespace {

// What flock and link do in this program: 0 passes the call to the system; an errno makes every
// call fail with it.
std::atomic<int> flock_error{0};
std::atomic<int> link_error{0};
// Runs once inside the next link call, before it links (another run that links first).
std::function<void()> before_next_link;

}  // namespace

extern "C" int flock(int fd, int operation) {
  if (const int err = flock_error.load(); err != 0) {
    errno = err;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

extern "C" int link(const char* existing, const char* name) {
  if (before_next_link) {
    const std::function<void()> other_run = std::move(before_next_link);
    before_next_link = nullptr;
    other_run();
  }
  if (const int err = link_error.load(); err != 0) {
    errno = err;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, existing, AT_FDCWD, name, 0));
}

namespace taven {
namespace {

namespace fs = std::filesystem;
using test_support::in_child;
using test_support::read_file;
using test_support::temp_dir;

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
  void TearDown() override {
    flock_error = 0;
    link_error = 0;
    before_next_link = nullptr;
  }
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
  struct wait_case {
    const char* name;
    std::function<void(const std::string&)> wait;
  };
  const wait_case cases[] = {
      {"the summary file's lock", [](const std::string& path) { append_line(path, "run A"); }},
      {"the summary file a FIFO", [](const std::string& path) { append_line(path, "run A"); }},
      {"a report that is a FIFO",
       [](const std::string& path) {
         text_file report;
         report.open(path);
       }},
  };
  for (const wait_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(sum);
    const bool fifo = std::string(c.name).find("FIFO") != std::string::npos;
    int holder = -1;
    if (fifo) {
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
        c.wait(sum);
      } catch (const program_stop& stop) {
        ::_exit(stop.status == 143 ? 0 : 4);
      }
      ::_exit(5);
    });
    if (holder >= 0) ::close(holder);
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    if (!fifo) {
      EXPECT_EQ(read_file(sum), header + "earlier\n");
    }
    EXPECT_EQ(names(), std::set<std::string>{"taven.sum"});
  }
}

}  // namespace
}  // namespace taven
