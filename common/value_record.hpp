// A record of real values as the BIO and trajectory files hold them: one blank, then each value
// as 1X,ES15.8, `per_line` values to a line; a continuation line starts with the next value's 1X.
#pragma once

#include "common/line_builder.hpp"

namespace taven {

class value_record {
 public:
  value_record(line_builder& out, int per_line) : out_(out), per_line_(per_line) { out_.a(" "); }
  void put(double value) {
    if (on_line_ == per_line_) {
      out_.end_line();
      on_line_ = 0;
    }
    out_.x(1).es(value, 15, 8);
    ++on_line_;
  }
  void end() { out_.end_line(); }

 private:
  line_builder& out_;
  const int per_line_;
  int on_line_ = 0;
};

}  // namespace taven
