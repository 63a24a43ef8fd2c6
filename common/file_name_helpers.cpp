/*
 * Resolves a command-line file name to an absolute path and splits a path into directory, stem and
 * extension. full_path_name trims trailing blanks and turns backslashes into slashes. It checks
 * that the file exists and is no directory, then canonicalizes only the directory part and appends
 * the file part unchanged. A link as the last component therefore stays unresolved. Each failure
 * returns its status and leaves `full` either as the trimmed name or blank.
 */
#include "common/file_name_helpers.hpp"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/string_helpers.hpp"

namespace taven {

namespace {

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

int full_path_name(std::string_view name, std::string& full) {
  namespace fs = std::filesystem;
  name = trim_right(name);
  if (name.empty()) {
    full.clear();
    return path_blank;
  }
  // This is checked before any filesystem call, and again after resolution, since the canonical
  // directory can lengthen the path.
  if (name.size() > file_name_length) {
    full.assign(name);
    return path_too_long;
  }
  std::string work(name);
  replace_char(work, '\\', '/');
  std::error_code ec;
  const fs::file_status st = fs::status(work, ec);
  if (ec || !fs::exists(st)) {
    full.assign(name);
    return path_missing;
  }
  if (fs::is_directory(st)) {
    full.assign(name);
    return path_is_directory;
  }
  const std::size_t slash = work.rfind('/');
  std::string directory;
  std::string file_part;
  if (slash == std::string::npos) {
    directory = fs::current_path(ec).string();
    if (ec) {
      full.clear();
      return path_dir_unusable;
    }
    file_part = work;
  } else {
    // "/name" lies in the root directory.
    const std::string dir_part = slash == 0 ? std::string("/") : work.substr(0, slash);
    // The directory must be one that could be entered, as a shell's cd would require.
    if (::access(dir_part.c_str(), X_OK) != 0) {
      full.clear();
      return path_dir_unusable;
    }
    // Links and "." or ".." segments are resolved in the directory only.
    directory = fs::canonical(dir_part, ec).string();
    if (ec) {
      full.clear();
      return path_dir_unusable;
    }
    file_part = work.substr(slash + 1);
  }
  replace_char(directory, '\\', '/');
  // Root stays "/", and the next line keeps it from doubling: "/a" gives directory "/" and full
  // "/a".
  if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  full = (directory == "/" ? std::string() : directory) + "/" + file_part;
  if (full.size() > file_name_length) {
    full.assign(name);
    return path_too_long;
  }
  return path_ok;
}

void split_file_name(std::string_view path, std::string& directory, std::string& stem, std::string& extension,
                     std::size_t extension_length) {
  path = trim_right(path);
  if (path.empty()) {
    stem.clear();
    extension.clear();
    return;
  }
  const std::size_t dot = path.rfind('.');
  const std::size_t sep = path.find_last_of("/\\");
  // Positions counted from 1 as the names are described; 0 when absent.
  const std::size_t d = dot == std::string_view::npos ? 0 : dot + 1;
  const std::size_t s = sep == std::string_view::npos ? 0 : sep + 1;
  directory.assign(s > 1 ? path.substr(0, s - 1) : std::string_view());
  // A dot before the last separator, as in "a.b/c", gives no extension and the whole path as stem.
  if (d > 0 && d > s) {
    stem.assign(path.substr(0, d - 1));
    extension.assign(path.substr(d, extension_length));
  } else {
    stem.assign(path);
    extension.clear();
  }
}

}  // namespace taven
