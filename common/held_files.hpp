// Files of a run that are complete under temporary names and wait for the run to place them.
//
// A run records itself in one order: first every file it writes under its own name as it goes
// (the report, the detail and shape-search files) is written out and checked; only then do the
// files it made whole under temporary names (the BIO file, the R data files, the table file, the
// grid file, the trajectory file) take their names, all together; then the summary line is
// appended. A text_file opened in replace_whole mode with a holder (text_file::open) hands its
// finished temporary file here at close instead of renaming it, so that a failure or a stop
// anywhere before place_all leaves none of them under its name.
#pragma once

#include <string>
#include <vector>

namespace taven {

class held_files {
 public:
  held_files() = default;
  // Removes the temporary files still held (a run that stopped before placing them).
  ~held_files() { drop_all(); }
  held_files(const held_files&) = delete;
  held_files& operator=(const held_files&) = delete;

  // Takes a complete temporary file: `temporary` replaces `target` at place_all; `shown` is the
  // name as the run gave it (for messages); `slot` its entry in the registry of temporary files
  // that a second signal removes (-1 when none), which stays registered while it is held.
  void hold(std::string temporary, std::string target, std::string shown, int slot);

  // Renames every held file over its name, in the order they were held. A rename that fails
  // removes the files this call placed already and every file still held, and stops the run with
  // " FATAL: Cannot replace file <name>: <reason>", so that a run either places all or none.
  void place_all();

  // Removes every held temporary file; nothing takes its name. Never stops the program.
  void drop_all() noexcept;

  bool empty() const { return files_.empty(); }

 private:
  struct held {
    std::string temporary;
    std::string target;
    std::string shown;
    int slot = -1;
  };
  std::vector<held> files_;
};

}  // namespace taven
