// Reading a text file line by line with bounded memory. Every text file the programs read (the
// input file, taven.ini, the projection program's control and BIO files) is read through this
// reader, so that no file can make a program grow without bound or never end: a line longer than
// max_line_length characters stops the program with a message naming the file and the line.
//
// Lines: a line ends at '\n' or at the end of the file; a carriage return before the line end is
// dropped (files written on Windows read like others). A UTF-8 byte-order mark at the very start
// of the file (EF BB BF, as many Windows editors write it) is skipped. Lines are numbered from 1.
// The reader never allocates after opening: its line buffer holds max_line_length characters.
//
// The file is read with read(2) in blocks. Before each block the reader waits for data the way a
// question waits for its answer (wait_for_data), so that one signal stops a run whose input is a
// FIFO or pipe whose writer has stalled; a signal that came while the last block was read stops
// the run before the end of the input is taken as the end of the file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace taven {

// Longest line any text file of the system may hold: far above the longest line the system
// writes (4001 characters in the BIO file) or a person types.
inline constexpr std::size_t max_line_length = 65536;

class line_reader {
 public:
  line_reader() = default;
  ~line_reader();
  line_reader(const line_reader&) = delete;
  line_reader& operator=(const line_reader&) = delete;

  // Opens `path` for reading at its start (closing what was open). False when it cannot be
  // opened (errno tells why); the reader is then closed.
  bool open(const std::string& path);
  // Reads the lines of `contents` instead of a file; `name` stands for the path in messages.
  void open_text(std::string_view contents, std::string_view name = "(text)");
  void close();
  bool is_open() const { return fd_ >= 0 || in_memory_; }
  const std::string& path() const { return path_; }

  // Goes back to the first line; the line count starts again.
  void rewind();

  // The next line, without its line end. False at the end of the file (or when nothing is open).
  // The view stays valid until the next call. A read error of the file is a fatal stop with the
  // message " FATAL: Cannot read file <path>: <reason>"; a line longer than `limit` characters
  // (max_line_length unless a test sets another) is a fatal stop with the message
  // " FATAL: Cannot read file <path>: line <n> is longer than <limit> characters."
  bool next_line(std::string_view& line);

  // Number of lines read so far (the number of the last line read; 0 before the first).
  long line_number() const { return line_number_; }

  // The longest line accepted (for tests of the limit; max_line_length by default).
  void set_limit(std::size_t limit);

 private:
  bool fill();  // reads the next block of the file into chunk_; false at its end
  [[noreturn]] void fail_read();
  [[noreturn]] void fail_too_long();
  void start();  // state of a freshly opened or rewound source

  int fd_ = -1;  // the file, -1 when none is open
  bool in_memory_ = false;
  std::string contents_;  // the text read in memory
  std::string path_;
  std::size_t limit_ = max_line_length;

  // Blocks of the file and the line assembled from them.
  std::unique_ptr<char[]> chunk_;
  std::size_t chunk_size_ = 0;  // bytes in chunk_
  std::size_t chunk_pos_ = 0;   // next unread byte of chunk_ (or of contents_ in memory)
  std::string line_;            // capacity limit_ + 1, reserved once
  bool at_start_ = true;        // nothing read yet: a byte-order mark may follow
  long line_number_ = 0;
};

}  // namespace taven
