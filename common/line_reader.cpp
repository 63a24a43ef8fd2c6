#include "common/line_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/interruptible_wait.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"

namespace taven {

namespace {

constexpr std::size_t chunk_capacity = 65536;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

line_reader::~line_reader() {
  if (fd_ >= 0) ::close(fd_);
}

void line_reader::start() {
  chunk_size_ = in_memory_ ? contents_.size() : 0;
  chunk_pos_ = 0;
  at_start_ = true;
  line_number_ = 0;
  if (line_.capacity() < limit_ + 1) line_.reserve(limit_ + 1);
}

bool line_reader::open(const std::string& path) {
  close();
  path_ = path;
  // A FIFO is opened at once, its writer or not: the reads wait for it, and one signal stops the
  // run there.
  fd_ = open_without_blocking(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  if (!chunk_) chunk_ = std::make_unique_for_overwrite<char[]>(chunk_capacity);
  start();
  return true;
}

void line_reader::open_text(std::string_view contents, std::string_view name) {
  close();
  path_ = name;
  contents_ = contents;
  in_memory_ = true;
  start();
}

void line_reader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  in_memory_ = false;
  contents_.clear();
  chunk_size_ = 0;
  chunk_pos_ = 0;
  line_number_ = 0;
}

void line_reader::rewind() {
  if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) != 0) fail_read();
  start();
}

void line_reader::set_limit(std::size_t limit) {
  limit_ = limit;
  if (line_.capacity() < limit_ + 1) line_.reserve(limit_ + 1);
}

bool line_reader::fill() {
  if (in_memory_ || fd_ < 0) return false;
  for (;;) {
    // A FIFO whose writer has stalled keeps the run here until a signal stops it.
    wait_for_data(fd_);
    const ssize_t got = ::read(fd_, chunk_.get(), chunk_capacity);
    if (got > 0) {
      chunk_size_ = static_cast<std::size_t>(got);
      chunk_pos_ = 0;
      return true;
    }
    if (got == 0) {
      // A signal that came while the last block was read is the interruption, not the end of the
      // file (whose lines might otherwise be read as a cut input).
      check_interrupt();
      return false;
    }
    // A read that a signal ended stops the run here; another failure is a read error.
    if (!call_again_after(errno)) fail_read();
  }
}

bool line_reader::next_line(std::string_view& line) {
  if (!is_open()) return false;
  const char* data = in_memory_ ? contents_.data() : chunk_.get();
  if (at_start_) {
    at_start_ = false;
    if (chunk_pos_ >= chunk_size_) fill();
    if (chunk_size_ - chunk_pos_ >= byte_order_mark.size() &&
        std::memcmp(data + chunk_pos_, byte_order_mark.data(), byte_order_mark.size()) == 0)
      chunk_pos_ += byte_order_mark.size();
  }

  line_.clear();
  bool any = false;    // some byte of a line was read
  bool ended = false;  // the line ended at a '\n'
  while (!ended) {
    if (chunk_pos_ >= chunk_size_ && !fill()) break;
    const char* begin = data + chunk_pos_;
    const std::size_t available = chunk_size_ - chunk_pos_;
    const void* end = std::memchr(begin, '\n', available);
    const std::size_t take = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - begin) : available;
    // One character more than the limit may be a carriage return before the line end.
    if (line_.size() + take > limit_ + 1) fail_too_long();
    line_.append(begin, take);
    chunk_pos_ += take;
    any = true;
    if (end != nullptr) {
      chunk_pos_ += 1;
      ended = true;
    }
  }
  if (!any) return false;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  if (line_.size() > limit_) fail_too_long();
  ++line_number_;
  line = line_;
  return true;
}

void line_reader::fail_read() {
  const std::string message = file_failure_message("read", path_, errno);
  close();
  fatal_stop(message);
}

void line_reader::fail_too_long() {
  const std::string message = file_failure_message("read", path_, 0) + ": line " + std::to_string(line_number_ + 1) +
                              " is longer than " + std::to_string(limit_) + " characters.";
  close();
  fatal_stop(message);
}

}  // namespace taven
