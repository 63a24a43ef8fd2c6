#include "common/interruptible_wait.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/signal_handlers.hpp"
#include "common/stop_course.hpp"

namespace taven {

void (*before_wait_hook)() = nullptr;

void interruptible_wait(int fd, int retry_ms, bool at_question, wait_condition ready) {
  const sigset_t handled = handled_signal_set();
  sigset_t unblocked;
  // From the check to the wait the signals stay blocked; ppoll unblocks them as it begins to wait,
  // so a signal sent in between is pending there and ends the wait at once.
  ::pthread_sigmask(SIG_BLOCK, &handled, &unblocked);
  struct mask_restore {
    const sigset_t& mask;
    ~mask_restore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{unblocked};
  pollfd input{fd, POLLIN, 0};
  const timespec retry{retry_ms / 1000, static_cast<long>(retry_ms % 1000) * 1000000L};
  for (;;) {
    if (stop_course().pending()) {
      ::pthread_sigmask(SIG_SETMASK, &unblocked, nullptr);
      deliver_stop(at_question);
    }
    if (ready()) return;
    if (before_wait_hook != nullptr) before_wait_hook();
    const int polled = fd >= 0 ? ::ppoll(&input, 1, nullptr, &unblocked) : ::ppoll(nullptr, 0, &retry, &unblocked);
    // Input (or its end, or an error the read will tell) ends a wait on a descriptor.
    if (fd >= 0 && (polled > 0 || (polled < 0 && errno != EINTR))) return;
  }
}

void wait_for_input() {
  interruptible_wait(STDIN_FILENO, 0, true, [] { return false; });
}

void wait_for_data(int fd) {
  interruptible_wait(fd, 0, false, [] { return false; });
}

int open_without_blocking(const char* path, int flags, mode_t mode) {
  // How long a writer waits between tries for the reader of a FIFO to come.
  constexpr int fifo_retry_ms = 50;
  int fd = -1;
  int err = 0;
  interruptible_wait(-1, fifo_retry_ms, false, [&] {
    fd = ::open(path, flags | O_NONBLOCK, mode);
    err = fd >= 0 ? 0 : errno;
    if (fd >= 0 || err == EINTR) return fd >= 0;
    // ENXIO of a FIFO: opened for writing, nobody reads it yet (of a socket or a device without
    // its unit, it is a failure).
    struct stat named {};
    return err != ENXIO || ::stat(path, &named) != 0 || !S_ISFIFO(named.st_mode);
  });
  if (fd < 0) {
    errno = err;
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

bool call_again_after(int err) {
  if (err != EINTR) return false;
  check_interrupt();
  errno = err;
  return !stop_course().asked();
}

}  // namespace taven
