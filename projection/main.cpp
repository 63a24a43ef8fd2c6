// tavenp: projects the bootstrap trials of a taven run under future yields or fishing rates.
#include <string>
#include <vector>

#include "common/console_program.hpp"
#include "projection/projection_main.hpp"

int main(int argc, char** argv) {
  return taven::console_program_main(
      [](taven::console& con, int count, char** words) {
        // The arguments after the program's name.
        return taven::run_tavenp(con, std::vector<std::string>(words + (count > 0 ? 1 : 0), words + count));
      },
      argc, argv);
}
