// An output text file built line by line with the edit descriptors of line_builder. The last line
// may stay open: the next field continues it, and columns count from the start of the whole
// line. Opening, every write and closing are checked: a failure is a fatal stop whose message
// names the file and the system's reason. Closing ends an open last line. An interrupted run
// (stop_course.hpp) stops right after the line it is writing, so a file ends with whole lines; a
// write or open blocked on a pipe or FIFO that nobody reads returns at the signal, and the run
// stops there (such a file may then end mid-line). Once a stop is asked for or has begun, a file
// no longer waits for its reader: it is made non-blocking, and what a pipe or FIFO does not take
// at once (a write, the flush at close or abandon) is dropped without a failure, so that the
// stop's own status stands.
//
// Every file the run creates, replaces, appends to or removes is noted (note_file_changed), so
// that an interruption before the first one can say that no file was changed.
//
// How the file reaches the disk depends on the open mode, so that a failed run (a full disk, a
// fatal stop part-way) never leaves a cut file where a whole one stood:
//   - replace: the file is emptied and written in place as the lines come. For the report, which
//     is the run's record as it goes.
//   - append: lines are added to the end of the file as they come.
//   - replace_whole: for files written whole (the R data files, the table file and the like).
//     The lines go to a temporary file in the same folder, named after the file with
//     ".tmp-<process>-<n>" added, created with the old file's permissions (or the default ones for
//     a new file). A successful close flushes it to the disk and renames it over the file in one
//     step. A failed write or close, or a file that is destroyed without being closed (a fatal
//     stop unwinding past its writer), removes the temporary file and leaves the old file as it
//     was. A name that is a symbolic link is followed: the file it points to is replaced. A name
//     of a device, pipe or socket is written in place, as in replace. Opened with a holder
//     (held_files), the complete temporary file is handed to it at close and takes its name only
//     when the run places its files.
//   - append_whole: for a line added to a shared file (the summary file). The lines are held in
//     memory and appended at close in one piece by append_to_shared_file (shared_append.hpp): a
//     new file is made whole, an existing one appended to under its lock, a failed append leaves
//     the file as it was, and a run stopped before its close leaves no file. Lines marked as the
//     file's header (mark_header) go only into a file that has nothing yet.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/line_builder.hpp"
#include "common/temporary_files.hpp"

namespace taven {

class held_files;

class text_file final : public line_builder {
 public:
  enum class open_mode { replace, append, replace_whole, append_whole };

  text_file() = default;
  // Closes an open file without stopping (use close() to check); a replace_whole or append_whole
  // file that was not closed is dropped (its old contents stay).
  ~text_file() override;
  text_file(const text_file&) = delete;
  text_file& operator=(const text_file&) = delete;

  // Opens `path` for writing in `mode` (see above). A replace_whole file opened with `holder`
  // goes to it at close, instead of taking its name then.
  void open(const std::string& path, open_mode mode = open_mode::replace, held_files* holder = nullptr);
  bool is_open() const { return file_ != nullptr || appending_; }
  const std::string& path() const { return path_; }

  // Ends an open last line and puts the file in place (see the open modes). Does nothing when the
  // file is not open.
  void close();

  // replace and append: ends an open last line, writes out what is buffered and, for a plain
  // file, has the system put it on the disk, so that a failure shows now (a full disk, the
  // file-size limit) as a failed write. The file stays open. Does nothing for the other modes.
  void write_out();

  // append_whole: the lines written since the open are the file's header; close writes them only
  // into a file that has nothing yet (see shared_append.hpp). An open line is ended first.
  void mark_header();

  // append_whole: why the last close could not lock the file and appended without the lock
  // (errno); 0 when it held the lock.
  int lock_error() const { return lock_error_; }

  // Drops a replace_whole or append_whole file without putting it in place (the old contents
  // stay); closes a file of the other modes as the destructor does. Never stops the program.
  void abandon();

 protected:
  void emit_line(std::string_view line) override;

 private:
  [[noreturn]] void fail(const char* action);
  // Opens `path` for writing, emptied or (`append`) to add to it; a FIFO that nobody reads yet is
  // waited for, and one signal stops the run there.
  std::FILE* open_stream(const std::string& path, bool append);
  // Stops the run after a failed write or flush (errno tells why); a write that a signal ended
  // closes the file where it stands and stops as the signal asked.
  [[noreturn]] void failed_write();
  // Once a stop is under way, makes the file non-blocking (once), so that no write waits for a
  // reader that does not read.
  void stop_waiting();
  // After a failed write or flush of a file made non-blocking for a stop, whose reader would have
  // kept it waiting (EAGAIN): throws away what the file did not take (stdio's buffer) and clears
  // the error, so that the file goes on, and returns true. Returns false, touching nothing, after
  // any other failure.
  bool discard_unsent_for_stop();
  void open_temporary();
  void finish_whole();
  void append_pending();
  void drop_temporary();
  // A whole-file text that will not be put in place: its temporary file is removed, an append
  // target not yet written is closed, and nothing kept for it stays (buffered text, open line).
  void drop_unfinished();

  std::FILE* file_ = nullptr;  // replace, append, replace_whole (the temporary file)
  open_mode mode_ = open_mode::replace;
  std::string path_;       // the file's name as given (shown in messages)
  std::string target_;     // replace_whole: the file the temporary one replaces
  std::string temporary_;  // replace_whole: the temporary file, empty when there is none
  std::optional<numbered_name> append_temporary_;  // append_whole: the name under which a new file
                                                   // is made whole, made at open
  int temporary_slot_ = -1;  // its entry in the registry of temporary_files.hpp, -1 when none
  std::string pending_;    // append_whole: the lines held until close
  std::size_t header_size_ = 0;  // append_whole: the header's characters at the start of pending_
  int lock_error_ = 0;     // append_whole: why the last append could not lock its file (errno)
  bool appending_ = false; // append_whole: opened, its lines not appended yet
  bool nonblocking_ = false;  // the file was made non-blocking for a stop
  held_files* holder_ = nullptr;  // replace_whole: takes the finished temporary file at close
};

// Removes an earlier run's file `path` before this run writes a file of that name, so that the old
// file never stands beside this run's report as if it were this run's when the run stops before
// writing its own. Only a plain file goes: a link or a device is left for the writer, which writes
// through it, and a folder is never touched. A failure to remove stops the program.
void remove_earlier_file(const std::string& path);

}  // namespace taven
