// Appending a text whole to a file that several runs share: the summary file, to which every run
// of a folder (or of a batch, through the second argument of taven) adds its line.
//
// The text goes in one piece, and no run ever leaves a partial line for later lines to join onto,
// a second header, or a file that stands empty:
//   - A file that does not exist is made whole, its header and the lines, under a temporary name
//     beside it and linked into place, so that it never stands empty or cut. When another run
//     links its file first, this run appends to that one. (On a file system without hard links
//     the file is created empty and written as an existing one; a stop before the lines are in
//     removes it again while nobody has written to it.)
//   - An existing file is appended to under an exclusive lock (flock), waited for in
//     interruptible_wait: one signal ends the wait and nothing is appended. The header goes only
//     into a file that is empty under the lock.
//   - Where the file system gives no lock, the append goes on without it and says why
//     (shared_append_result): the header then goes only into a file this run made, and a failed
//     append cuts the file back only while it still ends with this run's own text, so that no
//     other run's line is ever cut.
//   - A failed write leaves the file as it was (cut back to its old length; a file this append
//     made goes again) and stops the run with " FATAL: Cannot write file <path>: <reason>".
//   - A FIFO is written in place once its reader has come (waited for interruptibly). Once a stop
//     is under way, what it does not take at once is dropped, as by text_file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/temporary_files.hpp"

namespace taven {

struct shared_append_result {
  int lock_error = 0;  // why the file could not be locked (errno); 0 when the lock was held
};

// Appends `text` to the file `path`; its first `header_size` characters are the file's header.
// `temporary` names the temporary file that makes a new file whole (a ".tmp-" name beside `path`,
// made beforehand, so that the append itself allocates no memory: a run appends its summary line
// after its other files are in place, where running out of memory must not stop it); a name that
// is taken (a leftover of a killed run whose process had this one's number) is passed over for
// its next number. A failure stops the run (fatal_stop) with a message naming `path` and the
// system's reason.
shared_append_result append_to_shared_file(const std::string& path, std::string_view text, std::size_t header_size,
                                           numbered_name& temporary);

}  // namespace taven
