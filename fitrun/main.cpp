// taven: fits surplus-production models to catch, effort and abundance-index series.
#include <unistd.h>

#include <exception>

#include "common/console.hpp"
#include "common/memory_reserve.hpp"
#include "common/signal_handlers.hpp"
#include "common/stop.hpp"
#include "fitrun/fitting_main.hpp"

int main(int argc, char** argv) {
  taven::install_interrupt_handlers();
  taven::set_aside_memory_reserve();
  int status = taven::exit_fatal;
  try {
    taven::stdio_console con;
    status = con.exit_status(taven::run_taven(con, argc, argv));
  } catch (const std::exception&) {
    // Memory ran out even for the stop's own lines (the run's files are closed and its temporary
    // files removed as the run state went): a line that needs no memory says so.
    static constexpr char line[] = " FATAL: The run ran out of memory.\n";
    static_cast<void>(::write(STDERR_FILENO, line, sizeof line - 1));
    status = taven::exit_fatal;
  }
  // An interrupted run, its files ended, ends by its signal (status 128 + the signal's number).
  taven::end_if_interrupted();
  return status;
}
