#include "common/shared_append.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/interruptible_wait.hpp"
#include "common/run_files_stage.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "common/temporary_files.hpp"

namespace taven {

namespace {

// How long an append waits between tries for a lock that another run holds. Runs hold it only for
// one write, so the wait is short; a signal ends it at once whatever the interval.
constexpr int lock_retry_ms = 10;

// Gives up after this many rounds of a file that keeps vanishing under the append.
constexpr int max_rounds = 100;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Errors of link(2) that mean the file system makes no hard links (FAT, some network and FUSE
// file systems).
bool no_hard_links(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK; }

class shared_append {
 public:
  shared_append(const std::string& path, std::string_view text, std::size_t header_size, numbered_name& temporary)
      : path_(path), text_(text), header_size_(header_size), temporary_(temporary) {}
  ~shared_append() {
    if (fd_ >= 0) ::close(fd_);
  }
  shared_append(const shared_append&) = delete;
  shared_append& operator=(const shared_append&) = delete;

  shared_append_result run();

 private:
  enum class making { made, name_taken, no_links };

  [[noreturn]] void fail(const char* action, int err) const { fatal_stop(file_failure_message(action, path_, err)); }
  making make_whole();
  // Opens the file of the name for appending (creating it when `create`); false when there is
  // none.
  bool open_named(bool create);
  void open_new_empty();
  // Takes the lock (or learns that there is none); false when the file held is no longer the one
  // of the name (a run whose append failed removed it meanwhile).
  bool lock_named();
  // Ends the append without appending, for a stop: a file this append made empty goes again
  // while nobody has written to it.
  void give_up() noexcept;
  void write_text();

  const std::string& path_;
  std::string_view text_;
  std::size_t header_size_;
  numbered_name& temporary_;
  int fd_ = -1;
  bool created_ = false;  // this append created the (empty) file it holds
  bool locked_ = false;
  int lock_error_ = 0;
};

shared_append_result shared_append::run() {
  bool name_taken = false;
  for (int round = 1;; ++round) {
    if (round > max_rounds) fail("write", ENOENT);
    created_ = false;
    // After another run took the name first, an open that creates follows a name that is a
    // dangling link, instead of meeting it again and again.
    if (!open_named(name_taken)) {
      const making made = make_whole();
      if (made == making::made) return {};
      if (made == making::name_taken) {
        name_taken = true;
        continue;
      }
      open_new_empty();
    }
    try {
      if (lock_named()) break;
    } catch (...) {
      give_up();
      throw;
    }
    ::close(fd_);
    fd_ = -1;
  }
  // A signal that came as the lock was taken: nothing is appended.
  if (stop_course().pending()) {
    give_up();
    check_interrupt();
  }
  write_text();
  return {lock_error_};
}

shared_append::making shared_append::make_whole() {
  numbered_name& temporary = temporary_;
  // A second signal ends the program at once; its handler removes the file then. A name that is
  // taken is a leftover of a killed run: the next number is tried.
  int slot = -1;
  int fd = create_registered_temporary(temporary.c_str(), slot);
  for (int tries = 1; fd < 0 && errno == EEXIST && tries < numbered_name::tries; ++tries) {
    temporary.renumber();
    fd = create_registered_temporary(temporary.c_str(), slot);
  }
  if (fd < 0) fail("open", errno);
  const auto drop = [&] {
    ::unlink(temporary.c_str());
    unregister_temporary(slot);
  };
  int err = 0;
  for (std::size_t done = 0; done < text_.size() && err == 0;) {
    const ssize_t n = ::write(fd, text_.data() + done, text_.size() - done);
    if (n < 0 && errno == EINTR) continue;  // a plain file: the write goes on
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    drop();
    fail("write", err);
  }
  const int linked = ::link(temporary.c_str(), path_.c_str()) == 0 ? 0 : errno;
  drop();
  if (linked == 0) {
    note_file_changed();
    return making::made;
  }
  if (linked == EEXIST) return making::name_taken;
  if (no_hard_links(linked)) return making::no_links;
  fail("open", linked);
}

bool shared_append::open_named(bool create) {
  fd_ = open_without_blocking(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0));
  if (fd_ >= 0) return true;
  if (errno == ENOENT && !create) return false;
  fail("open", errno);
}

void shared_append::open_new_empty() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ >= 0) {
    created_ = true;
    note_file_changed();
    return;
  }
  // Another run created it meanwhile: append to that one.
  if (errno == EEXIST && open_named(true)) return;
  fail("open", errno);
}

bool shared_append::lock_named() {
  int err = 0;
  interruptible_wait(-1, lock_retry_ms, false, [&] {
    err = ::flock(fd_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    return err != EWOULDBLOCK && err != EINTR;
  });
  locked_ = err == 0;
  lock_error_ = err;
  // The file may have gone while this run waited (a run whose append failed removes the file it
  // created): what is written must go to the file that has the name now.
  struct stat held {}, named {};
  if (::fstat(fd_, &held) != 0) return true;  // the write reports the failure
  if (::stat(path_.c_str(), &named) == 0) return same_file(held, named);
  return errno != ENOENT;
}

void shared_append::give_up() noexcept {
  if (fd_ < 0) return;
  // A file that this append created goes again, but only when a lock taken without waiting shows
  // that nobody has written to it: another run may have appended to it while this one waited.
  if (created_ && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    struct stat held {}, named {};
    if (::fstat(fd_, &held) == 0 && held.st_size == 0 && ::stat(path_.c_str(), &named) == 0 && same_file(held, named))
      ::unlink(path_.c_str());
  }
  ::close(fd_);
  fd_ = -1;
}

void shared_append::write_text() {
  struct stat before {};
  if (::fstat(fd_, &before) != 0) fail("write", errno);
  note_file_changed();
  // The header goes only into an empty file. Decided here, under the lock, so that of two runs
  // that find the file empty only the first to append writes it; without the lock, only into the
  // file this append created.
  const bool with_header = before.st_size == 0 && (locked_ || created_);
  std::size_t done = with_header ? 0 : header_size_;
  const std::size_t start = done;
  bool nonblocking = false;
  int err = 0;
  while (done < text_.size()) {
    const ssize_t n = ::write(fd_, text_.data() + done, text_.size() - done);
    if (n < 0 && errno == EINTR) {
      // A FIFO whose reader does not read: once a stop is under way, it is not waited for.
      if (!nonblocking && stop_course().under_way()) {
        const int flags = ::fcntl(fd_, F_GETFL);
        nonblocking = flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0;
      }
      continue;
    }
    // What a FIFO does not take once the run is stopping is dropped.
    if (n < 0 && nonblocking && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A FIFO or device cannot be synchronised (EINVAL); only a plain file is.
  if (err == 0 && S_ISREG(before.st_mode) && ::fsync(fd_) != 0) err = errno;
  if (err != 0) {
    // Nothing of this text may stay: a later line would join onto a partial one. Under the lock
    // the file is cut back to its old length; without it, only while the file still ends with
    // this run's text, so that another run's line appended meanwhile is never cut. A file this
    // append created goes again.
    struct stat now {};
    const bool only_ours =
        locked_ || (::fstat(fd_, &now) == 0 && now.st_size == before.st_size + static_cast<off_t>(done - start));
    if (S_ISREG(before.st_mode) && only_ours) {
      static_cast<void>(::ftruncate(fd_, before.st_size));
      if (created_ && before.st_size == 0) ::unlink(path_.c_str());
    }
    fail("write", err);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("close", errno);
}

}  // namespace

shared_append_result append_to_shared_file(const std::string& path, std::string_view text, std::size_t header_size,
                                           numbered_name& temporary) {
  return shared_append(path, text, header_size, temporary).run();
}

}  // namespace taven
