// For a test program that makes allocations fail: linked with testing/failing_operator_new.cpp,
// which replaces the global operator new and delete. Every allocation that may throw goes through
// allocation_fails, which the program defines (and counts or chooses as it will); one that it
// fails throws std::bad_alloc, as a real one does when memory is short. An allocation that may
// fail without an exception (a sort's scratch buffer) has a way on without it: it is neither asked
// about nor failed.
#pragma once

// Whether the allocation now asked for fails. Defined by the test program; called for every
// allocation that may throw, from any thread, so it must not allocate itself.
bool allocation_fails() noexcept;
