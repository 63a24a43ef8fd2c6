// End-to-end tests of interrupted runs: a bootstrap and a projection stopped by SIGINT, SIGTERM or
// SIGHUP part-way through end by that signal (status 128 + its number in the shell), leave no
// temporary file, end their report (and the bootstrap's detail file) with whole lines and the
// line that says the run was interrupted, and leave no BIO file that could pass for this run's.
// A question waiting for its answer is interrupted too, before any file is touched. One sender's
// signal taken twice (as timeout(1) sends it) is one request; a second request ends the run at
// once. tavenpw stops its worker the same way and closes its window; one signal ends it also
// before its run begins, and a worker thread that cannot be made is a fatal stop, told on
// standard error.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_support.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace run_support;

std::string interruption_line(const std::string& signal_name) {
  return " FATAL: The run was interrupted by " + signal_name + "; the files of this run are incomplete.";
}

// The line of a run interrupted before it changed any file; `at_question` while it waited for an
// answer.
std::string unchanged_line(const std::string& signal_name, bool at_question = false) {
  return " FATAL: The run was interrupted by " + signal_name + (at_question ? " while it waited for an answer" : "") +
         "; no file was changed.";
}

// The status a shell reports for a child's end: its exit status, or 128 + the signal that ended it.
int shell_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

class InterruptedRun : public program_test {
 protected:
  InterruptedRun() : program_test((fs::temp_directory_path() / "interrupt_run_XXXXXX").string()) {}

  // Starts `exe` with `args` in the run directory, standard input from `input`, console to
  // dir_ + ".console", with the signals' default actions (a test runner may ignore some) and the
  // environment variables `extra_env` ("NAME=value") in place of the test's own.
  // With `output` (a descriptor, such as a pipe's writing end), standard output goes there and
  // only standard error to the console file.
  pid_t start(const std::string& exe, const std::vector<std::string>& args, const std::string& input = "/dev/null",
              const std::vector<std::string>& extra_env = {}, int output = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    const std::string console = dir_ + ".console";
    if (output >= 0) {
      posix_spawn_file_actions_adddup2(&actions, output, 1);
      posix_spawn_file_actions_addopen(&actions, 2, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<std::string> env = {"SOURCE_DATE_EPOCH=0"};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    // A variable given here takes the place of the test's own.
    const auto given = [&](const char* e) {
      for (const std::string& set : env)
        if (std::strncmp(e, set.c_str(), set.find('=') + 1) == 0) return true;
      return false;
    };
    for (char** e = environ; *e != nullptr; ++e)
      if (!given(*e)) env.emplace_back(*e);
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {exe};
    words.insert(words.end(), args.begin(), args.end());
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, exe.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    EXPECT_EQ(err, 0) << std::strerror(err);
    return err == 0 ? pid : -1;
  }

  // Waits (at most two minutes) until `ready` holds or the program has ended; true when it holds.
  static bool wait_until(pid_t pid, const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready()) return true;
      if (taven::test_support::child_has_ended(pid)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Waits for the program's end (killing it after `limit`); its shell status.
  static int finish(pid_t pid, std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int raw = 0;
    while (waitpid(pid, &raw, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
        ADD_FAILURE() << "the program did not end within " << limit.count() << " ms of its signal";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return shell_status(raw);
  }

  // Runs `exe` on run.ctl with its trajectory file run.prb made a pipe, which is read only after
  // `signal_number` was sent: the run is then certainly part-way through writing its outputs.
  // The open blocks until this reader comes; the writes then fill the pipe and wait. Returns the
  // run's shell status.
  int interrupt_while_writing(const std::string& exe, int signal_number, const std::vector<std::string>& env = {}) {
    const std::string prb = dir_ + "/run.prb";
    if (mkfifo(prb.c_str(), 0600) != 0) {
      ADD_FAILURE() << "mkfifo " << prb << ": " << std::strerror(errno);
      return -1;
    }
    const pid_t pid = start(exe, {"run.ctl"}, "/dev/null", env);
    if (pid <= 0) return -1;
    const int fifo = open(prb.c_str(), O_RDONLY);
    char buffer[65536];
    EXPECT_GT(read(fifo, buffer, sizeof buffer), 0);
    kill(pid, signal_number);
    while (read(fifo, buffer, sizeof buffer) > 0) {
    }
    close(fifo);
    return finish(pid);
  }

  // taven on `input` with its standard output a pipe, whose reading end the test holds.
  struct console_pipe {
    pid_t pid = -1;
    int reader = -1;
  };
  console_pipe start_into_pipe(const std::string& input) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return {};
    }
    const pid_t pid = start(TAVEN_EXE, {input}, "/dev/null", {}, ends[1]);
    close(ends[1]);
    return {pid, ends[0]};
  }

  std::size_t line_count(const std::string& name) const {
    return split_lines(read_file(dir_ + "/" + name)).size();
  }

  // No file of the run directory is a temporary file of a writer.
  void expect_no_temporary_file() const {
    for (const std::string& name : files_in_run_directory())
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  }
};

std::string last_line(const std::string& text) {
  const std::vector<std::string> lines = split_lines(text);
  return lines.empty() ? std::string() : lines.back();
}

struct signal_case {
  int number;
  const char* name;
};
const signal_case signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

const std::string shipped_bootstrap = std::string(TAVEN_SOURCE_DIR) + "/examples/namibian-hake-bootstrap.inp";

// The detail file of a bootstrap stopped part-way: a header, whole rows numbered 1, 2, 3, ... (the
// trial number, then loss, MSY, Bmsy, B/Bmsy, F/Fmsy, B1/K, K and q), and last the stop's line
// after a "#".
void expect_whole_detail_rows(const std::string& text, const std::string& stop_line) {
  const std::vector<std::string> det = split_lines(text);
  ASSERT_GE(det.size(), 3u);
  EXPECT_EQ(det.back(), "#" + stop_line);
  for (std::size_t row = 1; row + 1 < det.size(); ++row) {
    const std::vector<std::string> f = fields_of(det[row]);
    ASSERT_EQ(f.size(), 9u) << det[row];
    EXPECT_EQ(f[0], std::to_string(row));
  }
}

// The shipped 1000-trial bootstrap, interrupted while its trials run, beside the files of an
// earlier run of the same input.
TEST_F(InterruptedRun, BootstrapStopsWithWholeFilesAndNoBioFile) {
  for (const signal_case& sig : signals) {
    SCOPED_TRACE(sig.name);
    // Line 4 switches the R data file on, so that the earlier one is a file this run writes.
    write("hake.inp", edited_file(shipped_bootstrap, {{4, "101"}}));
    write("hake.bio", "an earlier run's BIO file\n");
    write("hake.det", "an earlier run's detail file\n");
    write("hake.rdatb", "an earlier run's R data file\n");
    const pid_t pid = start(TAVEN_EXE, {"hake.inp"});
    ASSERT_GT(pid, 0);
    // Header and trial 1, then at least ten resampled trials.
    const bool running = wait_until(pid, [&] { return fs::exists(dir_ + "/hake.det") && line_count("hake.det") > 12; });
    kill(pid, sig.number);
    const int status = finish(pid);
    ASSERT_TRUE(running) << read_file(dir_ + ".console");
    EXPECT_EQ(status, 128 + sig.number);

    const std::string line = interruption_line(sig.name);
    EXPECT_EQ(last_line(read_file(dir_ + ".console")), line);
    const std::string report = read_file(dir_ + "/hake.bot");
    EXPECT_EQ(report.back(), '\n');
    EXPECT_EQ(last_line(report), line);
    expect_whole_detail_rows(read_file(dir_ + "/hake.det"), line);
    EXPECT_FALSE(fs::exists(dir_ + "/hake.bio"));
    EXPECT_FALSE(fs::exists(dir_ + "/hake.rdatb"));
    expect_no_temporary_file();
    fs::remove_all(dir_);
    fs::create_directory(dir_);
  }
}

// Whether `signal_number` waits to be taken by the process `pid`: /proc/<pid>/status gives the
// signals pending for the whole process (ShdPnd) and for its main thread (SigPnd) as hexadecimal
// masks.
bool signal_pending(pid_t pid, int signal_number) {
  const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
  for (const std::string field : {"\nSigPnd:", "\nShdPnd:"}) {
    const std::size_t at = status.find(field);
    if (at != std::string::npos && (std::stoull(status.substr(at + field.size()), nullptr, 16) >> (signal_number - 1) & 1))
      return true;
  }
  return false;
}

// The shipped bootstrap sent SIGTERM twice by one process while its trials run, the second as soon
// as the first was taken, as timeout(1) sends its signal to the program and then to the program's
// process group: one request. The run stops in order each time: status 143, and the stop line ends
// the console, the report and the detail file.
TEST_F(InterruptedRun, BootstrapSentOneSignalTwiceByOneSender) {
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    write("hake.inp", read_file(shipped_bootstrap));
    const pid_t pid = start(TAVEN_EXE, {"hake.inp"});
    ASSERT_GT(pid, 0);
    const bool running = wait_until(pid, [&] { return fs::exists(dir_ + "/hake.det") && line_count("hake.det") > 12; });
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (signal_pending(pid, SIGTERM) && std::chrono::steady_clock::now() < deadline) {
    }
    kill(pid, SIGTERM);
    const int status = finish(pid);
    ASSERT_TRUE(running) << read_file(dir_ + ".console");
    EXPECT_EQ(status, 143);
    const std::string line = interruption_line("SIGTERM");
    EXPECT_EQ(last_line(read_file(dir_ + ".console")), line);
    EXPECT_EQ(last_line(read_file(dir_ + "/hake.bot")), line);
    expect_whole_detail_rows(read_file(dir_ + "/hake.det"), line);
    expect_no_temporary_file();
    fs::remove_all(dir_);
    fs::create_directory(dir_);
  }
}

// A second request still ends the program at once: the bootstrap, held (SIGSTOP) while its trials
// run, is sent SIGINT and then SIGTERM, and let go. It takes both before its run can reach a
// check, so the second ends it by that signal with no stop line written, and no temporary file
// and no BIO file left.
TEST_F(InterruptedRun, BootstrapSentASecondRequestEndsAtOnce) {
  write("hake.inp", read_file(shipped_bootstrap));
  const pid_t pid = start(TAVEN_EXE, {"hake.inp"});
  ASSERT_GT(pid, 0);
  const bool running = wait_until(pid, [&] { return fs::exists(dir_ + "/hake.det") && line_count("hake.det") > 12; });
  kill(pid, SIGSTOP);
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  const bool held = wait_until(pid, [&] {
    const std::string text = read_file(stat);
    const std::size_t end_of_name = text.rfind(')');
    return end_of_name != std::string::npos && text.compare(end_of_name, 4, ") T ") == 0;
  });
  kill(pid, SIGINT);
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  const int status = finish(pid);
  ASSERT_TRUE(running && held) << read_file(dir_ + ".console");
  EXPECT_TRUE(status == 130 || status == 143) << status;
  for (const char* name : {".console", "/hake.bot", "/hake.det"})
    EXPECT_EQ(read_file(dir_ + name).find("interrupted"), std::string::npos) << name;
  EXPECT_FALSE(fs::exists(dir_ + "/hake.bio"));
  expect_no_temporary_file();
}

// Bytes waiting in a pipe (its reader has not taken them).
int bytes_in_pipe(int fd) {
  int waiting = 0;
  return ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : -1;
}

// The shipped bootstrap at verbosity 3 whose standard output is a pipe that nobody reads: once the
// pipe is full the run waits in a write to it. One SIGINT stops it there at once, in order.
TEST_F(InterruptedRun, BootstrapWaitingOnAFullConsolePipe) {
  write("hake.inp", edited_file(shipped_bootstrap, {{4, "3"}}));
  const console_pipe console = start_into_pipe("hake.inp");
  ASSERT_GT(console.pid, 0);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const int waiting = bytes_in_pipe(console.reader);
  const pid_t pid = console.pid;
  kill(pid, SIGINT);
  const auto signalled = std::chrono::steady_clock::now();
  const int status = finish(pid, std::chrono::seconds(2));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  close(console.reader);
  EXPECT_GE(waiting, 60000) << "the console pipe was not full: the run did not wait on it";
  EXPECT_EQ(status, 130) << took.count() << " ms";
  const std::string line = interruption_line("SIGINT");
  EXPECT_EQ(last_line(read_file(dir_ + "/hake.bot")), line);
  expect_whole_detail_rows(read_file(dir_ + "/hake.det"), line);
  EXPECT_FALSE(fs::exists(dir_ + "/hake.bio"));
  expect_no_temporary_file();
}

// The shipped bootstrap writing its console into a pipe whose reader comes after 2 s, takes 100
// bytes and leaves, while the trials run: a lost console. The run stops with status 1, says why on
// standard error (after the text standard output did not take) and at the end of the report and
// the detail file, and leaves no temporary file and no BIO file.
TEST_F(InterruptedRun, BootstrapWhoseConsoleReaderHasGone) {
  write("hake.inp", read_file(shipped_bootstrap));
  const console_pipe console = start_into_pipe("hake.inp");
  ASSERT_GT(console.pid, 0);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  char first[100];
  std::size_t got = 0;
  while (got < sizeof first) {
    const ssize_t n = read(console.reader, first + got, sizeof first - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(console.reader);
  EXPECT_EQ(got, sizeof first);
  EXPECT_EQ(finish(console.pid), 1);
  const std::string line = " FATAL: Cannot write to standard output: Broken pipe";
  EXPECT_EQ(last_line(read_file(dir_ + ".console")), line);
  const std::string report = read_file(dir_ + "/hake.bot");
  EXPECT_TRUE(report.ends_with("\n\n" + line + "\n")) << report.substr(report.size() > 300 ? report.size() - 300 : 0);
  expect_whole_detail_rows(read_file(dir_ + "/hake.det"), line);
  EXPECT_FALSE(fs::exists(dir_ + "/hake.bio"));
  expect_no_temporary_file();
}

// A report that is a FIFO nobody opens: the open waits for a reader; one signal ends the wait and
// the run, with no other file begun, and the run says that it changed no file.
TEST_F(InterruptedRun, ReportOpenWaitingForAReader) {
  write("hake.inp", read_file(shipped_bootstrap));
  ASSERT_EQ(mkfifo((dir_ + "/hake.bot").c_str(), 0600), 0);
  const pid_t pid = start(TAVEN_EXE, {"hake.inp"});
  ASSERT_GT(pid, 0);
  const bool asked = wait_until(pid, [&] { return read_file(dir_ + ".console").find("Overwrite") != std::string::npos; });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  EXPECT_EQ(finish(pid, std::chrono::seconds(10)), 143);
  ASSERT_TRUE(asked) << read_file(dir_ + ".console");
  EXPECT_EQ(last_line(read_file(dir_ + ".console")), unchanged_line("SIGTERM"));
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"hake.bot", "hake.inp"}));
}

// The shipped bootstrap's input file is a FIFO whose writer sends a third of it and then stalls.
// One SIGTERM stops the read at once: no report is created, and the run says it changed no file.
TEST_F(InterruptedRun, InputFromAWriterThatStalls) {
  const std::string input = read_file(shipped_bootstrap);
  ASSERT_EQ(mkfifo((dir_ + "/hake.inp").c_str(), 0600), 0);
  // Opened for reading and writing, so that this open does not wait for the run's.
  const int writer = open((dir_ + "/hake.inp").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::size_t third = input.size() / 3;
  ASSERT_EQ(::write(writer, input.data(), third), static_cast<ssize_t>(third));
  const pid_t pid = start(TAVEN_EXE, {"hake.inp"});
  ASSERT_GT(pid, 0);
  // The run has taken what was sent and waits for more.
  const bool taken = wait_until(pid, [&] { return bytes_in_pipe(writer) == 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  const int status = finish(pid, std::chrono::seconds(1));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  close(writer);
  ASSERT_TRUE(taken) << read_file(dir_ + ".console");
  EXPECT_EQ(status, 143) << took.count() << " ms";
  EXPECT_EQ(last_line(read_file(dir_ + ".console")), unchanged_line("SIGTERM"));
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"hake.inp"}));
}

// The summary line of a fit run whose summary file another program holds locked (as `flock
// taven.sum sleep 30` does), and of one whose summary file is a FIFO that nobody reads: the run
// waits for the lock or for the FIFO's reader, and one SIGTERM ends the wait and the run, with
// nothing appended. The run's other files are complete and in place, and the line that ends the
// console and the report says so.
TEST_F(InterruptedRun, SummaryLineWaitingForItsFile) {
  const std::string shipped_fit = std::string(TAVEN_SOURCE_DIR) + "/examples/namibian-hake.inp";
  const std::string sum = dir_ + "/taven.sum";
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a locked file");
    // Line 4: the summary line (and the table file), verbosity 1, no overwrite question.
    write("hake.inp", edited_file(shipped_fit, {{4, "-11"}}));
    const std::string earlier = "an earlier run's line\n";
    int held = -1;
    if (fifo) {
      ASSERT_EQ(mkfifo(sum.c_str(), 0600), 0);
    } else {
      write("taven.sum", earlier);
      held = open(sum.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(flock(held, LOCK_EX), 0);
    }
    const pid_t pid = start(TAVEN_EXE, {"hake.inp"});
    ASSERT_GT(pid, 0);
    // The summary line is the run's last step: its report is whole, its table file in place. The
    // run tries the lock (or the FIFO's open) without blocking and waits in ppoll between tries,
    // as the kernel names that wait.
    const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
    const bool waiting = wait_until(pid, [&] {
      return fs::exists(dir_ + "/hake.prn") && read_file(wchan).starts_with("poll_schedule_timeout");
    });
    kill(pid, SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    const int status = finish(pid, std::chrono::seconds(1));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    if (held >= 0) close(held);
    ASSERT_TRUE(waiting) << read_file(dir_ + ".console");
    EXPECT_EQ(status, 143) << took.count() << " ms";
    const std::string stopped_before_summary =
        " FATAL: The run was interrupted by SIGTERM before its summary line was written; its other files are complete.";
    EXPECT_EQ(last_line(read_file(dir_ + ".console")), stopped_before_summary);
    EXPECT_EQ(last_line(read_file(dir_ + "/hake.fit")), stopped_before_summary);
    EXPECT_TRUE(fs::exists(dir_ + "/hake.prn"));
    if (fifo) {
      EXPECT_TRUE(fs::is_fifo(sum));
    } else {
      EXPECT_EQ(read_file(sum), earlier);
    }
    EXPECT_TRUE(read_file(dir_ + "/hake.fit").ends_with("\n"));
    expect_no_temporary_file();
    fs::remove_all(dir_);
    fs::create_directory(dir_);
  }
}

// The shipped bootstrap under a file-size limit of 20 KiB (`ulimit -f 20`): the file that reaches
// the limit first cannot be written, as on a full disk. The run stops with status 1 and a message
// that names the file and the reason, and leaves no temporary file.
TEST_F(InterruptedRun, FileSizeLimitIsAFailedWrite) {
  write("hake.inp", read_file(shipped_bootstrap));
  const std::string console = dir_ + ".console";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit limit{20 * 1024, 20 * 1024};
    // SIGXFSZ at its default, as a shell starts a program: the limit would kill it.
    signal(SIGXFSZ, SIG_DFL);
    const int out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || chdir(dir_.c_str()) != 0 ||
        setenv("SOURCE_DATE_EPOCH", "0", 1) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(120);
    execl(TAVEN_EXE, TAVEN_EXE, "hake.inp", static_cast<char*>(nullptr));
    _exit(121);
  }
  const int status = finish(pid);
  EXPECT_EQ(status, 1) << read_file(console);
  const std::vector<std::string> lines = split_lines(read_file(console));
  bool told = false;
  for (const std::string& line : lines)
    if (line.starts_with(" FATAL: Cannot write file " + dir_ + "/hake.") && line.ends_with(": File too large")) told = true;
  EXPECT_TRUE(told) << read_file(console);
  expect_no_temporary_file();
  EXPECT_FALSE(fs::exists(dir_ + "/hake.bio"));
}

// A generalized BIO file of 1000 trials made from the five of the fixture, projected 200 years
// with a varying MSY: enough work to be interrupted in.
std::string thousand_trial_bio() {
  const std::vector<std::string> lines =
      split_lines(read_file(std::string(TAVEN_TEST_DATA) + "/tavenp/generalized.bio"));
  std::string text = lines[0] + "\n1000  G\n" + lines[2] + "\n" + lines[3] + "\n";
  for (int t = 0; t < 1000; ++t) text += lines[4 + 2 * (t % 5)] + "\n" + lines[5 + 2 * (t % 5)] + "\n";
  return text;
}

const std::string long_projection = "TAVENP-V4\n'Interrupted'\nbig.bio\n0.3\nBC 1\n0\n0 1 1\n2024\nx200 0.8 FMSY\n%\n";

// Interrupted while it projects: no report is begun, an earlier one stays, nothing else appears,
// and the run says that it changed no file.
TEST_F(InterruptedRun, ProjectionStopsBeforeItsReport) {
  write("big.bio", thousand_trial_bio());
  write("run.ctl", long_projection);
  write("run.prj", "an earlier report\n");
  const pid_t pid = start(TAVENP_EXE, {"run.ctl"});
  ASSERT_GT(pid, 0);
  const bool working = wait_until(pid, [&] { return read_file(dir_ + ".console").find("Working") != std::string::npos; });
  kill(pid, SIGINT);
  const int status = finish(pid);
  ASSERT_TRUE(working) << read_file(dir_ + ".console");
  EXPECT_EQ(status, 130);
  EXPECT_EQ(last_line(read_file(dir_ + ".console")), unchanged_line("SIGINT"));
  EXPECT_EQ(read_file(dir_ + "/run.prj"), "an earlier report\n");
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"big.bio", "run.ctl", "run.prj"}));
}

// Interrupted while it writes its files: the report ends with the interruption line; the R data
// file, written after the trajectory file, never appears.
TEST_F(InterruptedRun, ProjectionStopsWhileWritingItsFiles) {
  write("big.bio", thousand_trial_bio());
  write("run.ctl", long_projection);
  EXPECT_EQ(interrupt_while_writing(TAVENP_EXE, SIGINT), 130);
  const std::string report = read_file(dir_ + "/run.prj");
  EXPECT_TRUE(report.starts_with("Results from TAVENP.EXE")) << report.substr(0, 200);
  EXPECT_EQ(last_line(report), interruption_line("SIGINT"));
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"big.bio", "run.ctl", "run.prj", "run.prb"}));
}

// A projection whose report is a FIFO read only at its start: the run waits in a write to the full
// pipe, and one signal stops it there. The trajectory and R data files of an earlier run of the
// control file are gone: the run removed them when it began its report.
TEST_F(InterruptedRun, ProjectionWaitingOnItsReport) {
  write("big.bio", thousand_trial_bio());
  write("run.ctl", long_projection);
  write("run.prb", "an earlier trajectory file\n");
  write("run.rdat", "an earlier R data file\n");
  ASSERT_EQ(mkfifo((dir_ + "/run.prj").c_str(), 0600), 0);
  const pid_t pid = start(TAVENP_EXE, {"run.ctl"});
  ASSERT_GT(pid, 0);
  // Opened without waiting for the writer, so that a run that never opens its report cannot keep
  // the test waiting.
  const int report = open((dir_ + "/run.prj").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(report, 0);
  const bool writing = wait_until(pid, [&] { return bytes_in_pipe(report) > 0; });
  char head[100];
  EXPECT_GT(read(report, head, sizeof head), 0);
  const bool full = wait_until(pid, [&] { return bytes_in_pipe(report) >= 60000; });
  kill(pid, SIGINT);
  const int status = finish(pid, std::chrono::seconds(10));
  close(report);
  ASSERT_TRUE(writing && full) << read_file(dir_ + ".console");
  EXPECT_EQ(status, 130);
  EXPECT_EQ(last_line(read_file(dir_ + ".console")), interruption_line("SIGINT"));
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"big.bio", "run.ctl", "run.prj"}));
}

// A signal while the overwrite question waits on a terminal-like input (a pipe nobody writes to)
// stops the run there: the earlier report stays as it was, and the run says so.
TEST_F(InterruptedRun, QuestionWaitingForItsAnswer) {
  write("big.bio", thousand_trial_bio());
  write("run.ctl", long_projection);
  write("run.prj", "an earlier report\n");
  ASSERT_EQ(mkfifo((dir_ + "/answers").c_str(), 0600), 0);
  // Held open for writing, so the program's input neither ends nor brings an answer.
  const int answers = open((dir_ + "/answers").c_str(), O_RDWR);
  ASSERT_GE(answers, 0);
  const pid_t pid = start(TAVENP_EXE, {"run.ctl"}, dir_ + "/answers");
  ASSERT_GT(pid, 0);
  const bool asking = wait_until(pid, [&] { return read_file(dir_ + ".console").find("Overwrite?") != std::string::npos; });
  kill(pid, SIGTERM);
  const int status = finish(pid);
  close(answers);
  ASSERT_TRUE(asking) << read_file(dir_ + ".console");
  EXPECT_EQ(status, 143);
  EXPECT_EQ(last_line(read_file(dir_ + ".console")), unchanged_line("SIGTERM", true));
  EXPECT_EQ(read_file(dir_ + "/run.prj"), "an earlier report\n");
}

#ifdef TAVENPW_EXE
// A BIO file whose every Fmsy is near 0: the F/Fmsy plot cannot be drawn, and the run asks for
// Enter with its report still open.
std::string tiny_fmsy_bio() {
  const std::vector<std::string> lines = split_lines(read_file(std::string(TAVEN_TEST_DATA) + "/tavenp/logistic.bio"));
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string line = lines[k];
    if (k >= 5 && (k - 5) % 2 == 0) line.replace(2, 14, "1.00000000-300");
    text += line + "\n";
  }
  return text;
}

// tavenpw, its window shown without a display: a signal while a question waits for a typed line
// (the Enter after a failed plot, asked with the report open) and one while the run writes its
// files stop the run as in tavenp: the report ends with the interruption line, and the program
// then ends by the signal, its window closed. Without the handler the report would end without
// that line.
TEST_F(InterruptedRun, WindowProgramStopsItsWorker) {
  const std::vector<std::string> offscreen = {"QT_QPA_PLATFORM=offscreen"};
  write("tiny.bio", tiny_fmsy_bio());
  write("pause.ctl", "TAVENP-V4\n'A plot that cannot be drawn'\ntiny.bio\n0\nBC 0\n0\n0 1 1\n1\n%\n");
  const pid_t pid = start(TAVENPW_EXE, {"pause.ctl"}, "/dev/null", offscreen);
  ASSERT_GT(pid, 0);
  // Whether the signal finds the question or the writing before it, the report ends the same way.
  const bool begun = wait_until(pid, [&] { return fs::exists(dir_ + "/pause.prj"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid, SIGTERM);
  EXPECT_EQ(finish(pid), 143);
  ASSERT_TRUE(begun);
  const std::string paused = read_file(dir_ + "/pause.prj");
  EXPECT_NE(paused.find("Page 6\n"), std::string::npos);
  EXPECT_EQ(last_line(paused), interruption_line("SIGTERM"));
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"tiny.bio", "pause.ctl", "pause.prj"}));

  write("big.bio", thousand_trial_bio());
  write("run.ctl", long_projection);
  EXPECT_EQ(interrupt_while_writing(TAVENPW_EXE, SIGINT, offscreen), 130);
  EXPECT_EQ(last_line(read_file(dir_ + "/run.prj")), interruption_line("SIGINT"));
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"tiny.bio", "pause.ctl", "pause.prj", "big.bio", "run.ctl",
                                                             "run.prj", "run.prb"}));
}

// The environment of tavenpw without a display, with the stand-ins of the C library loaded
// (testing/preloaded_stand_ins.cpp) and set by `settings`.
std::vector<std::string> window_with_stand_ins(const std::string& settings) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + TAVEN_STAND_INS,
          // The sanitizer's runtime is no longer the first library loaded.
          "ASAN_OPTIONS=" + (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : std::string()) +
              "verify_asan_link_order=0",
          settings};
}

// Whether the process `pid` has a thread named `name`.
bool has_thread(pid_t pid, const std::string& name) {
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
    if (read_file((task.path() / "comm").string()) == name + "\n") return true;
  return false;
}

// tavenpw whose worker thread cannot be made (pthread_create refuses its 32 MiB stack, as when
// memory is short): it says so on standard error and ends by itself with status 1, before any
// window could wait for an answer that nobody gives, and changes no file.
TEST_F(InterruptedRun, WindowProgramWhoseThreadCannotStart) {
  write("big.bio", thousand_trial_bio());
  write("run.ctl", long_projection);
  // Standard output apart: the console file gets standard error only.
  const int discarded = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(discarded, 0);
  const pid_t pid = start(TAVENPW_EXE, {"run.ctl"}, "/dev/null",
                          window_with_stand_ins("TAVEN_STAND_IN_THREAD_FAIL=33554432"), discarded);
  close(discarded);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(finish(pid, std::chrono::seconds(20)), 1);
  EXPECT_EQ(read_file(dir_ + ".console"), " FATAL: Cannot start the run's thread: Resource temporarily unavailable\n");
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"big.bio", "run.ctl"}));
}

// A signal while the window's toolkit starts, before the worker has its task: the start is held
// for ever (the load of the toolkit's platform plugin never returns), as it may wait when memory
// is short, in a thread that takes no stop signal. The worker, made before the toolkit, takes the
// signal and ends the program at once by it; no file was changed.
TEST_F(InterruptedRun, WindowProgramStoppedBeforeItsRunBegins) {
  write("big.bio", thousand_trial_bio());
  write("run.ctl", long_projection);
  for (const signal_case& sig : signals) {
    SCOPED_TRACE(sig.name);
    const pid_t pid =
        start(TAVENPW_EXE, {"run.ctl"}, "/dev/null", window_with_stand_ins("TAVEN_STAND_IN_HOLD_DLOPEN=/libqoffscreen.so"));
    ASSERT_GT(pid, 0);
    const bool held = wait_until(pid, [&] { return has_thread(pid, "taven-held"); });
    kill(pid, sig.number);
    const auto signalled = std::chrono::steady_clock::now();
    const int status = finish(pid, std::chrono::seconds(1));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    ASSERT_TRUE(held) << read_file(dir_ + ".console");
    EXPECT_EQ(status, 128 + sig.number) << took.count() << " ms";
    EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"big.bio", "run.ctl"}));
  }
}
#endif

}  // namespace
