// tavenpw: tavenp in a console window. The projection runs on a worker thread; the window shows
// its console text and serves its reads, and stays open when the run ends. The exit status,
// given when the window is closed, is the run's.
#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/memory_reserve.hpp"
#include "common/signal_handlers.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "projection/projection_main.hpp"
#include "window/console_host.hpp"
#include "window/console_window.hpp"
#include "window/worker_thread.hpp"

namespace {

// The line of a run stopped because the window's thread ran out of memory.
constexpr const char* memory_stop_message = " FATAL: The run ran out of memory.";

// The address space that the toolkit, the window and the run must find free when the toolkit
// starts: twice what they take without a display (the toolkit and its window about 5 MiB, the run
// about 9 MiB), for a display's libraries and what varies from one system to another.
constexpr std::size_t room_for_window = std::size_t{32} * 1024 * 1024;

// Whether `bytes` of address space can be had now (under a limit such as ulimit -v). Only looked
// at: the range is given back at once, and no memory is touched.
bool address_space_free(std::size_t bytes) noexcept {
  void* range = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) return false;
  ::munmap(range, bytes);
  return true;
}

// Writes " FATAL: Cannot start the run's thread: <reason>" on standard error, with calls that
// need no memory (memory is what a thread most often cannot be made for).
void tell_thread_not_started(int err) noexcept {
  const char* const parts[] = {" FATAL: Cannot start the run's thread: ", std::strerror(err), "\n"};
  for (const char* part : parts) static_cast<void>(::write(STDERR_FILENO, part, std::strlen(part)));
}

// The window, its toolkit and the run on `worker`; the run's exit status once the window is
// closed. Throws (std::bad_alloc) when the toolkit or the window cannot start, and the worker
// then ends without a task; or when the window's thread runs out of memory later, once the run
// has stopped for it.
int run_in_window(int& argc, char** argv, std::unique_ptr<taven::worker_thread> worker) {
  // QApplication takes its own options (-platform and the like) out of the arguments.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tavenpw"));
  // The arguments after the program's name, byte for byte as given: they name files.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  taven::console_window window(QStringLiteral("tavenpw"));
  window.show();
  taven::console_host host(window);
  // A signal that asks the program to end (Ctrl-C, SIGTERM, SIGHUP) stops the run as in tavenp,
  // then closes the window: the program ends by that signal once the run has ended its files.
  // The worker takes the signals, after its run too (standing by), and ends the program itself
  // should this thread not come to close the window.
  const auto quit_when_interrupted = [&host] {
    if (taven::stop_course().signal() != 0 && host.finished()) QApplication::quit();
  };
  QObject::connect(&host, &taven::console_host::interrupt_requested, quit_when_interrupted);
  QObject::connect(&window, &taven::console_window::finished, quit_when_interrupted);
  host.start([args](taven::console& con) { return taven::run_tavenp(con, args); }, std::move(worker));
  try {
    QApplication::exec();
  } catch (const std::exception&) {
    // The window's thread ran out of memory: a run still going stops at its next check, ending
    // its files with the line that says so, and the program ends with status 1 (main).
    host.stop_run(memory_stop_message);
    host.wait();
    throw;
  }
  // The window is closed; a run still going was asked to stop and ends its files first.
  host.wait();
  return host.status();
}

}  // namespace

int main(int argc, char** argv) {
  taven::install_interrupt_handlers();
  if (!taven::set_aside_memory_reserve()) {
    taven::tell_memory_exhausted();
    return taven::exit_fatal;
  }
  // The worker is woken by a signal of the program's own; its handler is in place before any
  // thread starts, so that no thread meets it at its default action, which ends the program.
  taven::install_wake_handler();
  // The worker thread is made first, before the toolkit: a thread that cannot be made is told on
  // standard error before a window could wait for an answer nobody gives. It unblocks the stop
  // signals for itself and waits for its task; a signal that comes meanwhile (this thread takes
  // the signals until it blocks them below) ends the program at once by that signal.
  std::unique_ptr<taven::worker_thread> worker;
  try {
    worker = std::make_unique<taven::worker_thread>();
  } catch (const std::system_error& error) {
    tell_thread_not_started(error.code().value());
    taven::end_if_interrupted();
    return taven::exit_fatal;
  } catch (const std::exception&) {
    taven::tell_memory_exhausted();
    taven::end_if_interrupted();
    return taven::exit_fatal;
  }
  // The signals that stop a run go to the worker thread, which unblocks them, so that they end a
  // system call it waits in: every other thread, the toolkit's included, is made with them
  // blocked.
  taven::block_stop_signals();
  // The toolkit does not stop in order when memory runs out: short of it, it draws into a window
  // it could not allocate (and crashes), ends for want of its platform's library, or waits for
  // ever for a thread it could not make. It starts only with room to spare; without, the program
  // says that the run ran out of memory (the worker, handed no task, ends).
  if (!address_space_free(room_for_window)) {
    taven::tell_memory_exhausted();
    worker.reset();
    taven::end_if_interrupted();
    return taven::exit_fatal;
  }
  int status = taven::exit_fatal;
  try {
    status = run_in_window(argc, argv, std::move(worker));
  } catch (const std::exception&) {
    // Memory ran out as the toolkit or the window started (the worker, handed no task, has ended),
    // or later in the window's thread (the run has stopped for it).
    taven::tell_memory_exhausted();
    status = taven::exit_fatal;
  }
  taven::end_if_interrupted();
  return status;
}
