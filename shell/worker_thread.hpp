// The thread that runs the computation of the windowed program, with a stack of a chosen size
// (32 MiB unless told otherwise). std::thread cannot set the size of its stack, so the thread is
// made with POSIX thread attributes.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace taven {

inline constexpr std::size_t worker_stack_size = std::size_t{32} * 1024 * 1024;

class worker_thread {
 public:
  // Starts `body` on a new thread whose stack holds `stack_size` bytes. Throws std::system_error
  // when the thread cannot be made. `body` must not throw; what it throws ends the program.
  explicit worker_thread(std::function<void()> body, std::size_t stack_size = worker_stack_size);
  // Waits for the thread to end.
  ~worker_thread();
  worker_thread(const worker_thread&) = delete;
  worker_thread& operator=(const worker_thread&) = delete;

  // Waits for the thread to end; does nothing the second time.
  void join();

 private:
  static void* run(void* self);

  std::function<void()> body_;
  pthread_t thread_{};
  bool joinable_ = false;
};

// The stack size of the calling thread as its attributes give it (0 when they cannot be read).
std::size_t current_thread_stack_size();

}  // namespace taven
