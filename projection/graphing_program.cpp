#include "projection/graphing_program.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

#include "common/signal_handlers.hpp"

extern char** environ;

namespace taven {

namespace {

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

bool run_graphing_program(const std::string& report_path) {
  // A handled signal's action is reset by the start itself, but one the program ignores is
  // inherited: each one the program changed goes back to its default, and one ignored at start
  // (nohup) stays ignored. The mask is that of the calling thread, so it is emptied.
  const sigset_t defaults = signals_changed_at_start();
  sigset_t none;
  sigemptyset(&none);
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
