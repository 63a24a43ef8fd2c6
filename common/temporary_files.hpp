// Temporary files: a file made whole under a name of its own beside the file it will replace or
// become, so that no cut file ever stands under the real name; and the registry of the temporary
// files that exist, which the signal handler empties when a second signal ends the program at
// once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace taven {

// A name beside the file `target`: `target` with "<kind><process>-<n>" added, <n> counting the
// names this process has made, so that no two names it makes are the same. Making it
// allocates; renumber() then gives it the next number in place without allocating, so that a
// caller that must not allocate can pass over a name that is taken (a leftover of a killed run
// whose process had the same number).
class numbered_name {
 public:
  numbered_name(const std::string& target, std::string_view kind);

  // The next number of this process in place of the one the name has. Allocates nothing.
  void renumber() noexcept;

  const char* c_str() const noexcept { return text_.data(); }
  std::string str() const { return text_.data(); }

  // How many numbers a maker of such names tries before a name that is still taken counts as a
  // failure.
  static constexpr int tries = 100;

 private:
  std::vector<char> text_;     // the name and its end, with room for the longest number
  std::size_t number_at_ = 0;  // where the number begins
};

// A name for a temporary file beside `target`: `target` with ".tmp-<process>-<n>" added (see
// numbered_name), so that two files in flight never share one.
std::string temporary_name_beside(const std::string& target);

// A writer registers the name of a temporary file right after creating it and unregisters it when
// the file is renamed or removed. Register returns a slot (-1 when the table is full or the name
// too long: the file is then only removed by the orderly stop). Neither allocates.
int register_temporary(const char* path) noexcept;
void unregister_temporary(int slot) noexcept;

// Creates the temporary file `path` (a new file, for writing, closed on exec) and registers it, in
// one step that a second signal cannot cut between the two (the stop signals wait for it), so
// that no file is left that its handler would not remove. The descriptor, or -1 with errno set;
// `slot` gets the registry's slot (see register_temporary).
int create_registered_temporary(const char* path, int& slot) noexcept;

// Removes every registered temporary file: the handler of a second signal calls it, so it makes
// only async-signal-safe calls. A slot it has taken stays taken: the program ends in that handler.
void remove_registered_temporaries() noexcept;

}  // namespace taven
