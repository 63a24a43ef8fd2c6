// The mutations of the fuzzers of tests/fuzz: random changes to a line-oriented file of numbers and
// keywords (numbers replaced by extreme or malformed values, lines dropped, doubled, swapped or
// cut, bytes flipped, inserted or removed, byte-order marks, carriage returns, NUL bytes, over-long
// lines). One mutator serves every kind of file both programs read; what differs from kind to kind
// (its keywords, the lines that hold its settings and its counts) is the kind's profile.
//
// The mutations draw from one generator seeded by the caller, so a run is repeatable for as many
// rounds as it gets within its time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

// The files a round can start from: taven's input file and settings file, tavenp's control file
// and the BIO file.
enum class file_kind { input, settings, control, bio };

struct corpus_file {
  std::string name;
  std::string text;
  file_kind kind = file_kind::input;
};

// Values on the edges of what the readers take: signs, zero, the limits of the integers and of the
// reals, the capacities of the tables (250 years, 200 projected years, 500 years in all, 1000
// trials), then malformed and list-directed forms. The first `count_values` are whole numbers for
// the count lines.
inline constexpr std::size_t count_values = 24;
inline constexpr const char* edge_values[] = {
    "0",          "-0",          "-1",          "-1d0",        "-0.5",       "-1e-300",    "-3000000",
    "3000000",    "1",           "2",           "3",           "9",          "10",         "11",
    "250",        "251",         "1000",        "1001",        "-2147483648", "2147483647", "200",
    "201",        "500",         "501",         "2147483648",  "99999999999", "1e308",    "-1e308",
    "1d309",      "1d-320",      "4.9e-324",    "1e-15",       "0.5",         "20",         "1.0d-200",
    "NaN",        "Inf",         "-Infinity",   "1.5",         "3*",          "2*7",        "/",
    ",",          ",,",          "''",          "\"",          "'a b'",       "*",          "1*",
    "0*3",        "-",           "+",           ".",           "e5",          "1e",         "1.0-5",
    "5d0d0",      "\t",          "#",           "\xEF\xBB\xBF",
};

// Keywords and forms of each kind of file.
inline constexpr const char* input_keywords[] = {
    "FIT",     "BOT",      "IRF",      "LOGISTIC", "LOGGRID", "GENFIT", "GENGRID", "FOX", "DELMORA",
    "EFF",     "CAT",      "YLD",      "EFT",      "SSE",     "LAV",    "LMS",     "WTDSSE", "WTD",
    "OLS",     "CE",       "CC",       "I0",       "I1",      "I2",     "B0",      "B1",     "B2",
    "XX",      "taven-v7", "expert=t", "maxiter=", "=",
};
inline constexpr const char* control_keywords[] = {
    "TAVENP-V4", "tavenp-v4", "TAVENP-V3", "YABS",     "YREL",     "MSY",          "FREL",         "FMSY",
    "yabs",      "FMS",       "Y",         "F",        "y",        "f",            "BC",           "PC",
    "pc",        "XX",        "%",         "x",        "x3",       "x200",         "x201",         "X0",
    "x-1",       "x2147483647", "x1e9",    "current.bio", "'current.bio'", "missing.bio", "./current.bio",
    "\\current.bio",
};
inline constexpr const char* bio_keywords[] = {
    "L",          "F",          "G",          "l",          "X",          "LG",         "1.00000000-120",
    "9.99999999+307", "1.00000000E+308", "-1.00000000E+00", "0.00000000E+00", "1.0E-320", "1.001", "0.999",
};

// Where a kind of file holds what matters most: its first `head_lines` lines decide most of a
// run, `count_lines` (0-based) hold counts and years whose value sizes the reading, and a token
// is replaced among the first `tokens_reached` of its line (the BIO file's values of all years
// stand on one line).
struct file_profile {
  std::span<const char* const> keywords;
  std::size_t head_lines;
  std::span<const std::size_t> count_lines;
  std::size_t tokens_reached;
};

inline constexpr std::size_t input_count_lines[] = {11, 21};  // number of series, number of years
inline constexpr std::size_t control_count_lines[] = {5, 7};  // projected years (older layout), seed
inline constexpr std::size_t bio_count_lines[] = {1, 2, 3};   // trials, first year, year after the last

inline file_profile profile_of(file_kind kind) {
  switch (kind) {
    case file_kind::input:
      return {input_keywords, 22, input_count_lines, 4};
    case file_kind::settings:
      return {input_keywords, 22, {}, 4};
    case file_kind::control:
      return {control_keywords, 8, control_count_lines, 4};
    case file_kind::bio:
      break;
  }
  return {bio_keywords, 4, bio_count_lines, 1000};
}

// The lines of `text` without their line ends (a last line without one included), and a text made
// of lines, each ended.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class mutator {
 public:
  explicit mutator(std::uint64_t seed) : rng_(seed) {}

  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

  // `text`, a file of kind `kind`, changed by one to four mutations; `corpus` lends lines.
  std::string mutate(std::string text, file_kind kind, const std::vector<corpus_file>& corpus) {
    // Mostly one mutation, so that most files stay readable far enough to reach deep checks.
    const file_profile profile = profile_of(kind);
    const std::size_t count = chance(60) ? 1 : 2 + below(3);
    for (std::size_t k = 0; k < count; ++k) text = mutate_once(std::move(text), profile, corpus);
    return text;
  }

 private:
  // An edge value or a keyword of the profile.
  std::string any_value(const file_profile& profile) {
    const std::size_t k = below(std::size(edge_values) + profile.keywords.size());
    return k < std::size(edge_values) ? edge_values[k] : profile.keywords[k - std::size(edge_values)];
  }

  // Replaces one blank-separated token of `line` (among the first `reach`) by `value`; a line
  // without tokens becomes the value.
  static void replace_token_of(std::string& line, std::size_t token, std::size_t reach, const std::string& value) {
    std::vector<std::pair<std::size_t, std::size_t>> tokens;
    for (std::size_t i = 0; i < line.size() && tokens.size() < reach;) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      const std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      if (i > start) tokens.emplace_back(start, i - start);
    }
    if (tokens.empty()) {
      line = value;
      return;
    }
    const auto [start, length] = tokens[token % tokens.size()];
    line.replace(start, length, value);
  }

  // Replaces a token of a random line by an edge value or keyword; half of the time the line is
  // one of the head lines, where most values of a run are decided.
  std::string replace_token(const std::string& text, const file_profile& profile) {
    std::vector<std::string> lines = lines_of(text);
    if (lines.empty()) return text;
    const std::size_t head = std::min(lines.size(), profile.head_lines);
    std::string& line = lines[chance(50) ? below(head) : below(lines.size())];
    replace_token_of(line, below(profile.tokens_reached), profile.tokens_reached, any_value(profile));
    return joined(lines);
  }

  std::string mutate_once(std::string text, const file_profile& profile, const std::vector<corpus_file>& corpus) {
    std::vector<std::string> lines = lines_of(text);
    switch (below(12)) {
      case 0:
      case 1:
      case 2:
        return replace_token(text, profile);
      case 3:  // drop a line
        if (!lines.empty()) lines.erase(lines.begin() + static_cast<long>(below(lines.size())));
        return joined(lines);
      case 4:  // double a line
        if (!lines.empty()) {
          const std::size_t at = below(lines.size());
          lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
        }
        return joined(lines);
      case 5:  // swap two lines
        if (lines.size() > 1) std::swap(lines[below(lines.size())], lines[below(lines.size())]);
        return joined(lines);
      case 6: {  // a line of another corpus file
        const corpus_file& other = corpus[below(corpus.size())];
        const std::vector<std::string> from = lines_of(other.text);
        if (!from.empty()) lines.insert(lines.begin() + static_cast<long>(below(lines.size() + 1)), from[below(from.size())]);
        return joined(lines);
      }
      case 7:  // cut the file
        return text.substr(0, below(text.size() + 1));
      case 8: {  // flip, insert or remove bytes
        const char specials[] = {'\0', '\r', '\t', '\'', '"', '/', ',', '*', ' ', '\n', '-', '.', 'd', 'E', '\xFF'};
        const std::size_t at = below(text.size() + 1);
        if (chance(40) && at < text.size()) {
          text[at] = static_cast<char>(text[at] ^ static_cast<char>(1u << below(8)));
        } else if (chance(50)) {
          text.insert(at, 1, specials[below(std::size(specials))]);
        } else if (at < text.size()) {
          text.erase(at, 1 + below(8));
        }
        return text;
      }
      case 9:  // line ends and marks
        if (chance(50)) {
          std::string crlf;
          for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
          return crlf;
        }
        return "\xEF\xBB\xBF" + text;
      case 10: {  // a long value, now and then longer than any line may be
        const std::size_t length = chance(10) ? 70000 + below(1000) : 100 + below(5000);
        if (!lines.empty()) lines[below(lines.size())] += " " + std::string(length, chance(50) ? '9' : 'x');
        return joined(lines);
      }
      default: {  // a count line's first value: a whole number on an edge
        std::vector<std::size_t> present;
        for (const std::size_t line : profile.count_lines)
          if (line < lines.size()) present.push_back(line);
        if (present.empty()) return replace_token(text, profile);
        replace_token_of(lines[present[below(present.size())]], 0, 1, edge_values[below(count_values)]);
        return joined(lines);
      }
    }
  }

  std::mt19937_64 rng_;
};

}  // namespace fuzz
