#include "window/answer_queue.hpp"

#include <chrono>
#include <utility>

#include "common/line_reader.hpp"
#include "common/stop_course.hpp"

namespace taven {

void answer_queue::push(std::string line) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    lines_.push_back(std::move(line));
  }
  ready_.notify_one();
}

void answer_queue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

bool answer_queue::pop(std::string& line) {
  std::unique_lock lock(mutex_);
  while (!closed_ && lines_.empty()) {
    // The window's thread closes the queue when a signal has come, unless it is held (in the
    // toolkit, short of memory): the reader looks for the signal itself between short waits.
    if (stop_course().signal() != 0) return false;
    ready_.wait_for(lock, std::chrono::milliseconds(20));
  }
  if (lines_.empty()) return false;
  std::string& next = lines_.front();
  if (next.size() > max_line_length) {
    line.assign(next, 0, max_line_length);
    next.erase(0, max_line_length);
    return true;
  }
  line = std::move(next);
  lines_.pop_front();
  return true;
}

}  // namespace taven
