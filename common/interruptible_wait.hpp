// Waiting without ever waiting past a stop. Every wait of the programs that can block for long is
// one interruptible wait: for input on a descriptor (an answer, a block of a file whose writer has
// stalled), for a lock that another process holds (the summary file's), for the other side of a
// FIFO that a run opens. A signal that comes at any moment, just before the wait begins included,
// ends it at once and stops the run there.
#pragma once

#include <sys/types.h>

#include <type_traits>

namespace taven {

// The wait of the programs that can block for long: for input on a descriptor (an answer, a
// block of a file whose writer has stalled), for a lock that another process holds, for the other
// side of a FIFO. `ready` is tried first and again after every wait; the wait is over when it
// returns true. Between tries the thread waits in ppoll: until `fd` has something to read (or its
// end) when fd >= 0, which also ends the wait; else for `retry_ms` milliseconds before the next
// try. The handled signals stay blocked from the check for a stop to ppoll, which unblocks them as
// it begins to wait, so a signal that comes at any moment, just before the wait included, ends it
// at once: the run stops as check_interrupt stops it (`at_question`: the stop's message says that
// the run waited for an answer). A stop asked for by other means (a lost console, a closed window)
// is seen at the next try; tavenpw's wake signal ends the ppoll for it.
// `ready` refers to a callable of the caller's (a lambda), which must outlive the call; nothing is
// allocated, so that a wait can come where memory must not be asked for.
class wait_condition {
 public:
  template <class Callable>
  wait_condition(Callable&& ready)  // NOLINT: converts from any callable, as a function reference
      : object_(const_cast<void*>(static_cast<const void*>(&ready))), call_([](void* object) {
          return static_cast<bool>((*static_cast<std::remove_reference_t<Callable>*>(object))());
        }) {}
  bool operator()() const { return call_(object_); }

 private:
  void* object_;
  bool (*call_)(void*);
};
void interruptible_wait(int fd, int retry_ms, bool at_question, wait_condition ready);

// Waits until standard input has something to read (or its end), as interruptible_wait does; the
// stop's message says that the run waited for an answer.
void wait_for_input();

// The same wait on the descriptor `fd` of a file being read (a FIFO whose writer has stalled): one
// signal stops the run. Returns at once for a plain file.
void wait_for_data(int fd);

// Opens `path` with open(2) `flags` (and `mode` for a file it creates) without blocking on a FIFO:
// a FIFO opened for writing whose reader has not come yet is waited for in interruptible_wait
// (one signal stops the run there); one opened for reading is opened at once, and the reads wait
// for its writer (wait_for_data). The descriptor is returned in blocking mode; -1 with errno set
// when the open fails.
int open_without_blocking(const char* path, int flags, mode_t mode = 0666);

// After a system call failed with `err`: when a signal ended the call (EINTR) and asked the run
// to stop, stops it (check_interrupt). True when the call should be made again (EINTR from a
// signal that asked for nothing); false for any other failure, and while a stop is asked for,
// which must not wait again (the caller then reports the failure).
bool call_again_after(int err);

// Called by interruptible_wait between its last check and each wait (tests use it to send a signal
// at that moment); nullptr normally.
extern void (*before_wait_hook)();

}  // namespace taven
