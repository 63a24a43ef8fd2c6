// How far a run has come in writing its files, in this order: it has changed no file yet; it is
// writing them; its files are complete and in place but for its summary line (taven's last step,
// whose wait a signal may end). The line that ends an interrupted run says which
// (interrupt_message). The writers of common/ note the first file the run creates, replaces,
// appends to or removes; taven's main line notes the last stage as it records a finished run.
#pragma once

#include <atomic>

namespace taven {

enum class run_files_stage : int { unchanged = 0, incomplete = 1, summary_to_come = 2 };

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

// Notes that the run's files are complete and in place, and its summary line is still to come.
inline void note_summary_to_come() noexcept {
  run_files_detail::stage.store(static_cast<int>(run_files_stage::summary_to_come), std::memory_order_relaxed);
}

// Back to unchanged: for tests, which record several runs in one process (clear_stop_course).
inline void clear_files_stage() noexcept { run_files_detail::stage.store(0); }

}  // namespace taven
