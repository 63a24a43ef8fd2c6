// taven: fits surplus-production models to catch, effort and abundance-index series.
#include <cstdio>

#include "common/console.hpp"
#include "common/stop.hpp"

int main(int, char**) {
  taven::stdio_console con;
  try {
    con.free_line("taven: the fitting program is not built yet.");
    return taven::exit_normal;
  } catch (const taven::program_stop& stop) {
    return stop.status;
  }
}
