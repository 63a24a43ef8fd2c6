#include "common/text_file.hpp"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/held_files.hpp"
#include "common/interruptible_wait.hpp"
#include "common/run_files_stage.hpp"
#include "common/shared_append.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "common/temporary_files.hpp"

namespace taven {

namespace {

bool whole(text_file::open_mode mode) {
  return mode == text_file::open_mode::replace_whole || mode == text_file::open_mode::append_whole;
}

}  // namespace

text_file::~text_file() { abandon(); }

void text_file::abandon() {
  if (whole(mode_)) {
    drop_unfinished();
    return;
  }
  if (file_ == nullptr) return;
  stop_waiting();
  if (line_is_open()) {
    const std::string_view open = open_text();
    std::fwrite(open.data(), 1, open.size(), file_);
    std::fputc('\n', file_);
  }
  std::fclose(file_);
  file_ = nullptr;
  nonblocking_ = false;
}

void text_file::open(const std::string& path, open_mode mode, held_files* holder) {
  close();
  discard_open_line();
  path_ = path;
  mode_ = mode;
  holder_ = holder;
  nonblocking_ = false;
  errno = 0;
  switch (mode) {
    case open_mode::replace:
    case open_mode::append:
      file_ = open_stream(path, mode == open_mode::append);
      break;
    case open_mode::replace_whole:
      open_temporary();
      break;
    case open_mode::append_whole:
      // The file is opened (and created when it does not exist) only when the lines are appended
      // at close, so that a run stopped before then leaves no empty file behind.
      pending_.clear();
      header_size_ = 0;
      // Named now: the append at close allocates nothing.
      append_temporary_.emplace(path_, ".tmp-");
      appending_ = true;
      break;
  }
}

std::FILE* text_file::open_stream(const std::string& path, bool append) {
  // A FIFO that nobody reads yet is waited for without blocking: one signal stops the run there.
  const int fd = open_without_blocking(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC));
  if (fd < 0) fail("open");
  note_file_changed();
  std::FILE* f = ::fdopen(fd, append ? "ab" : "wb");
  if (f == nullptr) {
    const int err = errno;
    ::close(fd);
    errno = err;
    fail("open");
  }
  return f;
}

void text_file::mark_header() {
  if (line_is_open()) end_line();
  header_size_ = pending_.size();
}

void text_file::open_temporary() {
  namespace fs = std::filesystem;
  target_ = path_;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target_, ec))) {
    const fs::path linked = fs::weakly_canonical(target_, ec);
    if (!ec) target_ = linked.string();
  }
  struct stat old {};
  const bool existed = ::stat(target_.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    fail("open");
  }
  if (existed && !S_ISREG(old.st_mode)) {
    // A device, pipe or socket is written in place: renaming over it would replace the device
    // itself (a report sent to /dev/null, say) with a plain file.
    mode_ = open_mode::replace;
    file_ = open_stream(target_, false);
    return;
  }
  // A file its owner made read-only stays protected, as it would against a write in place.
  if (existed && ::access(target_.c_str(), W_OK) != 0) fail("open");

  for (int attempt = 0; attempt < 100; ++attempt) {
    // The name is kept before the file is made, so that nothing that can fail (memory) comes
    // between the file's creation and its record here.
    temporary_ = temporary_name_beside(target_);
    // A second Ctrl-C ends the program at once; its handler removes the file then.
    const int fd = create_registered_temporary(temporary_.c_str(), temporary_slot_);
    if (fd < 0) {
      temporary_.clear();
      if (errno == EEXIST) continue;
      fail("open");
    }
    // The new file keeps the old one's permissions.
    if (existed) static_cast<void>(::fchmod(fd, old.st_mode & 07777));
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int err = errno;
      ::close(fd);
      errno = err;
      fail("open");
    }
    return;
  }
  errno = EEXIST;
  fail("open");
}

void text_file::close() {
  if (!is_open()) return;
  if (line_is_open()) end_line();
  if (mode_ == open_mode::replace_whole) {
    finish_whole();
    return;
  }
  if (mode_ == open_mode::append_whole) {
    append_pending();
    return;
  }
  stop_waiting();
  errno = 0;
  // Buffered lines reach the file only here: a failed flush is a failed write.
  if (std::fflush(file_) != 0 && !discard_unsent_for_stop()) failed_write();
  std::FILE* f = file_;
  file_ = nullptr;
  nonblocking_ = false;
  if (std::fclose(f) != 0) fail("close");
}

void text_file::write_out() {
  if (file_ == nullptr || whole(mode_)) return;
  if (line_is_open()) end_line();
  stop_waiting();
  errno = 0;
  if (std::fflush(file_) != 0 && !discard_unsent_for_stop()) failed_write();
  // A pipe, FIFO or device cannot be synchronised (EINVAL); only a plain file is.
  struct stat kind {};
  if (::fstat(::fileno(file_), &kind) == 0 && S_ISREG(kind.st_mode) && ::fsync(::fileno(file_)) != 0) fail("write");
}

void text_file::stop_waiting() {
  if (nonblocking_ || !stop_course().under_way()) return;
  if (file_ == nullptr) return;
  const int fd = ::fileno(file_);
  // A plain file never waits; a pipe, FIFO or terminal whose reader stopped reading would keep the
  // stop waiting for ever.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) nonblocking_ = true;
}

bool text_file::discard_unsent_for_stop() {
  if (!nonblocking_ || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
  if (file_ != nullptr) {
    __fpurge(file_);
    std::clearerr(file_);
  }
  return true;
}

void text_file::failed_write() {
  if (errno == EINTR && file_ != nullptr) {
    // A write blocked on a pipe or FIFO that nobody reads was ended by a signal. The file takes
    // nothing more (what is still buffered would only block again): it is closed where it stands,
    // and the run stops as the signal asked.
    const int err = errno;
    __fpurge(file_);
    std::fclose(file_);
    file_ = nullptr;
    check_interrupt();
    errno = err;
  }
  fail("write");
}

void text_file::finish_whole() {
  errno = 0;
  bool ok = std::fflush(file_) == 0;
  int err = errno;
  // On the disk before the rename, so that the name never points at a file still in memory.
  if (ok && ::fsync(::fileno(file_)) != 0) {
    ok = false;
    err = errno;
  }
  const bool closed = std::fclose(file_) == 0;
  if (ok && !closed) {
    ok = false;
    err = errno;
  }
  file_ = nullptr;
  if (!ok) {
    errno = err;
    fail("write");
  }
  if (holder_ != nullptr) {
    // The run places it with its other files once its record is written out.
    holder_->hold(temporary_, target_, path_, temporary_slot_);
    temporary_.clear();
    temporary_slot_ = -1;
    return;
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail("replace");
  note_file_changed();
  temporary_.clear();
  unregister_temporary(temporary_slot_);
  temporary_slot_ = -1;
}

void text_file::append_pending() {
  appending_ = false;
  lock_error_ = 0;
  try {
    lock_error_ = append_to_shared_file(path_, pending_, header_size_, *append_temporary_).lock_error;
  } catch (...) {
    pending_.clear();
    append_temporary_.reset();
    throw;
  }
  pending_.clear();
  append_temporary_.reset();
}

void text_file::emit_line(std::string_view line) {
  if (mode_ == open_mode::append_whole && appending_) {
    pending_ += line;
    pending_ += '\n';
  } else {
    if (file_ == nullptr) fatal_stop(" FATAL: Cannot write file " + path_ + ": the file is not open");
    stop_waiting();
    errno = 0;
    if ((std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF) &&
        !discard_unsent_for_stop())
      failed_write();
  }
  // An interrupted run stops after a whole line, so every file it leaves ends with whole lines.
  check_interrupt();
}

void text_file::drop_unfinished() {
  drop_temporary();
  appending_ = false;
  pending_.clear();
  discard_open_line();
}

void text_file::drop_temporary() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  unregister_temporary(temporary_slot_);
  temporary_slot_ = -1;
}

void text_file::fail(const char* action) {
  const std::string message = file_failure_message(action, path_, errno);
  drop_unfinished();
  fatal_stop(message);
}

void remove_earlier_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return;
  // unlink, not remove: a name that has become a folder meanwhile stays as it is.
  if (::unlink(path.c_str()) == 0) {
    note_file_changed();
  } else if (errno != ENOENT) {
    fatal_stop(file_failure_message("remove", path, errno));
  }
}

}  // namespace taven
