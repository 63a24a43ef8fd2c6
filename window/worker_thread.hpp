// The thread that runs the computation of the windowed program, with a stack of a chosen size
// (32 MiB unless told otherwise). std::thread cannot set the size of its stack, so the thread is
// made with POSIX thread attributes.
//
// The thread can be made before its task is known: the windowed program makes it first, before
// the window's toolkit starts, so that a thread that cannot be made is told before anything else
// and a stop signal is answered while the toolkit starts. Such a thread waits for its task (hand),
// and a signal that asks the program to stop while it waits ends the program at once by that
// signal: nothing was changed yet. A thread that is never handed a task ends when it is destroyed.
//
// After its task the thread stands by until it is joined, named "taven-standby", still taking the
// stop signals: the window's thread, which ends the program in order when a signal has come (it
// closes the window), may be held in the toolkit (which, short of memory, can wait for ever for a
// thread it could not make). A signal that the window's thread has not acted on within
// standby_grace ends the program by that signal from here; the run's files are closed by then.
//
// Signals: the program blocks SIGINT, SIGTERM and SIGHUP on its other threads (block_stop_signals,
// called once the worker is made and before the window's toolkit starts any thread), and the
// worker unblocks them, so that a signal that asks the run to stop is taken by the worker and ends
// a system call that it waits in (an open or write on a FIFO that nobody reads), as it does in the
// console programs. From the program's start to its end the worker is the thread that takes them.
//
// When the run must stop without a signal (its window was closed), the window's thread wakes the
// worker from such a call (wake) with a real-time signal of the program's own, the wake signal,
// which nobody sends by habit: the signals a user sends, SIGUSR1 and SIGUSR2 among them, keep for
// tavenpw the actions they have for tavenp.
#pragma once

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace taven {

inline constexpr std::size_t worker_stack_size = std::size_t{32} * 1024 * 1024;

// How long a worker standing by after its task leaves the window's thread to end the program in
// order once a stop signal has come.
inline constexpr std::chrono::milliseconds standby_grace{500};

// Blocks, or unblocks, SIGINT, SIGTERM and SIGHUP on the calling thread.
void block_stop_signals();
void unblock_stop_signals();

// The wake signal: SIGRTMIN + 4. (glibc keeps the first two real-time signals for its threads;
// SIGRTMIN counts from after them, and a library that wants a signal of its own takes the first.)
int wake_signal();

// Installs the handler of the wake signal, which does nothing and is installed without
// SA_RESTART, and notes the change (note_signal_changed, common/signal_handlers.hpp), so that the
// graphing program gets the signal at its default action. Until then the wake signal would end the
// program. The program calls it at start, before it starts any thread; a worker_thread calls it
// as well before it starts (for tests). Only the first call installs it.
void install_wake_handler();

class worker_thread {
 public:
  // Starts a new thread named "taven-worker" whose stack holds `stack_size` bytes, with the stop
  // signals and the wake signal unblocked (install_wake_handler first), which waits for its task
  // (hand). While it waits, a signal that asked the program to stop (stop_course().signal())
  // ends the program by that signal, within a few hundredths of a second. Throws
  // std::system_error when the thread cannot be made.
  explicit worker_thread(std::size_t stack_size = worker_stack_size);
  // Starts a thread as above that runs `body` at once. After its task, either thread stands by
  // (renamed "taven-standby") until it is joined.
  explicit worker_thread(std::function<void()> body, std::size_t stack_size = worker_stack_size);
  // Waits for the thread to end (join); a thread never handed a task is told that none will come.
  ~worker_thread();
  worker_thread(const worker_thread&) = delete;
  worker_thread& operator=(const worker_thread&) = delete;

  // Hands the waiting thread its task, `body`, which it then runs; only the first task counts.
  // Allocates nothing. `body` must not throw; what it throws ends the program.
  void hand(std::function<void()> body) noexcept;

  // Lets the thread end once its task is done (it no longer stands by) and waits for it to end;
  // does nothing the second time.
  void join();
  // The same, waiting at most `limit` for the thread to end; true when it has ended (and is
  // joined).
  bool join_within(std::chrono::milliseconds limit);
  // Sends the thread the wake signal: a system call that the thread waits in returns (EINTR), so
  // that it looks again whether the run must stop. Does nothing once the thread is joined.
  void wake();

 private:
  enum class task_state { awaited, handed, none_coming };

  static void* run(void* self);
  void start(std::size_t stack_size);
  // Waits for the task; true when one was handed, false when none will come.
  bool wait_for_task();
  // After the task: takes the stop signals until the thread is released.
  void stand_by();
  // Lets the thread end once its task is done.
  void release() noexcept;

  std::mutex mutex_;
  std::condition_variable changed_;
  task_state task_ = task_state::awaited;
  bool released_ = false;
  std::function<void()> body_;
  pthread_t thread_{};
  bool joinable_ = false;
};

// The stack size of the calling thread as its attributes give it (0 when they cannot be read).
std::size_t current_thread_stack_size();

}  // namespace taven
