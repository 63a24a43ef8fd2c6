#include "common/text_file.hpp"

#include <cerrno>

#include "common/stop.hpp"

namespace taven {

text_file::~text_file() {
  if (file_ == nullptr) return;
  if (line_is_open()) {
    const std::string_view open = open_text();
    std::fwrite(open.data(), 1, open.size(), file_);
    std::fputc('\n', file_);
  }
  std::fclose(file_);
}

void text_file::open(const std::string& path, open_mode mode) {
  close();
  discard_open_line();
  path_ = path;
  errno = 0;
  file_ = std::fopen(path.c_str(), mode == open_mode::append ? "ab" : "wb");
  if (file_ == nullptr) fail("open");
}

void text_file::close() {
  if (file_ == nullptr) return;
  if (line_is_open()) end_line();
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  // Buffered lines reach the file only here: a failed flush is a failed write.
  const bool flushed = std::fflush(f) == 0;
  const int flush_errno = errno;
  const bool closed = std::fclose(f) == 0;
  if (!flushed) {
    errno = flush_errno;
    fail("write");
  }
  if (!closed) fail("close");
}

void text_file::emit_line(std::string_view line) {
  if (file_ == nullptr) fatal_stop(" FATAL: Cannot write file " + path_ + ": the file is not open");
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF)
    fail("write");
}

void text_file::fail(const char* action) {
  const std::string message = file_failure_message(action, path_, errno);
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  discard_open_line();
  fatal_stop(message);
}

}  // namespace taven
