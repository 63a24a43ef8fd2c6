// taven: fits surplus-production models to catch, effort and abundance-index series.
#include <exception>
#include <memory>
#include <string_view>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "fitrun/fitting_main.hpp"
#include "state/taven_run.hpp"

namespace {

// Prints a stop's message: each '\n'-separated piece is one console line, as it stands.
void print_stop_message(taven::console& con, std::string_view message) {
  if (message.empty()) return;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = message.find('\n', start);
    con.a(message.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)).end_line();
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// Closes every output file the run still holds open (an open last line is ended). A failure to
// close is reported and turns the status into a fatal one.
int close_outputs(taven::taven_run& run, int status) {
  try {
    run.report.fit_report.close();
  } catch (const taven::program_stop& stop) {
    print_stop_message(run.con, stop.message);
    return taven::exit_fatal;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  taven::stdio_console con;
  // The run state holds large fixed tables: it lives on the heap.
  auto run = std::make_unique<taven::taven_run>(con);
  int status = taven::exit_normal;
  try {
    taven::fitting_main(*run, argc, argv);
  } catch (const taven::program_stop& stop) {
    if (con.line_is_open()) con.end_line();
    print_stop_message(con, stop.message);
    status = stop.status;
  } catch (const std::exception& error) {
    if (con.line_is_open()) con.end_line();
    con.a(" FATAL: ").a(error.what()).end_line();
    status = taven::exit_fatal;
  }
  return close_outputs(*run, status);
}
