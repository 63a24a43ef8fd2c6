// Fixed-length, blank-padded text fields, as the run-state records hold them. A field always has
// exactly N characters; assigning a longer text cuts it, a shorter one is padded with blanks.
// Comparisons ignore trailing blanks. Plain data: no allocation, safe to copy.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace taven {

template <std::size_t N>
class fixed_text {
 public:
  static constexpr std::size_t length = N;

  fixed_text() { chars_.fill(' '); }
  fixed_text(std::string_view text) { assign(text); }  // NOLINT: implicit by design
  fixed_text(const char* text) { assign(text); }       // NOLINT: implicit by design

  fixed_text& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  fixed_text& operator=(const char* text) {
    assign(text);
    return *this;
  }

  void assign(std::string_view text) {
    const std::size_t n = text.size() < N ? text.size() : N;
    for (std::size_t i = 0; i < n; ++i) chars_[i] = text[i];
    for (std::size_t i = n; i < N; ++i) chars_[i] = ' ';
  }

  // The whole field, trailing blanks included.
  std::string_view view() const { return std::string_view(chars_.data(), N); }
  // The field without its trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = N;
    while (n > 0 && chars_[n - 1] == ' ') --n;
    return std::string_view(chars_.data(), n);
  }
  std::string str() const { return std::string(trimmed()); }
  bool blank() const { return trimmed().empty(); }

  char& operator[](std::size_t i) { return chars_[i]; }
  char operator[](std::size_t i) const { return chars_[i]; }
  char* data() { return chars_.data(); }
  const char* data() const { return chars_.data(); }

  // Equal when both texts agree once trailing blanks are ignored.
  friend bool operator==(const fixed_text& a, std::string_view b) { return a.trimmed() == trim_right(b); }
  template <std::size_t M>
  friend bool operator==(const fixed_text& a, const fixed_text<M>& b) { return a.trimmed() == b.trimmed(); }

  // True when the field starts with `prefix` (a keyword compared on its significant characters).
  bool starts_with(std::string_view prefix) const { return view().substr(0, prefix.size()) == prefix; }

 private:
  static std::string_view trim_right(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  std::array<char, N> chars_;
};

}  // namespace taven
