#include "common/temporary_files.hpp"

#include <unistd.h>

#include <atomic>

namespace taven {

namespace {

std::atomic<unsigned> temporary_count{0};

}  // namespace

std::string temporary_name_beside(const std::string& target) {
  return target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(temporary_count++);
}

}  // namespace taven
