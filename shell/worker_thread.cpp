/*
 * Runs a function on a POSIX thread whose stack size is chosen by the caller, joins that thread at
 * most once (also from the destructor), and reads the stack size of the calling thread.
 */
#include "shell/worker_thread.hpp"

#include <system_error>
#include <utility>

namespace taven {

worker_thread::worker_thread(std::function<void()> body, std::size_t stack_size) : body_(std::move(body)) {
  pthread_attr_t attr;
  int err = pthread_attr_init(&attr);
  if (err != 0) throw std::system_error(err, std::generic_category(), "pthread_attr_init");
  err = pthread_attr_setstacksize(&attr, stack_size);
  // The thread is created only if the stack size was accepted, and the attributes are destroyed on
  // both paths before anything is thrown.
  if (err == 0) err = pthread_create(&thread_, &attr, &worker_thread::run, this);
  pthread_attr_destroy(&attr);
  if (err != 0) throw std::system_error(err, std::generic_category(), "cannot start the worker thread");
  // This is set only after a successful start, so join and the destructor never wait on a thread
  // that was not created.
  joinable_ = true;
}

worker_thread::~worker_thread() { join(); }

void worker_thread::join() {
  if (!joinable_) return;
  pthread_join(thread_, nullptr);
  joinable_ = false;
}

void* worker_thread::run(void* self) {
  static_cast<worker_thread*>(self)->body_();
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
