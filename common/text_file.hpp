// An output text file built line by line with the edit descriptors of line_builder. The last line
// may stay open: the next field continues it, and columns count from the start of the whole
// line. Opening, every write and closing are checked: a failure is a fatal stop whose message
// names the file and the system's reason. Closing ends an open last line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/line_builder.hpp"

namespace taven {

class text_file final : public line_builder {
 public:
  enum class open_mode { replace, append };

  text_file() = default;
  ~text_file() override;  // closes an open file without stopping (use close() to check)

  // Opens `path` for writing; `replace` empties an existing file, `append` adds to its end.
  void open(const std::string& path, open_mode mode = open_mode::replace);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // Ends an open last line, flushes and closes. Does nothing when the file is not open.
  void close();

 protected:
  void emit_line(std::string_view line) override;

 private:
  [[noreturn]] void fail(const char* action);
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace taven
