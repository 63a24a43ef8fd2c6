/*
 * Reads the retired taven.ini settings file line by line and picks out two integer settings, while
 * announcing that the file is unused. read_ini_file returns at once when the file is absent.
 * Otherwise it prints the notice, turns each line into a lower-cased key and a value, converts the
 * value to an integer, and applies it only for the two known keys above their thresholds. A value
 * that cannot be read goes to bad_value, which prints the fault and ends the run.
 */
#include "fitrun/ini_file.hpp"

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/free_form_reader.hpp"
#include "common/string_helpers.hpp"
#include "fitrun/input_text.hpp"

namespace taven {

namespace {

// Widths in characters. Text past them is cut off before any parsing, so longer keys or values are
// silently truncated.
constexpr std::size_t line_length = 40;
constexpr std::size_t key_length = 20;
constexpr std::size_t value_length = 20;

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Never returns. The value is shown with its trailing blanks cut, and the problem is printed on an
// indented line below it.
[[noreturn]] void bad_value(console& con, const std::string& path, long line, std::string_view value,
                            std::string_view problem) {
  con.a("FATAL: Bad value in ").a(path).a(", line ").a(std::to_string(line)).a(": '").a(trim_right(value))
      .a("'.").end_line();
  con.x(7).a(problem).end_line();
  stop_after_message();
}

}  // namespace

void read_ini_file(taven_run& run, const std::string& path) {
  std::error_code ec;
  // An error from the check counts as absence, so the run then goes on without any note.
  if (!std::filesystem::exists(path, ec)) return;

  console& con = run.con;
  con.a("NOTE: File taven.ini is found but is no longer used. See manual.").end_line();

  free_form_reader in;
  in.open(path);
  std::string_view raw;
  while (in.next_line(raw)) {
    std::string_view window = raw.substr(0, line_length);
    const std::size_t first = window.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    window.remove_prefix(first);
    if (window.front() == '#') continue;
    std::string line(window);
    to_lower_case(line);
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // Example: "MaxIter = 500" gives the key "maxiter" and the value " 500". A value of " t" is
    // read as a number, not as a flag, because only trailing blanks are trimmed.
    const std::string_view key = trim_right(std::string_view(line).substr(0, equals).substr(0, key_length));
    const std::string_view value = std::string_view(line).substr(equals + 1).substr(0, value_length);

    // "t" and "f" directly after the "=" stand for 1 and 0.
    double number = 0.0;
    const std::string_view flag = trim_right(value);
    if (flag == "t") {
      number = 1.0;
    } else if (flag == "f") {
      number = 0.0;
    } else if (!read_from_text(value, number)) {
      bad_value(con, path, in.line_number(), value, "A number, t or f is needed after the \"=\".");
    }
    // Nearest integer, halves away from zero.
    const double rounded = std::round(number);
    // Written as a negated range test, so NaN, for which both comparisons are false, is refused as
    // well.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
      bad_value(con, path, in.line_number(), value, "The value lies outside the range of the integers.");
    const int setting = static_cast<int>(rounded);

    // Lower settings are ignored without a note. When the key repeats, the last acting maxiter
    // line wins, while expert can only switch on.
    if (key == "maxiter" && setting >= 101) {
      run.controls.MXITER = setting;
      con.a("NOTE: MXITER set to ").a(std::to_string(setting)).a(" (from taven.ini).").end_line();
    } else if (key == "expert" && setting >= 1) {
      run.settings.expert_mode = 1;
      con.a("NOTE: Expert mode entered (set from taven.ini).").end_line();
    }
  }
  in.close();
}

}  // namespace taven
