#include "common/stop.hpp"

namespace taven {

void stop_program(int status, std::string_view message) {
  throw program_stop{status, std::string(message)};
}

}  // namespace taven
