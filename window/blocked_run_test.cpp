// The program tavenpw stopped while its worker waits in a system call: its trajectory file is a
// FIFO that nobody opens, so the worker's open waits for a reader for ever. One signal ends the
// program at once, by that signal, and closing the window ends it with status 1; either way the
// report ends with the stop's line and no temporary file is left. A signal also ends the program
// once its run has ended and only the window is open. SIGUSR1, which the programs leave at its
// default action, ends tavenpw as it ends tavenp, whenever it comes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QTest>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_support.hpp"
#include "window/projection_in_window_support.hpp"
#include "window/window_manager_test_support.hpp"

extern char** environ;

namespace taven {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::read_file;
using test_support::split_lines;

// The logistic fixture projected with its trajectory file (run.prb) and nothing else on the side.
const std::string control_with_trajectory =
    "TAVENP-V4\n'A projection whose trajectory file waits'\nlogistic.bio\n0\nBC 0\n0\n0 1 0\n2006\nx2 1.0 FREL\n110 YABS\n%\n";

// The program `exe` (tavenpw unless told otherwise) on run.ctl in `dir`, started with the default
// actions of the signals it handles and of SIGUSR1 and none blocked (a test runner may ignore
// some), standard input from /dev/null and its standard output and error to console.txt. Killed
// at the end of the test if still running.
class program_process {
 public:
  program_process(const fs::path& dir, const char* platform, const std::string& exe = TAVENPW_EXE) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1}) sigaddset(&defaults, s);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<std::string> env = {std::string("QT_QPA_PLATFORM=") + platform};
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = exe, arg = "run.ctl";
    char* argv[] = {program.data(), arg.data(), nullptr};
    const int err = posix_spawn(&pid_, program.c_str(), &actions, &attr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
      ADD_FAILURE() << "cannot start " << exe << ": " << std::strerror(err);
      pid_ = -1;
    }
  }
  ~program_process() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  program_process(const program_process&) = delete;
  program_process& operator=(const program_process&) = delete;

  pid_t pid() const { return pid_; }
  bool running() const {
    if (pid_ <= 0) return false;
    return !test_support::child_has_ended(pid_);
  }

  // True when the thread that runs the projection waits for the other end of a FIFO it opens: the
  // open is tried without blocking, and between tries the thread waits in ppoll, as the kernel
  // names that wait.
  bool waits_in_fifo_open() const {
    return any_thread([](const std::string& wchan, const std::string& comm) {
      return comm == "taven-worker\n" && wchan.starts_with("poll_schedule_timeout");
    });
  }
  // True while the thread that runs the projection is there (it is named "taven-worker").
  bool worker_alive() const {
    return any_thread([](const std::string&, const std::string& comm) { return comm == "taven-worker\n"; });
  }

  // Waits at most `limit` for the program to end; the status a shell reports for it (128 + the
  // signal's number when a signal ended it), -1 when it did not end in time (it is killed then).
  int finish_within(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int raw = 0;
    while (::waitpid(pid_, &raw, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(5ms);
    }
    pid_ = -1;
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  }

 private:
  bool any_thread(const std::function<bool(const std::string& wchan, const std::string& comm)>& test) const {
    std::error_code ec;
    const fs::path tasks = "/proc/" + std::to_string(pid_) + "/task";
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
      if (test(read_file((task.path() / "wchan").string()), read_file((task.path() / "comm").string()))) return true;
    }
    return false;
  }

  pid_t pid_ = -1;
};

// Turns `condition` over (and the event loop) for at most a minute.
bool wait_for(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60000); }

std::string last_line(const std::string& text) {
  const std::vector<std::string> lines = split_lines(text);
  return lines.empty() ? std::string() : lines.back();
}

// The run directory with the trajectory file made a FIFO.
void prepare_blocked_run(const fs::path& dir) {
  test_support::prepare_projection(dir, control_with_trajectory);
  ASSERT_EQ(::mkfifo((dir / "run.prb").c_str(), 0600), 0) << std::strerror(errno);
}

// No file of `dir` is a temporary file of a writer.
void expect_no_temporary_file(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST(BlockedWindowProgram, OneSignalEndsItAtOnce) {
  const struct {
    int number;
    const char* name;
  } sent[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const auto& sig : sent) {
    SCOPED_TRACE(sig.name);
    test_support::temp_dir dir;
    prepare_blocked_run(dir.path());
    program_process tavenpw(dir.path(), "offscreen");
    ASSERT_GT(tavenpw.pid(), 0);
    ASSERT_TRUE(wait_for([&] { return tavenpw.waits_in_fifo_open() || !tavenpw.running(); }));
    ASSERT_TRUE(tavenpw.running()) << read_file(dir.file("console.txt"));
    ::kill(tavenpw.pid(), sig.number);
    EXPECT_EQ(tavenpw.finish_within(2s), 128 + sig.number) << "still running 2 s after one " << sig.name;
    EXPECT_EQ(last_line(read_file(dir.file("run.prj"))), std::string(" FATAL: The run was interrupted by ") + sig.name +
                                                             "; the files of this run are incomplete.");
    expect_no_temporary_file(dir.path());
  }
}

// SIGUSR1 is not one of the signals the programs handle: it ends tavenpw by its default action,
// as it ends tavenp, just after the start and while the run waits on its FIFO alike. (The window's
// program wakes its worker with a signal of its own, which must not take SIGUSR1's place.)
TEST(BlockedWindowProgram, SigUsr1EndsItAsItEndsTavenp) {
  for (const std::chrono::milliseconds after : {5ms, 2000ms}) {
    int ended_with[2] = {-1, -1};
    const std::string programs[2] = {TAVENP_EXE, TAVENPW_EXE};
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(programs[i] + " sent SIGUSR1 after " + std::to_string(after.count()) + " ms");
      test_support::temp_dir dir;
      prepare_blocked_run(dir.path());
      program_process program(dir.path(), "offscreen", programs[i]);
      ASSERT_GT(program.pid(), 0);
      std::this_thread::sleep_for(after);
      ::kill(program.pid(), SIGUSR1);
      ended_with[i] = program.finish_within(5s);
    }
    SCOPED_TRACE("SIGUSR1 after " + std::to_string(after.count()) + " ms");
    EXPECT_EQ(ended_with[0], 128 + SIGUSR1) << "tavenp";
    EXPECT_EQ(ended_with[1], ended_with[0]) << "tavenpw";
  }
}

// Once the run has ended the window stays open; a signal then closes it and ends the program.
TEST(BlockedWindowProgram, ASignalEndsItAfterItsRun) {
  test_support::temp_dir dir;
  test_support::prepare_projection(dir.path(), test_support::projection_control());
  program_process tavenpw(dir.path(), "offscreen");
  ASSERT_GT(tavenpw.pid(), 0);
  ASSERT_TRUE(wait_for([&] { return fs::exists(dir.path() / "run.prj") && !tavenpw.worker_alive(); }));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(tavenpw.running());
  ::kill(tavenpw.pid(), SIGTERM);
  EXPECT_EQ(tavenpw.finish_within(2s), 128 + SIGTERM);
  EXPECT_TRUE(read_file(dir.file("run.prj")).starts_with("Results from TAVENP"));
}

// Closed by the window manager (WM_DELETE_WINDOW) while the worker waits: the run stops with
// status 1 and says why at the end of its report.
TEST(BlockedWindowProgramUnderXvfb, ClosingTheWindowEndsIt) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  test_support::x_connection x;
  ASSERT_TRUE(x.ok());
  test_support::temp_dir dir;
  prepare_blocked_run(dir.path());
  program_process tavenpw(dir.path(), "xcb");
  ASSERT_GT(tavenpw.pid(), 0);
  xcb_window_t window = 0;
  ASSERT_TRUE(wait_for([&] { return (window = x.shown_window(tavenpw.pid(), "tavenpw")) != 0; }));
  ASSERT_TRUE(wait_for([&] { return tavenpw.waits_in_fifo_open() || !tavenpw.running(); }));
  ASSERT_TRUE(tavenpw.running()) << read_file(dir.file("console.txt"));
  x.ask_to_close(window);
  EXPECT_EQ(tavenpw.finish_within(5s), 1) << "still running 5 s after the window was closed";
  EXPECT_EQ(last_line(read_file(dir.file("run.prj"))),
            " FATAL: The window was closed before the run ended; the files of this run are incomplete.");
  expect_no_temporary_file(dir.path());
}

}  // namespace
}  // namespace taven
