#include "window/answer_queue.hpp"

#include <utility>

#include "common/line_reader.hpp"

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
  ready_.wait(lock, [this] { return closed_ || !lines_.empty(); });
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
