#include "common/held_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "common/run_files_stage.hpp"
#include "common/signal_handlers.hpp"
#include "common/stop.hpp"
#include "common/temporary_files.hpp"

namespace taven {

namespace {

// Renames `from` to `to` unless something stands at `to`: 0, EEXIST when something does, or the
// errno of another failure. A file system that cannot refuse to replace in the rename itself (no
// RENAME_NOREPLACE) is asked first whether the name is free: the names moved to here carry this
// process's number, which no other process of this system has while it runs, so none takes a
// free one meanwhile.
int rename_without_replacing(const char* from, const char* to) noexcept {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat standing {};
  if (::lstat(to, &standing) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return std::rename(from, to) == 0 ? 0 : errno;
}

// Removes the name `path`: whether it is gone (a name already gone counts).
bool removed(const char* path) noexcept { return ::unlink(path) == 0 || errno == ENOENT; }

}  // namespace

void held_files::hold(std::string temporary, std::string target, std::string shown, int slot) {
  // The name under which an earlier file at the target is kept during the placement is made now,
  // so that the placement itself allocates nothing.
  numbered_name earlier(target, ".earlier-");
  files_.push_back({std::move(temporary), std::move(target), std::move(shown), slot, std::move(earlier)});
}

int held_files::keep_earlier(held& file) noexcept {
  struct stat standing {};
  if (::lstat(file.target.c_str(), &standing) != 0) return errno == ENOENT ? 0 : errno;
  // Only a plain file is kept: a folder put in the way makes the rename fail, and stays as it is.
  if (!S_ISREG(standing.st_mode)) return 0;
  // A kept name that is taken (a leftover of a killed run whose process had this one's number)
  // is passed over for the next.
  for (int tries = 0; tries < numbered_name::tries; ++tries, file.earlier.renumber()) {
    if (::link(file.target.c_str(), file.earlier.c_str()) == 0) {
      file.earlier_kept = kept_as::link;
      // A second name of a file that still stands at its own: whoever removes it loses nothing.
      file.earlier_slot = register_temporary(file.earlier.c_str());
      return 0;
    }
    if (errno == EEXIST) continue;
    // A file system without hard links: the file moves aside and comes back if the step is taken
    // back. It is the user's file, so it is not registered as a temporary one that a second signal
    // would remove.
    const int err = rename_without_replacing(file.target.c_str(), file.earlier.c_str());
    if (err == 0) {
      file.earlier_kept = kept_as::moved;
      return 0;
    }
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

void held_files::place_all() {
  std::size_t failed = 0;
  int err = 0;
  {
    const stop_signals_held signals_wait;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      err = keep_earlier(files_[i]);
      if (err != 0) {
        failed = i;
        break;
      }
    }
    for (std::size_t i = 0; i < files_.size() && err == 0; ++i) {
      held& file = files_[i];
      if (std::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        err = errno;
        failed = i;
        break;
      }
      file.placed = true;
      note_file_changed();
      unregister_temporary(file.slot);
      file.slot = -1;
    }
    if (err == 0) {
      // Every file is in place: what stood before them goes.
      for (held& file : files_) {
        if (file.earlier_kept != kept_as::nothing) ::unlink(file.earlier.c_str());
        unregister_temporary(file.earlier_slot);
      }
      files_.clear();
      return;
    }
    take_back();
  }
  std::string message = file_failure_message("replace", files_[failed].shown, err);
  for (const held& file : files_) message += left_after_take_back(file);
  files_.clear();
  fatal_stop(message);
}

void held_files::take_back() noexcept {
  for (held& file : files_) {
    if (file.placed) {
      // The earlier file takes its name again over this run's; where none stood, the name goes.
      if (file.earlier_kept == kept_as::nothing) {
        if (removed(file.target.c_str())) file.placed = false;
      } else if (std::rename(file.earlier.c_str(), file.target.c_str()) == 0) {
        file.earlier_kept = kept_as::nothing;
        file.placed = false;
      }
    } else {
      file.temporary_left = !removed(file.temporary.c_str());
      // A file moved aside comes back; a link's second name goes (the file stands at its own).
      if (file.earlier_kept == kept_as::moved) {
        if (std::rename(file.earlier.c_str(), file.target.c_str()) == 0) file.earlier_kept = kept_as::nothing;
      } else if (file.earlier_kept == kept_as::link) {
        if (removed(file.earlier.c_str())) file.earlier_kept = kept_as::nothing;
      }
    }
    unregister_temporary(file.slot);
    file.slot = -1;
    // What could not be undone stays where it is, for the user to take: it is named after the
    // FATAL line.
    unregister_temporary(file.earlier_slot);
    file.earlier_slot = -1;
  }
}

std::string held_files::left_after_take_back(const held& file) {
  std::string lines;
  if (file.placed) lines += "\n NOTE: This run's file " + file.target + " is left in place.";
  if (file.earlier_kept == kept_as::moved || (file.earlier_kept == kept_as::link && file.placed)) {
    lines += "\n NOTE: The earlier file " + file.target + " is kept as " + file.earlier.str() + ".";
  } else if (file.earlier_kept == kept_as::link) {
    lines += "\n NOTE: The earlier file " + file.target + " stands as it was; its second name " + file.earlier.str() +
             " is left.";
  }
  if (file.temporary_left) lines += "\n NOTE: This run's temporary file " + file.temporary + " is left.";
  return lines;
}

void held_files::drop_all() noexcept {
  for (const held& file : files_) {
    ::unlink(file.temporary.c_str());
    unregister_temporary(file.slot);
  }
  files_.clear();
}

}  // namespace taven
