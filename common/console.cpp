#include "common/console.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "common/interruptible_wait.hpp"
#include "common/line_reader.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "common/stop_messages.hpp"

namespace taven {

console_read console::read_answer(std::string& answer) {
  const bool prompted = line_is_open();
  // A prompt without a question begun is a question of its own, which ends with its answer; a
  // question begun by the caller is ended by the caller.
  std::optional<console_question> prompt_alone;
  if (!asking_) prompt_alone.emplace(*this);
  if (prompted) write_text(unshown_text(), false);
  discard_open_line();
  shown_ = 0;
  flush();
  answer.clear();
  console_read got = console_read::end_of_input;
  try {
    got = read_raw(answer);
  } catch (...) {
    // A stop while the question waits (an interruption) begins its message on a line of its own.
    if (prompted) write_text("", true);
    throw;
  }
  if (got != console_read::line) {
    answer.clear();
    // No answer line ends the prompt's line, so end it here; without a prompt the output
    // already stands at the start of a line.
    if (prompted) write_text("", true);
    return got;
  }
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return got;
}

namespace {

// Whether two descriptors are open on one file (`> log 2>&1`, or `> log 2>> log`).
bool same_file(int a, int b) {
  struct stat first {}, second {};
  if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

stdio_console::stdio_console() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd itself, the others below it being taken.
    const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
  input_is_terminal_ = ::isatty(STDIN_FILENO) == 1;
  // Someone at a terminal answers, but what is asked goes into a file or a pipe.
  echo_questions_ = input_is_terminal_ && ::isatty(STDOUT_FILENO) != 1 && !same_file(STDOUT_FILENO, STDERR_FILENO);
}

void stdio_console::write_answered_prompt_end() {
  if (!answer_ended_at_terminal_) {
    write_text("", true);
    return;
  }
  // The Enter typed at the terminal has ended the line there. The console's text needs the line
  // end only where it goes to a file or a pipe, and the question's text on standard error (which
  // shows at that terminal) not at all.
  if (::isatty(to_stderr_ ? STDERR_FILENO : STDOUT_FILENO) == 1) return;
  pending_ += '\n';
  flush();
}

int stdio_console::exit_status(int status) {
  if (line_is_open()) end_line();
  if (flush_and_check()) return status;
  // The run's stop has shown this message already.
  if (!write_failure_told() && !stop_course().stopping_as(stop_reason::lost_console)) {
    const std::string message = standard_output_failure_message(write_error()) + "\n";
    std::string_view rest = message;
    static_cast<void>(send(STDERR_FILENO, rest));
  }
  return exit_fatal;
}

void console::check_written() {
  if (flush_and_check()) return;
  write_failure_told_ = true;
  fatal_stop(standard_output_failure_message(write_error()));
}

void console::show_open_line() {
  write_text(unshown_text(), false);
  shown_ = open_text().size();
  flush();
}

void console::emit_line(std::string_view line) {
  write_text(line.substr(shown_ < line.size() ? shown_ : line.size()), true);
  shown_ = 0;
}

stdio_console::~stdio_console() {
  if (line_is_open()) write_text(unshown_text(), true);
  flush();
}

int stdio_console::send(int fd, std::string_view& text) {
  while (!text.empty()) {
    std::size_t size = text.size();
    if (stop_course().asked()) {
      // The run is stopping: its last lines must not keep it waiting on a reader that does not
      // read (a full pipe). Only what the descriptor takes at once goes out, a pipe's atomic
      // amount at a time.
      pollfd out{fd, POLLOUT, 0};
      if (::poll(&out, 1, 0) != 1 || (out.revents & POLLOUT) == 0) return EAGAIN;
      size = std::min<std::size_t>(size, PIPE_BUF);
    }
    const ssize_t n = ::write(fd, text.data(), size);
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      // A signal ended a blocked write: the loop looks again, no longer waiting if it asked for a
      // stop.
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

void stdio_console::write_text(std::string_view text, bool end) {
  // A question's text is shown on standard error too, unless the console already goes there.
  if (echo_questions_ && asking() && !to_stderr_) {
    std::string shown(text);
    if (end) shown += '\n';
    std::string_view rest = shown;
    static_cast<void>(send(STDERR_FILENO, rest));
  }
  pending_ += text;
  if (end) {
    pending_ += '\n';
    flush();
  }
}

void stdio_console::flush() {
  if (pending_.empty()) return;
  if (!to_stderr_) {
    std::string_view rest = pending_;
    const int err = send(STDOUT_FILENO, rest);
    // What standard output took is gone from the pending text: standard error gets only the rest.
    pending_.erase(0, pending_.size() - rest.size());
    if (err == 0) return;
    to_stderr_ = true;
    if (err == EPIPE) {
      // The reader has gone (`taven run.inp | head`): nobody will see the run's progress. The
      // run stops at its next check, its files ended in order.
      note_write_error(err);
      ask_stop(stop_reason::lost_console);
    } else if (err != EAGAIN) {
      note_write_error(err);
    }
    // EAGAIN: standard output would block a stopping run; what it did not take goes to standard
    // error, as after a failure, without making a failure of it.
  }
  // Standard error keeps what standard output lost; if it fails too, nothing more can be told.
  std::string_view rest = pending_;
  static_cast<void>(send(STDERR_FILENO, rest));
  pending_.clear();
}

console_read stdio_console::read_raw(std::string& line) {
  line.clear();
  answer_ended_at_terminal_ = false;
  bool any = false;
  for (;;) {
    if (input_next_ == input_buffer_.size()) {
      if (input_ended_ || !fill_input()) return any ? console_read::line : console_read::end_of_input;
    }
    const char c = input_buffer_[input_next_++];
    any = true;
    if (c == '\n') {
      answer_ended_at_terminal_ = input_is_terminal_;
      return console_read::line;
    }
    line.push_back(c);
    // An answer longer than any line of a file ends here: the rest is left for the next read, so
    // an endless input never grows memory or keeps a prompt waiting.
    if (line.size() >= max_line_length) return console_read::line;
  }
}

bool stdio_console::fill_input() {
  input_buffer_.clear();
  input_next_ = 0;
  for (;;) {
    // The wait, not the read, is where a signal finds a prompt: it stops the run there, before the
    // buffer is touched, so a later read finds it as it was.
    wait_for_input();
    input_buffer_.resize(input_chunk);
    const ssize_t n = ::read(STDIN_FILENO, input_buffer_.data(), input_chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      input_buffer_.clear();
      continue;
    }
    if (n <= 0) {
      // End of input, or input that cannot be read, which is taken as its end.
      input_buffer_.clear();
      input_ended_ = true;
      return false;
    }
    input_buffer_.resize(static_cast<std::size_t>(n));
    return true;
  }
}

void memory_console::write_text(std::string_view text, bool end) {
  written_ += text;
  if (end) written_ += '\n';
}

console_read memory_console::read_raw(std::string& line) {
  if (next_answer_ >= answers_.size()) return after_answers_;
  line = answers_[next_answer_++];
  return console_read::line;
}

}  // namespace taven
