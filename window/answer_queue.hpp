// The lines typed in the window, waiting for the program's console reads. The window pushes each
// line when Enter is pressed (lines typed ahead of a read wait their turn) and closes the queue
// when it closes; the worker thread takes them one by one.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace taven {

class answer_queue {
 public:
  // Adds one line (without its line end). Ignored once the queue is closed.
  void push(std::string line);
  // No more lines will come: a blocked read wakes up. Lines already queued are still served.
  void close();
  // Blocks until a line is there or the queue is closed. Gives the next line and true, or false
  // when the queue is closed and empty (the window is gone: no line will come), or empty once a
  // signal asked the program to stop (stop_course().signal()). A line longer
  // than `max_line_length` is served in pieces of that length, as console reads of standard
  // input are.
  bool pop(std::string& line);

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> lines_;
  bool closed_ = false;
};

}  // namespace taven
