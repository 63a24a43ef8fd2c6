#include "testing/system_call_stand_ins.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace taven::test_support {

std::atomic<int> flock_error{0};
std::atomic<int> link_error{0};
std::atomic<int> fsync_error{0};
std::atomic<int> rename_error{0};
std::atomic<int> rename_failures{1};
std::string rename_failing_end;
std::atomic<int> rename_flags_error{0};
std::string name_taken_once;
std::function<void()> before_next_link;
std::function<void()> before_next_fsync;

void restore_system_calls() {
  flock_error = 0;
  link_error = 0;
  fsync_error = 0;
  rename_error = 0;
  rename_failures = 1;
  rename_failing_end.clear();
  rename_flags_error = 0;
  name_taken_once.clear();
  before_next_link = nullptr;
  before_next_fsync = nullptr;
}

namespace {

// Runs `once` if it is set, after clearing it (a call it makes is not held up again).
void run_once(std::function<void()>& once) {
  if (!once) return;
  // Moving the callback out and clearing the slot before calling it means a link or fsync that the
  // callback makes finds nothing to run, so it cannot recurse.
  const std::function<void()> other_run = std::move(once);
  once = nullptr;
  other_run();
}

// Makes the file `name` when it holds name_taken_once, which is then cleared.
void take_name_once(const char* name) {
  if (name_taken_once.empty() || std::string_view(name).find(name_taken_once) == std::string_view::npos) return;
  // Cleared before the open, so only one call makes the file; with O_EXCL a file already at the
  // name is left as it is.
  name_taken_once.clear();
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return;
  static_cast<void>(::write(fd, "a leftover\n", 11));
  ::close(fd);
}

// -1 with errno `err` when it is set; else `system()`.
template <class Call>
int failing_or(const std::atomic<int>& err, Call system) {
  if (const int e = err.load(); e != 0) {
    errno = e;
    return -1;
  }
  return static_cast<int>(system());
}

}  // namespace

}  // namespace taven::test_support

using namespace taven::test_support;

extern "C" int flock(int fd, int operation) {
  return failing_or(flock_error, [&] { return ::syscall(SYS_flock, fd, operation); });
}

extern "C" int link(const char* existing, const char* name) {
  run_once(before_next_link);
  take_name_once(name);
  return failing_or(link_error, [&] { return ::syscall(SYS_linkat, AT_FDCWD, existing, AT_FDCWD, name, 0); });
}

extern "C" int fsync(int fd) {
  run_once(before_next_fsync);
  return failing_or(fsync_error, [&] { return ::syscall(SYS_fsync, fd); });
}

extern "C" int rename(const char* from, const char* to) {
  take_name_once(to);
  const std::string_view name(to);
  // Only a matching rename takes from the count: with rename_failures 1 the first match sees 1 and
  // fails, the next sees 0 and goes to the system.
  if (rename_error != 0 && !rename_failing_end.empty() && name.ends_with(rename_failing_end) &&
      rename_failures.fetch_sub(1) > 0) {
    errno = rename_error;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
  take_name_once(to);
  const auto system = [&] { return ::syscall(SYS_renameat2, from_folder, from, to_folder, to, flags); };
  // A renameat2 with flags 0 always reaches the system.
  return flags != 0 ? failing_or(rename_flags_error, system) : static_cast<int>(system());
}
