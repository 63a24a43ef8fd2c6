// Stand-ins for calls of the C library, loaded into a built program with LD_PRELOAD by the
// end-to-end tests, which set what fails through the environment. A call that no setting names
// goes to the system unchanged.
//
//   TAVEN_STAND_IN_RENAME_FAIL=<end>     the first rename whose new name ends with <end> fails with
//                                        EIO (the disk or the folder refuses it).
//   TAVEN_STAND_IN_RENAME_SIGNALS=<end>  after a rename whose new name ends with <end> succeeds,
//                                        the process sends itself SIGTERM and then SIGINT.
//   TAVEN_STAND_IN_CREATE_SIGNALS=<text> after an open that creates a file whose name holds <text>
//                                        (O_CREAT), the process sends itself SIGTERM and then
//                                        SIGINT.
//   TAVEN_STAND_IN_THREAD_FAIL=<bytes>   pthread_create with a stack of <bytes> fails with EAGAIN
//                                        (memory too short for the thread's stack).
//   TAVEN_STAND_IN_HOLD_DLOPEN=<end>     a dlopen of a file whose name ends with <end> never
//                                        returns (a library's start that waits for ever); the
//                                        thread it holds is renamed "taven-held", so that a test
//                                        sees the hold in /proc/<pid>/task/*/comm.
//
// A sanitizer build checks that its runtime comes first among the loaded libraries: run it with
// ASAN_OPTIONS=verify_asan_link_order=0 beside LD_PRELOAD.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// Whether `name` ends with the text of the environment variable `setting` (set and not empty).
bool ends_with_setting(const char* name, const char* setting) {
  const char* end = std::getenv(setting);
  if (end == nullptr || *end == '\0' || name == nullptr) return false;
  const std::size_t n = std::strlen(name);
  const std::size_t e = std::strlen(end);
  return n >= e && std::strcmp(name + n - e, end) == 0;
}

// The process sends itself SIGTERM and then SIGINT; errno stays as it was.
void send_two_signals() {
  const int saved = errno;
  ::kill(::getpid(), SIGTERM);
  ::kill(::getpid(), SIGINT);
  errno = saved;
}

template <class Call>
Call next_call(const char* symbol) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  static const auto system_rename = next_call<int (*)(const char*, const char*)>("rename");
  // Once: what comes after the failure (an earlier file put back) goes to the system.
  static std::atomic<bool> failed{false};
  if (ends_with_setting(to, "TAVEN_STAND_IN_RENAME_FAIL") && !failed.exchange(true)) {
    errno = EIO;
    return -1;
  }
  const int result = system_rename(from, to);
  if (result == 0 && ends_with_setting(to, "TAVEN_STAND_IN_RENAME_SIGNALS")) send_two_signals();
  return result;
}

// The programs create their files with open (a 64-bit build's open takes large files as they are).
extern "C" int open(const char* name, int flags, ...) {
  static const auto system_open = next_call<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list rest;
    va_start(rest, flags);
    mode = va_arg(rest, mode_t);
    va_end(rest);
  }
  const int fd = system_open(name, flags, mode);
  const char* text = std::getenv("TAVEN_STAND_IN_CREATE_SIGNALS");
  if (fd >= 0 && (flags & O_CREAT) != 0 && text != nullptr && *text != '\0' && std::strstr(name, text) != nullptr)
    send_two_signals();
  return fd;
}

extern "C" void* dlopen(const char* file, int mode) {
  static const auto system_dlopen = next_call<void* (*)(const char*, int)>("dlopen");
  if (ends_with_setting(file, "TAVEN_STAND_IN_HOLD_DLOPEN")) {
    ::pthread_setname_np(::pthread_self(), "taven-held");
    for (;;) ::pause();
  }
  return system_dlopen(file, mode);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  static const auto system_create =
      next_call<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
  if (const char* failing = std::getenv("TAVEN_STAND_IN_THREAD_FAIL"); failing != nullptr && attr != nullptr) {
    std::size_t size = 0;
    if (::pthread_attr_getstacksize(attr, &size) == 0 && size == std::strtoull(failing, nullptr, 10)) return EAGAIN;
  }
  return system_create(thread, attr, start, arg);
}
