#include "report/summary_file.hpp"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "common/run_clock.hpp"
#include "common/text_file.hpp"

namespace taven {

namespace {

// Header labels after "pwr.2", each at its column (the label then ends over its values).
struct header_label {
  int column;
  std::string_view text;
};
constexpr header_label header_labels[] = {
    {71, "b1r.2"},   {85, "emsy.2"},  {99, "k.2"},    {108, "msy.2"},  {121, "q.2"},    {129, "brel.2"},
    {140, "frel.2"}, {152, "ye.2"},   {158, "aic.2"}, {168, "err.g"},  {179, "pwr.g"},  {189, "b1r.g"},
    {199, "emsy.g"}, {213, "k.g"},    {222, "msy.g"}, {235, "q.g"},    {243, "brel.g"}, {254, "frel.g"},
    {267, "ye.g"},   {277, "aic.g"},  {287, "fprob"}, {294, "nstep.g"},
};

void write_header(text_file& out) {
  out.a("day month year time inpfile runtype modeltype ssetype err.2").x(5).a("pwr.2");
  for (const header_label& label : header_labels) out.t(label.column).a(label.text);
  out.end_line();
}

// One model block: one blank and the error code as I4, then ten values, each one blank and
// ES10.3: exponent, B1/K, effort at MSY, K, MSY, q1, B/Bmsy, F/Fmsy, equilibrium yield, AIC_c.
void write_block(text_file& out, int err, const double (&values)[10]) {
  out.x(1).i(err, 4);
  for (double v : values) out.x(1).es(v, 10, 3);
}

// A model's block. A record that no fit stored is marked as not fitted, as an aborted run marks
// its blocks: code 100 and ten "NA" fields, each ending where the field it replaces ends. An
// AIC_c that has no value is "NA" as well.
void write_block(text_file& out, const model_result& m) {
  if (!m.stored) {
    out.x(1).a("100", 4);
    for (int v = 0; v < 10; ++v) out.x(1).a("NA", 10);
    return;
  }
  const double values[9] = {m.power, m.b1k, m.emsy, m.k, m.msy, m.q1, m.brel, m.frel, m.ye};
  out.x(1).i(m.err, 4);
  for (double v : values) out.x(1).es(v, 10, 3);
  out.x(1);
  if (std::isnan(m.aic)) {
    out.a("NA", 10);
  } else {
    out.es(m.aic, 10, 3);
  }
}

// The input file's name as one field of the line: each control character (a line break, a tab)
// written as "?", so that the line stays one line. A name that R's read.table would not read back
// as one field (one holding a blank, a quote or a "#", which begins a comment there) is written
// in double quotes, with a backslash before each double quote in it, as read.table reads quoted
// text; every other name stands as it is. (read.table keeps any other backslash, and an input
// name ends in ".inp", so no backslash stands before the closing quote.)
std::string name_field(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    if (std::iscntrl(static_cast<unsigned char>(c))) c = '?';
  }
  if (shown.find_first_of(" \"'#") == std::string::npos) return shown;
  std::string quoted = "\"";
  for (const char c : shown) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace

void append_summary(taven_run& run, int aborted) {
  text_file out;
  write_summary_line(run, aborted, out);
  append_summary_line(run, out);
}

void append_summary_line(taven_run& run, text_file& out) {
  if (!out.is_open()) return;
  out.close();
  if (out.lock_error() == 0) return;
  run.con.a("NOTE:  File ").a(out.path()).a(" cannot be locked: ").a(std::strerror(out.lock_error()));
  run.con.a("; the summary line was appended without the lock.").end_line();
}

void write_summary_line(taven_run& run, int aborted, text_file& out) {
  const run_settings& s = run.settings;
  if (s.summary_enabled == 0) return;

  const date_time now = run_date_time();
  const std::string_view model_text = aborted != 0 ? std::string_view("ABORTED ") : s.MODELTYPE.view();

  const std::string path(run.files.summary_name.trimmed());
  out.open(path, text_file::open_mode::append_whole);
  // Written only into an empty file, as decided under the file's lock when the line is appended:
  // of two runs that create the file at the same moment, only one writes the header.
  write_header(out);
  out.mark_header();

  // Prefix: date, time, input file (right-aligned in 20 columns, or in full when longer), run
  // type, model text and the objective's three significant letters.
  out.i(now.day, 2, 2).x(1).a(month_abbreviation(now.month)).x(1);
  out.i(now.year, 4).x(1).i(now.hour, 2, 2).i(now.minute, 2, 2).x(1);
  const std::string input_name = name_field(run.files.input_name.trimmed());
  if (input_name.size() <= 20) {
    out.a(input_name, 20);
  } else {
    out.a(input_name);
  }
  out.x(1).a(s.runtype.view(), 3).x(1).a(model_text, 8).x(1).a(s.SSETYPE.view().substr(0, 3));

  if (aborted != 0) {
    // Each "100" and "NA" ends where the field it replaces ends in a regular line.
    out.x(1);
    for (int block = 0; block < 2; ++block) {
      out.x(1).a("100").x(1);
      for (int v = 0; v < 10; ++v) out.x(8).a("NA").x(1);
    }
    out.x(7).a("NA").x(2).a("NA");
  } else {
    write_block(out, run.results.logistic_result);
    const char shape = s.MODELSHAPE[0];
    if (shape == 'G' || shape == 'F') {
      const model_result& second = run.results.second_result;
      write_block(out, second);
      out.x(1);
      if (second.stored) {
        out.es(second.fprob, 10, 3);
      } else {
        out.a("NA", 10);
      }
      out.x(3).i(run.controls.nstep, 3);
    } else {
      // A logistic run has no second model: a filler block of code 100 and ten values of -1.
      const double filler[10] = {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0};
      write_block(out, 100, filler);
      out.x(1).es(-1.0, 10, 3).x(3).i(-1, 3);
    }
  }
  out.end_line();
}

}  // namespace taven
