#include "project/graphing_program.hpp"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace taven {

namespace {

// Starts `program` (looked up on PATH) with the one argument `argument`; the child's process id,
// or -1 when it could not be started.
pid_t start(const char* program, const std::string& argument) {
  std::string name = program;
  std::string arg = argument;
  char* argv[] = {name.data(), arg.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

}  // namespace

bool run_graphing_program(const std::string& report_path) {
  pid_t pid = start("vimmel", report_path);
  if (pid < 0) pid = start("vimmel.exe", report_path);
  if (pid < 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace taven
