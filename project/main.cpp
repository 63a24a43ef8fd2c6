// tavenp: projects the bootstrap trials of a taven run under future yields or fishing rates.
#include <string>
#include <vector>

#include "common/console.hpp"
#include "project/projection_main.hpp"

int main(int argc, char** argv) {
  taven::stdio_console con;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // A failed write to standard output turns the status into 1.
  return con.exit_status(taven::run_tavenp(con, args));
}
