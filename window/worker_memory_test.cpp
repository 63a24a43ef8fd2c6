// The run in the window when memory runs out on the worker's thread and stays short: its stop has
// no memory for its own message, nor for the event that tells the window of the run's end. Nothing
// may escape the worker's thread (that would end the program by std::terminate): the stop is told
// on standard error by a line that needs no memory, the window still shows the run's end with
// status 1, and the text shown before stays. This test program replaces the global operator new to
// make the allocations of one thread fail.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QSignalSpy>
#include <cstdlib>
#include <new>
#include <string>

#include "testing/failing_operator_new.hpp"
#include "testing/test_support.hpp"
#include "window/console_host.hpp"
#include "window/console_window.hpp"
#include "window/window_test_support.hpp"

namespace {

// The next allocations of this thread that fail.
thread_local int failing_allocations = 0;

}  // namespace

bool allocation_fails() noexcept {
  if (failing_allocations <= 0) return false;
  --failing_allocations;
  return true;
}

namespace taven {
namespace {

// Standard error goes to a file while the object lives; text() reads it.
class captured_stderr {
 public:
  explicit captured_stderr(const std::string& path) : path_(path), saved_(::dup(STDERR_FILENO)) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
  }
  ~captured_stderr() { restore(); }
  captured_stderr(const captured_stderr&) = delete;
  captured_stderr& operator=(const captured_stderr&) = delete;

  std::string text() {
    restore();
    return test_support::read_file(path_);
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  std::string path_;
  int saved_;
};

// The run fails an allocation; the next two of its thread fail as well: the stop's message (" FATAL:
// The run ran out of memory.", which the window cannot show then) and the first of the event that
// tells the window of the run's end.
TEST(WorkerOutOfMemory, TheStopIsToldAndTheEndReachesTheWindow) {
  test_support::temp_dir dir;
  console_window window("tavenpw");
  QSignalSpy finished(&window, &console_window::finished);
  captured_stderr errors(dir.file("stderr.txt"));
  int status = -1;
  {
    console_host host(window);
    host.start([](console& con) -> int {
      con.a("Working...").end_line();
      failing_allocations = 2;
      throw std::bad_alloc();
    });
    status = test_support::wait_for_run_end(finished, 30000);
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(window.text().toStdString(), "Working...\n");
  EXPECT_NE(errors.text().find(" FATAL: The run ran out of memory.\n"), std::string::npos);
}

}  // namespace
}  // namespace taven
