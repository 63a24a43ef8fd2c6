// The console of a program: every message, note, progress line and prompt goes through it, and
// every answer is read from it. taven and tavenp bind it to standard output and input; tavenpw
// binds it to its window; tests bind it to memory.
#pragma once

#include <cerrno>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_builder.hpp"

namespace taven {

// What a console read gave.
enum class console_read {
  line,          // an answer line
  end_of_input,  // no more input will come: a question takes its default answer
  cancelled,     // the console's window was closed: a question is refused, a pause returns
};

class console : public line_builder {
 public:
  // Shows the open line (a prompt, written without a line end), then reads one answer line
  // without its line end (a carriage return before it is dropped). End of input and a cancelled
  // read give the empty answer; the prompt's line is then ended so later output starts on a new
  // line. Without a question begun (begin_question) the prompt alone is the question's text, and
  // the question ends when the answer has been read; a stop while it waits (an interruption)
  // leaves it begun, so that the stop's message is the question's text too.
  console_read read_answer(std::string& answer);
  // read_answer for a caller to whom end of input and a cancel mean the same: true for a line.
  bool read_line(std::string& answer) { return read_answer(answer) == console_read::line; }

  // After an answer line has been read (read_answer gave console_read::line): ends the prompt's
  // line where the answer's own line end has not ended it. A person who types the answer at a
  // terminal ends it with Enter, which the terminal shows; an answer from a file or a pipe leaves
  // the line open.
  void end_answered_prompt() { write_answered_prompt_end(); }

  // A question or a pause, from its first line (a lead-in: a caution, a note, the values it asks
  // about) to its outcome (what follows the answer, and the message of a stop that the answer or
  // a signal during the wait brings about). The lines written between begin_question and
  // end_question are the question's text, and so are the lines of a stop that comes before
  // end_question: the program's end writes them. A console may show that text in a second place
  // as well (stdio_console: on standard error, see there). console_question pairs the two calls.
  void begin_question() { asking_ = true; }
  void end_question() { asking_ = false; }

  // Sends what is written on its way (a prompt, the last lines). False when some write to the
  // console has failed since the program started (a full disk, a closed output).
  bool flush_and_check() {
    flush();
    return write_error_ == 0;
  }
  // The system's reason (errno) for the first failed write; 0 when none failed.
  int write_error() const { return write_error_; }
  // Whether the program has told the console's failure as a stop's message (check_written).
  bool write_failure_told() const { return write_failure_told_; }

  // The run's check of its console once its closing lines are written, while its report is still
  // open: when a write to the console has failed since the program started (a full disk, a closed
  // standard output, a reader that has gone), the run stops there as at a fatal error, with
  // " FATAL: Cannot write to standard output: <reason>" (told with the placed files, stop.hpp), so
  // that its report ends with the reason too; the program's end does not tell it a second time.
  void check_written();

  // Shows the open line as it stands now (progress marks that must appear while the work goes
  // on), without ending it: the text written so far goes out and is flushed. The line stays open
  // and later fields continue it; text already shown is final (a left move does not rewrite it).
  void show_open_line();

 protected:
  // Writes `text` (no line end) and, when `end` is set, a line end.
  virtual void write_text(std::string_view text, bool end) = 0;
  virtual void flush() = 0;
  // Reads one line: console_read::line, or end_of_input or cancelled when none came.
  virtual console_read read_raw(std::string& line) = 0;
  // The line end of end_answered_prompt. Here always written: the answers of this console do not
  // show in its text.
  virtual void write_answered_prompt_end() { write_text("", true); }
  // Records a failed write (the first reason is kept).
  void note_write_error(int err) {
    if (write_error_ == 0) write_error_ = err != 0 ? err : EIO;
  }

  // Whether the text written now belongs to a question (begin_question, read_answer).
  bool asking() const { return asking_; }

  // The part of the open line not shown yet.
  std::string_view unshown_text() const {
    const std::string_view open = open_text();
    return open.substr(shown_ < open.size() ? shown_ : open.size());
  }

 private:
  void emit_line(std::string_view line) final;
  int write_error_ = 0;
  bool write_failure_told_ = false;
  std::size_t shown_ = 0;  // characters of the open line already written out
  bool asking_ = false;    // a question's text is being written, or its answer read
};

// A question or a pause as a scope: begins the question (console::begin_question) and, when the
// scope is left in the normal way, ends it. Left by a stop (a refusal, an answer that ends the run,
// a signal while it waits), the question stays begun: the stop's message, which the program
// writes as it ends, is the question's outcome and is shown with it. A question already begun
// (for its lead-in) is taken over and ended here.
class console_question {
 public:
  explicit console_question(console& con) : con_(con), uncaught_(std::uncaught_exceptions()) { con_.begin_question(); }
  ~console_question() {
    if (std::uncaught_exceptions() == uncaught_) con_.end_question();
  }
  console_question(const console_question&) = delete;
  console_question& operator=(const console_question&) = delete;

 private:
  console& con_;
  int uncaught_;
};

// Standard output and standard input. Every line is sent on its way as it ends (written to the
// descriptor directly, so that a write blocked on a full pipe returns at a signal), and every
// write is checked: a failure is recorded (see flush_and_check), the text that standard output did
// not take and all later console text go to standard error instead, so that no message is lost,
// and the run goes on, since its report is its record. A broken pipe (the reader has gone) is a
// lost console: the run is asked to stop (stop_course.hpp). Once a stop is asked for, the console
// never waits for a reader: what standard output does not take at once goes to standard error.
// When standard input is a terminal and standard output is not (`taven run.inp > log.txt`), the
// text of every question and pause (its lead-in, its prompt and its outcome, see begin_question)
// goes to standard error as well, so that the user sees what is asked and what came of the
// answer; not when standard error is the same file as standard output (`> log.txt 2>&1`), where
// it would stand twice. An answer typed at the terminal has ended the prompt's line there with
// its Enter: end_answered_prompt then ends it only in a file or pipe on standard output.
class stdio_console final : public console {
 public:
  // Keeps the three standard descriptors taken: one that is closed is opened on /dev/null,
  // read-only, so that no file the program opens later gets its number (console text would then
  // go into that file), and a write to a closed output still fails.
  stdio_console();
  ~stdio_console() override;

  // The exit status of a program whose run ended with `status`: flushes standard output and, when
  // a write to it has failed, tells so on standard error (" FATAL: Cannot write to standard
  // output: <reason>", unless the run's stop told it) and returns exit status 1.
  int exit_status(int status);

 protected:
  void write_text(std::string_view text, bool end) override;
  void flush() override;
  // Reads standard input directly (not through stdio), in chunks, so that a wait for an answer
  // can be ended by a signal (see wait_for_input).
  console_read read_raw(std::string& line) override;
  void write_answered_prompt_end() override;

 private:
  // Writes `text` whole to `fd`, going on after a signal; once a stop is asked for, only what the
  // descriptor takes without waiting. 0, or the errno of the failure (EAGAIN: it would wait).
  // `text` is left holding what was not written.
  static int send(int fd, std::string_view& text);
  // Reads the next chunk of standard input into input_buffer_; false at its end.
  bool fill_input();
  static constexpr std::size_t input_chunk = 4096;

  bool to_stderr_ = false;  // standard output failed: the console goes to standard error
  bool echo_questions_ = false;  // questions are shown on standard error as well
  bool input_is_terminal_ = false;
  bool answer_ended_at_terminal_ = false;  // the last answer line was ended by Enter at a terminal
  std::string pending_;     // console text not sent yet (an open line shown, a line ended)
  std::string input_buffer_;
  std::size_t input_next_ = 0;
  bool input_ended_ = false;
};

// A console in memory: collects everything written, answers reads from a script, and once the
// script is used up gives `after_answers` (end of input unless told otherwise). For tests.
class memory_console final : public console {
 public:
  explicit memory_console(std::vector<std::string> answers = {}, console_read after_answers = console_read::end_of_input)
      : answers_(std::move(answers)), after_answers_(after_answers) {}
  // Everything written so far, lines ended by '\n', the open line last.
  std::string output() const { return written_ + std::string(unshown_text()); }

 protected:
  void write_text(std::string_view text, bool end) override;
  void flush() override {}
  console_read read_raw(std::string& line) override;

 private:
  std::vector<std::string> answers_;
  console_read after_answers_;
  std::size_t next_answer_ = 0;
  std::string written_;
};

}  // namespace taven
