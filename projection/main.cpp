// tavenp: projects the bootstrap trials of a taven run under future yields or fishing rates.
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/interrupt.hpp"
#include "projection/projection_main.hpp"

int main(int argc, char** argv) {
  taven::install_interrupt_handlers();
  taven::stdio_console con;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // A failed write to standard output turns the status into 1.
  const int status = con.exit_status(taven::run_tavenp(con, args));
  // An interrupted run, its files ended, ends by its signal (status 128 + the signal's number).
  taven::end_if_interrupted();
  return status;
}
