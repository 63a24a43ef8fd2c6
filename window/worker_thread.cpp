#include "window/worker_thread.hpp"

#include <signal.h>
#include <time.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <utility>

#include "common/signal_handlers.hpp"
#include "common/stop_course.hpp"

namespace taven {

namespace {

extern "C" void on_wake_signal(int) {}

}  // namespace

int wake_signal() { return SIGRTMIN + 4; }

void install_wake_handler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = on_wake_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the call that the signal interrupts returns with EINTR.
    action.sa_flags = 0;
    ::sigaction(wake_signal(), &action, nullptr);
    note_signal_changed(wake_signal());
  });
}

void block_stop_signals() {
  const sigset_t set = handled_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void unblock_stop_signals() {
  const sigset_t set = handled_signal_set();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

worker_thread::worker_thread(std::size_t stack_size) { start(stack_size); }

worker_thread::worker_thread(std::function<void()> body, std::size_t stack_size) : body_(std::move(body)) {
  // Handed before the thread begins, so that it never waits for its task.
  task_ = task_state::handed;
  start(stack_size);
}

void worker_thread::start(std::size_t stack_size) {
  install_wake_handler();
  pthread_attr_t attr;
  int err = pthread_attr_init(&attr);
  if (err != 0) throw std::system_error(err, std::generic_category(), "pthread_attr_init");
  err = pthread_attr_setstacksize(&attr, stack_size);
  if (err == 0) err = pthread_create(&thread_, &attr, &worker_thread::run, this);
  pthread_attr_destroy(&attr);
  if (err != 0) throw std::system_error(err, std::generic_category(), "cannot start the worker thread");
  joinable_ = true;
}

worker_thread::~worker_thread() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (task_ == task_state::awaited) task_ = task_state::none_coming;
  }
  join();
}

void worker_thread::hand(std::function<void()> body) noexcept {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (task_ != task_state::awaited) return;
    body_ = std::move(body);
    task_ = task_state::handed;
  }
  changed_.notify_one();
}

bool worker_thread::wait_for_task() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (task_ == task_state::awaited) {
    // Nothing has been changed yet: a signal that asked the program to stop ends it now, as a
    // second signal does. The wait is cut in short slices because a signal does not end it (and
    // one taken by another thread, before that thread blocked the stop signals, is only recorded).
    end_if_interrupted();
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  }
  return task_ == task_state::handed;
}

void worker_thread::stand_by() {
  ::pthread_setname_np(::pthread_self(), "taven-standby");
  std::unique_lock<std::mutex> lock(mutex_);
  std::chrono::steady_clock::time_point last_chance{};
  bool signalled = false;
  while (!released_) {
    if (stop_course().signal() != 0) {
      const auto now = std::chrono::steady_clock::now();
      if (!signalled) {
        signalled = true;
        last_chance = now + standby_grace;
      } else if (now >= last_chance) {
        // The window's thread did not end the program in time: it is held (in the toolkit). The
        // run has closed its files; the program ends by the signal here.
        end_if_interrupted();
      }
    }
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  }
}

void worker_thread::release() noexcept {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
  }
  changed_.notify_one();
}

void worker_thread::join() {
  if (!joinable_) return;
  release();
  pthread_join(thread_, nullptr);
  joinable_ = false;
}

bool worker_thread::join_within(std::chrono::milliseconds limit) {
  if (!joinable_) return true;
  release();
  timespec deadline{};
  ::clock_gettime(CLOCK_REALTIME, &deadline);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(limit).count();
  deadline.tv_sec += static_cast<time_t>(ns / 1000000000);
  deadline.tv_nsec += static_cast<long>(ns % 1000000000);
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  int err = 0;
  while ((err = pthread_timedjoin_np(thread_, nullptr, &deadline)) == EINTR) {
  }
  if (err != 0) return false;
  joinable_ = false;
  return true;
}

void worker_thread::wake() {
  if (joinable_) ::pthread_kill(thread_, wake_signal());
}

void* worker_thread::run(void* self) {
  ::pthread_setname_np(::pthread_self(), "taven-worker");
  unblock_stop_signals();
  // Blocked by whoever started the program, the wake signal would never end a wait.
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, wake_signal());
  ::pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
  auto& worker = *static_cast<worker_thread*>(self);
  if (worker.wait_for_task()) {
    worker.body_();
    worker.stand_by();
  }
  return nullptr;
}

std::size_t current_thread_stack_size() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  std::size_t size = 0;
  if (pthread_attr_getstacksize(&attr, &size) != 0) size = 0;
  pthread_attr_destroy(&attr);
  return size;
}

}  // namespace taven
