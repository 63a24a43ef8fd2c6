// Memory set aside when a program starts and given back when its run runs out of memory, so that
// the stop still has room to print its message, end the open files with their stop lines and
// remove its temporary files. The reserve is the program's own (one per process, like its signal
// handlers), taken once by main before the run.
#pragma once

namespace taven {

// Sets the reserve aside; does nothing when it is already set aside or cannot be (the run then
// goes without it).
void set_aside_memory_reserve() noexcept;

// Gives the reserve back to the system. Safe to call more than once.
void release_memory_reserve() noexcept;

}  // namespace taven
