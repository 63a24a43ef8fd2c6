// tavenpw: tavenp in a console window. The projection runs on a worker thread; the window shows
// its console text and serves its reads, and stays open when the run ends. The exit status,
// given when the window is closed, is the run's.
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <string>
#include <vector>

#include "common/memory_reserve.hpp"
#include "common/signal_handlers.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "projection/projection_main.hpp"
#include "window/console_host.hpp"
#include "window/console_window.hpp"
#include "window/worker_thread.hpp"

int main(int argc, char** argv) {
  taven::install_interrupt_handlers();
  if (!taven::set_aside_memory_reserve()) {
    taven::tell_memory_exhausted();
    return taven::exit_fatal;
  }
  // The worker is woken by a signal of the program's own; its handler is in place before any
  // thread starts, so that no thread meets it at its default action, which ends the program.
  taven::install_wake_handler();
  // The signals that stop a run go to the worker thread, which unblocks them, so that they end a
  // system call it waits in: every other thread, the toolkit's included, is made with them
  // blocked.
  taven::block_stop_signals();
  // QApplication takes its own options (-platform and the like) out of the arguments.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tavenpw"));
  // The arguments after the program's name, byte for byte as given: they name files.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  taven::console_window window(QStringLiteral("tavenpw"));
  window.show();
  taven::console_host host(window);
  try {
    host.start([args](taven::console& con) { return taven::run_tavenp(con, args); });
  } catch (const std::exception& error) {
    taven::begin_stop();
    QMessageBox::critical(&window, window.windowTitle(), QString::fromUtf8(error.what()));
    return taven::exit_fatal;
  }
  // A signal that asks the program to end (Ctrl-C, SIGTERM, SIGHUP) stops the run as in tavenp,
  // then closes the window: the program ends by that signal once the run has ended its files.
  // Once the run has ended, the window's thread takes the signals, so that one still closes the
  // window (a signal that came meanwhile is taken at once).
  QObject::connect(&window, &taven::console_window::finished, [] { taven::unblock_stop_signals(); });
  const auto quit_when_interrupted = [&host] {
    if (taven::stop_course().signal() != 0 && host.finished()) QApplication::quit();
  };
  QObject::connect(&host, &taven::console_host::interrupt_requested, quit_when_interrupted);
  QObject::connect(&window, &taven::console_window::finished, quit_when_interrupted);
  QApplication::exec();
  // The window is closed; a run still going was asked to stop and ends its files first.
  host.wait();
  const int status = host.status();
  taven::end_if_interrupted();
  return status;
}
