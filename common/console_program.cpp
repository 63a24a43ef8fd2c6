#include "common/console_program.hpp"

#include <exception>

#include "common/memory_reserve.hpp"
#include "common/signal_handlers.hpp"
#include "common/stop.hpp"

namespace taven {

int console_program_main(console_run run, int argc, char** argv) {
  install_interrupt_handlers();
  if (!set_aside_memory_reserve()) {
    tell_memory_exhausted();
    return exit_fatal;
  }
  int status = exit_fatal;
  try {
    stdio_console con;
    status = con.exit_status(run(con, argc, argv));
  } catch (const std::exception&) {
    // Memory ran out even for the stop's own lines (the run's files are closed and its temporary
    // files removed as the run state went).
    tell_memory_exhausted();
    status = exit_fatal;
  }
  // An interrupted run, its files ended, ends by its signal (status 128 + the signal's number).
  end_if_interrupted();
  return status;
}

}  // namespace taven
