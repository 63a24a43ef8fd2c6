// Memory set aside when a program starts and given back when its run runs out of memory, so that
// the stop still has room: for the exception that carries it (the C++ library's own emergency
// memory is not there under a low limit) and for its lines (its message, the ends of the open
// files) and the removal of its temporary files. The reserve is the program's own (one per
// process, like its signal handlers), taken once by main before the run.
#pragma once

#include <cstddef>

namespace taven {

// The size of the reserve: far more than the exception of a failed allocation and a stop's lines
// need. Given back, it serves the allocator's next small requests.
inline constexpr std::size_t memory_reserve_size = 64 * 1024;

// Sets the reserve aside and makes a failed allocation (operator new) give it back before it
// throws std::bad_alloc; threads whose allocations fail at the same moment give it back once.
// False when the reserve cannot be had: memory is too short for a run to begin (or even to stop in
// order), and the program says so and ends at once (tell_memory_exhausted).
bool set_aside_memory_reserve() noexcept;

// Writes " FATAL: The run ran out of memory." on standard error with a call that needs no memory,
// for a program that cannot begin its run or end it in order for want of memory.
void tell_memory_exhausted() noexcept;

}  // namespace taven
