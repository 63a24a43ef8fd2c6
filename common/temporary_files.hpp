// Temporary files: a file made whole under a name of its own beside the file it will replace or
// become, so that no cut file ever stands under the real name.
#pragma once

#include <string>

namespace taven {

// A name for a temporary file beside `target`: `target` with ".tmp-<process>-<n>" added, <n>
// counting the names this process has made, so that two files in flight never share one.
std::string temporary_name_beside(const std::string& target);

}  // namespace taven
