// Stand-ins for five calls of the C library, linked into the test programs of common/ and
// report/: a test can play a file system that gives no lock or no hard link, or cannot refuse to
// replace a file in a rename, another run that holds a lock or links a file first, a leftover
// that stands at a name, a disk that fails when a file is synchronised, or a folder that refuses
// a file its new name. While a test sets nothing, every call goes to the system unchanged.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace taven::test_support {

// 0 passes the call to the system; an errno makes every call fail with it.
extern std::atomic<int> flock_error;
extern std::atomic<int> link_error;
extern std::atomic<int> fsync_error;

// The first `rename_failures` renames (1 unless set) whose new name ends with `rename_failing_end`
// (when it is not empty) fail with `rename_error`; later ones (an earlier file put back) go to the
// system.
extern std::atomic<int> rename_error;
extern std::atomic<int> rename_failures;
extern std::string rename_failing_end;

// 0 passes the call to the system; an errno makes every renameat2 with flags fail with it (EINVAL:
// a file system that cannot refuse to replace a file in a rename).
extern std::atomic<int> rename_flags_error;

// When not empty: the first link, rename or renameat2 whose new name holds it finds a file
// standing there, which the stand-in makes first with the text "a leftover\n" (a file left at
// that name by a killed run).
extern std::string name_taken_once;

// Runs once inside the next link (or fsync) call, before the call does its work: another run that
// links its file first, or appends its line meanwhile.
extern std::function<void()> before_next_link;
extern std::function<void()> before_next_fsync;

// Back to the system's calls.
void restore_system_calls();

}  // namespace taven::test_support
