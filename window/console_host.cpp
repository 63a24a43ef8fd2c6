#include "window/console_host.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <exception>
#include <string>
#include <utility>

#include "common/line_builder.hpp"
#include "common/memory_reserve.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "window/console_view.hpp"
#include "window/console_window.hpp"

namespace taven {
console_host::console_host(console_window& window) : window_(window) {
  // Signals emitted on the worker thread reach the window through its event queue, in order.
  connect(this, &console_host::output, &window_, &console_window::show_output, Qt::QueuedConnection);
  connect(this, &console_host::line_awaited, &window_, &console_window::awaiting_line, Qt::QueuedConnection);
  connect(this, &console_host::ended, &window_, &console_window::run_ended, Qt::QueuedConnection);
  connect(&window_.view(), &console_view::line_entered, this,
          [this](const QString& line) {
            answers_.push(line.toStdString());
            window_.run_started();
          });
  connect(&window_, &console_window::closing, this, &console_host::window_closing);
  connect(&interrupt_watch_, &QTimer::timeout, this, &console_host::watch_for_interrupt);
  interrupt_watch_.start(100);
}

void console_host::watch_for_interrupt() {
  if (end_untold_.exchange(false)) {
    // The worker had no memory for the event that tells the window of the run's end: the window
    // shows the text that came before it, then the end.
    QCoreApplication::sendPostedEvents(&window_, QEvent::MetaCall);
    window_.run_ended(status_);
  }
  wake_stopping_worker();
  if (interrupt_seen_ || stop_course().signal() == 0) return;
  interrupt_seen_ = true;
  // No line will come now: a read waiting for one returns, and the run stops there.
  answers_.close();
  emit interrupt_requested();
}

void console_host::window_closing() { stop_run(window_closed_message); }

void console_host::stop_run(const char* message) {
  // A read waiting for a line is cancelled: a question takes that as a refusal, whatever else
  // was asked.
  answers_.close();
  if (!worker_ || finished_) return;
  program_asked_stop_ = true;
  ask_program_stop(message);
  wake_stopping_worker();
}

void console_host::wake_stopping_worker() {
  if (worker_ && !finished_ && stop_course().asked() && !stop_course().begun()) worker_->wake();
}

console_host::~console_host() {
  answers_.close();
  wait();
}

void console_host::start(program body, std::unique_ptr<worker_thread> worker) {
  if (worker_) return;
  std::function<void()> task = [this, body = std::move(body)] { run(body); };
  window_.run_started();
  if (!worker) {
    worker_ = std::make_unique<worker_thread>(std::move(task));
    return;
  }
  // Nothing that can fail comes after the worker has its task.
  worker_ = std::move(worker);
  worker_->hand(std::move(task));
}

void console_host::wait() {
  if (!worker_) return;
  while (!worker_->join_within(std::chrono::milliseconds(100))) wake_stopping_worker();
  // The request of stop_run has served: a later run in this process must not find it.
  if (program_asked_stop_) withdraw_program_stop();
}

void console_host::show_text(std::string_view text, bool end) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (end) shown += QLatin1Char('\n');
  emit output(shown);
}

void console_host::awaiting_line() { emit line_awaited(); }

void console_host::run(const program& body) {
  int status = exit_fatal;
  try {
    try {
      status = body(console_);
    } catch (const program_stop& stop) {
      write_stop_message(console_, stop.message);
      status = stop.status;
    } catch (const std::exception& error) {
      const program_stop stop = stop_for_exception(error);
      write_stop_message(console_, stop.message);
      status = stop.status;
    }
    if (console_.line_is_open()) console_.end_line();
  } catch (const std::exception&) {
    // Memory ran out even for the stop's own lines (the run's files are closed and its temporary
    // files removed as its run state went): a line that needs no memory tells it on standard
    // error, as the console programs tell it.
    begin_stop();
    tell_memory_exhausted();
    status = exit_fatal;
  }
  status_ = status;
  finished_ = true;
  try {
    emit ended(status);
  } catch (const std::exception&) {
    // No memory for the event that tells the window: the window's thread finds the end itself
    // (watch_for_interrupt).
    end_untold_ = true;
  }
}

}  // namespace taven
