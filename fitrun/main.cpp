// taven: fits surplus-production models to catch, effort and abundance-index series.
#include <exception>
#include <memory>
#include <string>

#include "common/console.hpp"
#include "common/interrupt.hpp"
#include "common/stop.hpp"
#include "fitrun/fitting_main.hpp"
#include "fitrun/stopped_run.hpp"
#include "state/taven_run.hpp"

int main(int argc, char** argv) {
  taven::install_interrupt_handlers();
  taven::stdio_console con;
  // The run state holds large fixed tables: it lives on the heap.
  auto run = std::make_unique<taven::taven_run>(con);
  int status = taven::exit_normal;
  try {
    taven::fitting_main(*run, argc, argv);
  } catch (const taven::program_stop& stop) {
    status = taven::end_stopped_run(*run, stop);
  } catch (const std::exception& error) {
    taven::begin_stop();  // from here a signal waits for the stop's record
    status = taven::end_stopped_run(*run, {taven::exit_fatal, std::string(" FATAL: ") + error.what()});
  }
  status = taven::close_outputs(*run, status);
  status = con.exit_status(status);
  // An interrupted run, its files ended, ends by its signal (status 128 + the signal's number).
  taven::end_if_interrupted();
  return status;
}
