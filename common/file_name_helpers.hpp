// File-name helpers of the fitting program: an absolute path for a name given on the command
// line, and the split of a path into directory, stem (the path without its extension) and
// extension. Both "/" and "\" separate directories; paths produced use "/" only. The current
// directory is never changed.
#pragma once

#include <string>
#include <string_view>

namespace taven {

inline constexpr int file_name_length = 512;

enum full_path_status : int {
  path_ok = 0,            // the file exists; `full` is its absolute path
  path_missing = 1,       // no such file; `full` is the name unchanged
  path_blank = 2,         // the name is blank; `full` is blank
  path_too_long = 3,      // the name, or the absolute path it names, is longer than 512
                          // characters; `full` is the name unchanged (never cut: a cut name
                          // would name another file)
  path_dir_unusable = 4,  // the file exists but its directory cannot be entered; `full` is blank
  path_is_directory = 5,  // the name is that of a directory; `full` is the name unchanged
};

// Resolves `name` (trailing blanks ignored; relative to the current directory) to an absolute
// path with "/" separators and returns the status.
int full_path_name(std::string_view name, std::string& full);

// Splits `path` (trailing blanks ignored). The extension is what follows the last "." when that
// dot lies after the last separator; it is cut to `extension_length` characters. A blank path
// blanks stem and extension and leaves `directory` as it was.
void split_file_name(std::string_view path, std::string& directory, std::string& stem, std::string& extension,
                     std::size_t extension_length = 120);

}  // namespace taven
