// Keeps a variable's value and puts it back at the end of a scope, on every way out (a stop of
// the run included), for settings that a routine changes only while it runs.
#pragma once

namespace taven {

template <typename T>
class saved_value {
 public:
  explicit saved_value(T& variable) : variable_(variable), saved_(variable) {}
  ~saved_value() { variable_ = saved_; }
  saved_value(const saved_value&) = delete;
  saved_value& operator=(const saved_value&) = delete;

  const T& saved() const { return saved_; }

 private:
  T& variable_;
  T saved_;
};

}  // namespace taven
