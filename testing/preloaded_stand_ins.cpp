// Stand-ins for calls of the C library, loaded into a built program with LD_PRELOAD by the
// end-to-end tests, which set what fails through the environment. A call that no setting names
// goes to the system unchanged.
//
// A rename below is either call, rename or renameat2.
//
//   TAVEN_STAND_IN_RENAME_FAIL=<end>     the first rename whose new name ends with <end> fails with
//                                        EIO (the disk or the folder refuses it).
//   TAVEN_STAND_IN_RENAME_SIGNALS=<end>  after a rename whose new name ends with <end> succeeds,
//                                        the process sends itself SIGTERM and then SIGINT.
//   TAVEN_STAND_IN_MOVE_KILL=<end>       after a rename whose old name ends with <end> succeeds
//                                        (a file moved aside), the process sends itself SIGKILL.
//   TAVEN_STAND_IN_FOLDER_REFUSES=<end>  after a rename whose new name ends with <end> succeeds,
//                                        every later rename, link and unlink fails with EACCES
//                                        (a folder made read-only meanwhile).
//   TAVEN_STAND_IN_NAME_TAKEN=<text>     the first link or rename whose new name holds <text>
//                                        finds a file standing there, which the stand-in makes
//                                        first with the text "a leftover\n" (a file that a killed
//                                        run left at that name).
//   TAVEN_STAND_IN_NO_HARD_LINKS=1       every link fails with EPERM (a file system without hard
//                                        links).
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

// Set once the folder refuses every change (TAVEN_STAND_IN_FOLDER_REFUSES).
std::atomic<bool> folder_refuses{false};
// Set at the one rename that TAVEN_STAND_IN_RENAME_FAIL fails: what comes after it (an earlier
// file put back) goes to the system.
std::atomic<bool> rename_failed{false};

// Whether the folder refuses changes; errno is then EACCES.
bool refused() {
  if (!folder_refuses.load()) return false;
  errno = EACCES;
  return true;
}

// Makes the file `name` the first time it holds the text of TAVEN_STAND_IN_NAME_TAKEN; errno
// stays as it was.
void take_name_once(const char* name) {
  static std::atomic<bool> taken{false};
  const char* text = std::getenv("TAVEN_STAND_IN_NAME_TAKEN");
  if (text == nullptr || *text == '\0' || std::strstr(name, text) == nullptr || taken.exchange(true)) return;
  const int saved = errno;
  static const auto system_open = next_call<int (*)(const char*, int, ...)>("open");
  const int fd = system_open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    static_cast<void>(::write(fd, "a leftover\n", 11));
    ::close(fd);
  }
  errno = saved;
}

// A rename from `from` to `to` that `system_rename` makes, with what the settings add to it.
template <class Call>
int renamed(const char* from, const char* to, Call system_rename) {
  if (refused()) return -1;
  take_name_once(to);
  if (ends_with_setting(to, "TAVEN_STAND_IN_RENAME_FAIL") && !rename_failed.exchange(true)) {
    errno = EIO;
    return -1;
  }
  const int result = system_rename();
  if (result != 0) return result;
  if (ends_with_setting(to, "TAVEN_STAND_IN_RENAME_SIGNALS")) send_two_signals();
  if (ends_with_setting(from, "TAVEN_STAND_IN_MOVE_KILL")) ::kill(::getpid(), SIGKILL);
  if (ends_with_setting(to, "TAVEN_STAND_IN_FOLDER_REFUSES")) folder_refuses = true;
  return result;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  static const auto system_rename = next_call<int (*)(const char*, const char*)>("rename");
  return renamed(from, to, [&] { return system_rename(from, to); });
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
  static const auto system_rename = next_call<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return renamed(from, to, [&] { return system_rename(from_folder, from, to_folder, to, flags); });
}

extern "C" int link(const char* existing, const char* name) {
  static const auto system_link = next_call<int (*)(const char*, const char*)>("link");
  if (refused()) return -1;
  take_name_once(name);
  if (const char* none = std::getenv("TAVEN_STAND_IN_NO_HARD_LINKS"); none != nullptr && *none != '\0') {
    errno = EPERM;
    return -1;
  }
  return system_link(existing, name);
}

extern "C" int unlink(const char* name) {
  static const auto system_unlink = next_call<int (*)(const char*)>("unlink");
  if (refused()) return -1;
  return system_unlink(name);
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
