// How far a run has come in writing its files, in this order: it has changed no file yet; it is
// writing them; its finished files are complete and in place (held_files::place_all), and only
// what comes after them may still fail: taven's summary line, whose wait a signal may end, the
// close of the report and the console's last lines. The line that ends a stopped run says which
// (interrupt_message, with_placed_files_told). The writers of common/ note the first file the run
// creates, replaces, appends to or removes; the main lines note the last stage once their files
// are placed.
#pragma once

#include <atomic>

namespace taven {

enum class run_files_stage : int { unchanged = 0, incomplete = 1, placed = 2 };

namespace run_files_detail {
extern std::atomic<int> stage;
}  // namespace run_files_detail

inline run_files_stage files_stage() noexcept {
  return static_cast<run_files_stage>(run_files_detail::stage.load(std::memory_order_relaxed));
}

// Notes that the run has created, replaced, appended to or removed a file. Cheap after the first;
// never takes the run back from a later stage.
inline void note_file_changed() noexcept {
  if (files_stage() == run_files_stage::unchanged)
    run_files_detail::stage.store(static_cast<int>(run_files_stage::incomplete), std::memory_order_relaxed);
}

// Notes that the run's finished files are complete and in place.
inline void note_files_placed() noexcept {
  run_files_detail::stage.store(static_cast<int>(run_files_stage::placed), std::memory_order_relaxed);
}

// Back to unchanged: each run begins here (run_taven, run_tavenp), so that runs made one after
// another in one process (the tests') each tell their own stage.
inline void clear_files_stage() noexcept { run_files_detail::stage.store(0); }

}  // namespace taven
