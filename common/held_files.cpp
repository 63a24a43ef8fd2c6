#include "common/held_files.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "common/run_files_stage.hpp"
#include "common/stop.hpp"
#include "common/temporary_files.hpp"

namespace taven {

void held_files::hold(std::string temporary, std::string target, std::string shown, int slot) {
  files_.push_back({std::move(temporary), std::move(target), std::move(shown), slot});
}

void held_files::place_all() {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const held& file = files_[i];
    if (std::rename(file.temporary.c_str(), file.target.c_str()) == 0) {
      note_file_changed();
      unregister_temporary(file.slot);
      continue;
    }
    const int err = errno;
    const std::string message = file_failure_message("replace", file.shown, err);
    // The files placed already go again: the earlier files of their names were removed when the
    // run began, so what stays is no file, as for a run that stopped before this point.
    for (std::size_t j = 0; j < i; ++j) ::unlink(files_[j].target.c_str());
    files_.erase(files_.begin(), files_.begin() + static_cast<std::ptrdiff_t>(i));
    drop_all();
    fatal_stop(message);
  }
  files_.clear();
}

void held_files::drop_all() noexcept {
  for (const held& file : files_) {
    ::unlink(file.temporary.c_str());
    unregister_temporary(file.slot);
  }
  files_.clear();
}

}  // namespace taven
