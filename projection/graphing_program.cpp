#include "projection/graphing_program.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace taven {

namespace {

// The signals whose actions the programs change for themselves.
constexpr int changed_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

// Those of changed_signals that were ignored at start (note_start_signal_settings).
sigset_t ignored_at_start;
bool start_noted = false;

// Starts `program` (looked up on PATH) with the one argument `argument`; the child's process id,
// or -1 when it could not be started.
pid_t start(const char* program, const std::string& argument, const posix_spawnattr_t& attr) {
  std::string name = program;
  std::string arg = argument;
  char* argv[] = {name.data(), arg.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, program, nullptr, &attr, argv, environ) != 0) return -1;
  return pid;
}

}  // namespace

void note_start_signal_settings() {
  sigemptyset(&ignored_at_start);
  for (int signal_number : changed_signals) {
    struct sigaction old {};
    if (::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      sigaddset(&ignored_at_start, signal_number);
  }
  start_noted = true;
}

bool run_graphing_program(const std::string& report_path) {
  // A handled signal's action is reset by the start itself; an ignored one is inherited, so
  // each one the program did not find ignored is set back to its default. The mask is that of
  // the calling thread, so it is emptied.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigemptyset(&none);
  for (int signal_number : changed_signals) {
    if (!start_noted || sigismember(&ignored_at_start, signal_number) != 1) sigaddset(&defaults, signal_number);
  }
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return false;
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = start("vimmel", report_path, attr);
  if (pid < 0) pid = start("vimmel.exe", report_path, attr);
  posix_spawnattr_destroy(&attr);
  if (pid < 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace taven
