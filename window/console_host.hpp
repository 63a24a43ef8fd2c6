// Runs one program on the worker thread with its console bound to a console window: the
// program's text appears in the window, its reads take the lines typed there, and a stop shows
// its message in the window, which stays open. Closing the window cancels the program's reads,
// the one waiting and every later one: a question waiting for its answer takes that as a refusal.
// Closing it while the run goes on otherwise stops the run at its next check, with status 1 and
// window_closed_message. A signal that asks the program to end (Ctrl-C, SIGTERM, SIGHUP; see
// common/stop_course.hpp) stops the run the way it stops tavenp: the run's loops and writers find
// it at their next check, and a read waiting for a typed line ends at once.
//
// The run's end reaches the window even when memory has run out: the stop's lines that cannot be
// shown for want of memory are told on standard error (" FATAL: The run ran out of memory."), and
// an end that the worker cannot hand over is found by the window's thread.
//
// A stop asked for while the worker waits in a system call (an open or a write on a FIFO that
// nobody reads) must reach it there: the host wakes the worker (worker_thread::wake) every 100 ms
// from the moment the stop is asked for until it has begun, also while wait() waits for the run's
// end, so that a wake that comes just before the worker begins to wait is not lost.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

#include "window/answer_queue.hpp"
#include "window/window_console.hpp"
#include "window/worker_thread.hpp"

namespace taven {

class console_window;

class console_host final : public QObject, private console_display {
  Q_OBJECT

 public:
  // The program: runs with the given console and gives its exit status; it may also end by a
  // stop (program_stop), whose message and status count as for the console programs.
  using program = std::function<int(console&)>;

  // `window` must outlive the host.
  explicit console_host(console_window& window);
  // Cancels the program's reads and waits for the run to end.
  ~console_host() override;

  // Runs `body` on `worker`, a worker thread made earlier that waits for its task (tavenpw makes
  // it before the window's toolkit starts), or on a worker thread with a 32 MiB stack made now
  // when `worker` is null (once). Throws std::system_error when a thread made now cannot be made
  // (and std::bad_alloc), before the run has begun; the worker given then ends without a task.
  void start(program body, std::unique_ptr<worker_thread> worker = nullptr);
  // Waits for the run to end (returns at once when none was started).
  void wait();
  // Cancels the program's reads and asks a run still going to stop at its next check, with
  // status 1 and `message` (a string literal), as closing the window does.
  void stop_run(const char* message);
  bool finished() const { return finished_.load(); }
  // The run's exit status; meaningful once finished() is true.
  int status() const { return status_.load(); }

 signals:
  void output(const QString& text);
  void line_awaited();
  void ended(int status);
  // A signal asked the program to end; the run stops at its next check (see finished()).
  void interrupt_requested();

 public:
  // The line that a run stopped by closing its window ends with.
  static constexpr const char* window_closed_message =
      " FATAL: The window was closed before the run ended; the files of this run are incomplete.";

 private:
  void show_text(std::string_view text, bool end) override;
  void awaiting_line() override;
  void run(const program& body);
  // Looks for a signal that asked the program to end; ends a waiting read when one came. Wakes
  // the worker while a stop is asked for and has not begun.
  void watch_for_interrupt();
  // The window closes: no more lines; a run still going is asked to stop.
  void window_closing();
  void wake_stopping_worker();

  console_window& window_;
  answer_queue answers_;
  window_console console_{*this, answers_};
  std::unique_ptr<worker_thread> worker_;
  std::atomic<bool> finished_{false};
  std::atomic<int> status_{0};
  // Set by the worker when it could not tell the window of the run's end (no memory for the
  // event); the window's thread then shows the end itself.
  std::atomic<bool> end_untold_{false};
  // Set once a signal was seen.
  bool interrupt_seen_ = false;
  // stop_run asked the run to stop.
  bool program_asked_stop_ = false;
  // The signal handler only records the signal; this timer of the window's thread looks for it.
  QTimer interrupt_watch_;
};

}  // namespace taven
