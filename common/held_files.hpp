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

#include "common/temporary_files.hpp"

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

  // Renames every held file over its name, in the order they were held, as one step: the stop
  // signals wait until it is over (stop_signals_held), so that a run never places some of its files
  // and not the others, whatever signals come. What stands at a name is kept meanwhile until every
  // file is placed, under the name "<name>.earlier-<process>-<n>" (never one like the run's
  // temporary files): a hard link beside it, or, on a file system without hard links, the file
  // moved aside, a move that never replaces a file. A kept name that is taken (a leftover of a
  // killed run) is passed over for the next one. A rename that fails takes the step back: the
  // files that stood before it stand again as they were (a user's file behind a symbolic link
  // included), a name where nothing stood is removed again, every temporary file goes, and the
  // run stops with " FATAL: Cannot replace file <name>: <reason>". What the take-back cannot undo
  // (its folder refuses it too) stays, and a line after the FATAL one names each such file:
  //   " NOTE: This run's file <name> is left in place."
  //   " NOTE: The earlier file <name> is kept as <kept name>."
  //   " NOTE: The earlier file <name> stands as it was; its second name <kept name> is left."
  //   " NOTE: This run's temporary file <temporary name> is left."
  void place_all();

  // Removes every held temporary file; nothing takes its name. Never stops the program.
  void drop_all() noexcept;

  bool empty() const { return files_.empty(); }

 private:
  // How the file that stood at a target is kept while the files are placed.
  enum class kept_as { nothing, link, moved };
  struct held {
    std::string temporary;
    std::string target;
    std::string shown;
    int slot = -1;
    numbered_name earlier;  // the name under which the file that stood at `target` is kept
    int earlier_slot = -1;
    kept_as earlier_kept = kept_as::nothing;
    bool placed = false;          // this run's file stands at `target`
    bool temporary_left = false;  // the take-back could not remove `temporary`
  };
  // Keeps the file that stands at `file`'s target under its `earlier` name, the first of its
  // numbers that is free. 0, or the errno of the failure. Allocates nothing.
  static int keep_earlier(held& file) noexcept;
  // Takes the placement back (see place_all), and records in each file what stays. Allocates
  // nothing.
  void take_back() noexcept;
  // The lines that name what the take-back left of `file` (see place_all), each after a '\n'.
  static std::string left_after_take_back(const held& file);
  std::vector<held> files_;
};

}  // namespace taven
