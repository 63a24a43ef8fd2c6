#include "report/report_header.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/earlier_files.hpp"
#include "common/run_clock.hpp"
#include "common/stop.hpp"
#include "common/string_helpers.hpp"
#include "common/text_file.hpp"

namespace taven {

namespace {

// HP PCL set-up written before the title when the title began with "*": symbol set (ESC "(10U"),
// fixed pitch at 16.67 characters per inch, 8.5 point, upright, medium, typeface 0
// (ESC "(s0p16.67h8.50v0s0b0T"), and 8 lines per inch (ESC "&l8D"). 32 bytes.
constexpr std::string_view printer_setup =
    "\x1b(10U"
    "\x1b(s0p16.67h8.50v0s0b0T"
    "\x1b&l8D";
static_assert(printer_setup.size() == 32);

// Asks whether an existing report may be replaced, after naming the earlier files that the new
// run replaces or removes (`earlier`). Returns only when it may; a refusal stops the
// program with status 1 before anything is written, its message the question's outcome.
void confirm_overwrite(taven_run& run, std::string_view name, const std::vector<std::string>& earlier) {
  console& con = run.con;
  const console_question question(con);
  con.end_line();
  write_earlier_files_note(con, earlier);
  con.a("WARNING: Overwrite file ").a(name).a("? [default=yes] ---> ");
  std::string answer;
  con.read_line(answer);  // end of input gives the empty answer, which takes the default
  char first = answer_letter(answer);
  con.end_line();
  con.end_line();
  if (first == '\0') first = 'Y';
  // A refused overwrite ends the run without a result: a failure, so status 1, and said so.
  if (first != 'Y') stop_file_kept(name);
}

// The input-file field of the control-parameter heading: "Input file: " and the name, or "..."
// and the name's last 54 characters when it is longer than 60; right-aligned in 72 columns.
std::string input_file_field(std::string_view name) {
  std::string text = "Input file: ";
  if (name.size() <= 60) {
    text += name;
  } else {
    text += "...";
    text += name.substr(name.size() - 54);
  }
  return text;
}

// The line that tells what the run does, or nothing for a combination without one.
std::string operation_line(const run_settings& s) {
  const std::string head = "Operation of TAVEN:  ";
  const auto& model = s.MODELTYPE;
  const auto& type = s.runtype;
  if (model == "LOGISTIC") {
    if (type == "FIT") return head + "Fit logistic (Schaefer) model by direct optimization.";
    if (type == "BOT") return head + "Fit logistic (Schaefer) model by direct optimization with bootstrap.";
    if (type == "IRF") return head + "Fit logistic (Schaefer) model by direct optimization with IRLS weighting.";
  } else if (model == "GENFIT") {
    if (type == "FIT") return head + "Fit generalized (Pella-Tomlinson) model by direct optimization.";
    if (type == "BOT")
      return head + "Fit generalized (Pella-Tomlinson) model by direct optimization with bootstrap.";
  } else if (model == "GENGRID") {
    return head + "Fit generalized (Pella-Tomlinson) model at grid of model shapes.";
  } else if (model == "FOX") {
    if (type == "FIT") return head + "Fit Fox exponential-yield model by direct optimization.";
    if (type == "BOT") return head + "Fit Fox exponential-yield model by direct optimization with bootstrap.";
  } else if (model == "DELMORA") {
    return head + "Fit generalized (Pella-Tomlinson) model using " + std::string(model.trimmed()) +
           " (method of equilibrium approximation.)";
  }
  return {};
}

}  // namespace

std::vector<std::string> earlier_companions(const taven_run& run) {
  const run_settings& s = run.settings;
  const file_names& files = run.files;
  std::vector<std::string> names;
  const auto add = [&](const fixed_text<512>& name) { names.emplace_back(name.trimmed()); };
  if (s.runtype == "BOT") {
    add(files.bio_name);
    add(files.det_name);
  } else {
    if (s.prn_enabled != 0) add(files.prn_name);
    if (s.MODELTYPE == "GENGRID") add(files.gen_name);
    if (s.MODELTYPE == "LOGGRID") add(files.grd_name);
  }
  if (s.rdat_enabled != 0) add(files.rdat_name);
  return existing_earlier_files(names);
}

const char* objective_text(const fixed_text<6>& SSETYPE) {
  const std::string_view key = SSETYPE.view().substr(0, 3);
  if (key == "SSE") return "          Least squares";
  if (key == "LAV") return "  Least absolute values";
  if (key == "LMS") return "Least median of squares";
  return "                       ";
}

void start_report_page(taven_run& run, line_builder& out, int number_width) {
  ++run.report.report_page;
  out.a("\f").a(run.settings.title.view(), 110).t(114).a("Page").i(run.report.report_page, number_width).end_line();
}

void start_report_page(taven_run& run, int number_width) {
  start_report_page(run, run.report.fit_report, number_width);
}

void write_report_header(taven_run& run, float version) {
  run_settings& s = run.settings;
  fit_controls& c = run.controls;
  file_names& files = run.files;

  const date_time now = run_date_time();
  const std::string_view weekday = weekday_name(now.year, now.month, now.day);

  if (s.runtype == "FIT" || s.runtype == "IRF") {
    files.report_name = files.fit_name;
  } else if (s.runtype == "BOT") {
    files.report_name = files.bot_name;
  }
  const std::string name = files.report_name.str();

  std::error_code ec;
  const bool report_stands = std::filesystem::exists(name, ec);
  const bool asked = s.verbosity > 0 && s.overwrite_prompt != 0 && report_stands;
  if (asked) confirm_overwrite(run, name, earlier_companions(run));

  text_file& out = run.report.fit_report;
  out.open(name);
  // The files of an earlier run that this run writes itself go with the report they belonged
  // to, so that none stands beside the new report as if it were this run's, whatever stops this
  // run before it writes its own. The question has named them; without one (no earlier report,
  // the question switched off) they are named before they go, but at verbosity 0.
  const std::vector<std::string> earlier = earlier_companions(run);
  if (!asked && s.verbosity > 0) {
    write_earlier_files_note(run.con, earlier, report_stands ? earlier_report::replaced : earlier_report::absent);
  }
  remove_earlier_files(earlier);

  // Title line; the printer set-up, when asked for, stands before the title on the same line and
  // "Page 1" still goes to column 114 of the whole line.
  if (s.printer_control != 0) out.a(printer_setup);
  out.a(s.title.trimmed()).t(114).a("Page 1").end_line();

  // Date line, ending in column 119.
  const std::string_view month = month_abbreviation(now.month);
  out.t(86).a(weekday, 9).a(",").x(1).i(now.day, 2, 2).x(1).a(month).x(1).i(now.year, 4).a(" at ");
  out.i(now.hour, 2, 2).a(":").i(now.minute, 2, 2).a(":").i(now.second, 2, 2).end_line();

  // Banner with the run's modes at the right.
  out.a("TAVEN -- ").a("Non-equilibrium surplus-production model fitting ").a("(Ver.").f(version, 5, 2).a(")");
  out.end_line();
  out.t(104).a(s.runtype.view(), 3).a(" program mode").end_line();
  out.a("Fits logistic, generalized and Fox production models");
  out.t(101).a(s.MODELTYPE.view(), 8).x(1).a("model mode").end_line();
  out.a("to catch, effort and abundance-index series,");
  out.t(104).a(s.CONDTYPE.view(), 3).x(1).a("conditioning").end_line();
  out.a("with bootstrap of the fit for projections.");
  out.t(101).a(s.annual_weights != 0 ? "WTD" : "   ").a(s.SSETYPE.view().substr(0, 3)).x(1).a("optimization");
  out.end_line();
  out.end_line();

  if (s.MODELTYPE == "DELMORA") {
    out.t(13).a("DELMORA equilibrium-approximation code adapted from an independent implementation of the method.");
    out.end_line();
    out.end_line();
  }

  // Reference block: the method's literature reference at the left, where to find the user's
  // manual at the right.
  out.a("Reference:  ").a("Pella, J. J., and P. K. Tomlinson. 1969. A generalized stock production");
  out.t(88).a("User's manual: README.md in").end_line();
  out.t(13).a("model. Bulletin of the Inter-American Tropical Tuna Commission 13: 419-496.");
  out.t(97).a("the TAVEN source tree.").end_line();
  out.end_line();

  out.a("CONTROL PARAMETERS (FROM INPUT FILE)").t(48).a(input_file_field(files.input_name.trimmed()), 72);
  out.end_line();
  out.a(std::string(120, '-')).end_line();

  const std::string operation = operation_line(s);
  if (!operation.empty()) out.a(operation).end_line();

  if (s.runtype == "FIT" || s.runtype == "IRF") c.nboot = 0;
  const param_bounds& b = run.bounds;
  const series_data& d = run.data;
  out.a("Number of years analyzed:").t(45).i(d.nyears, 7);
  out.t(65).a("Number of bootstrap trials:").t(108).i(c.nboot, 12).end_line();
  out.a("Number of data series:").t(45).i(d.nseries, 7);
  out.t(65).a("Bounds on MSY (min, max):").t(94).es(b.msy_min, 12, 3).t(108).es(b.msy_max, 12, 3).end_line();
  out.a("Objective function:").t(29).a(objective_text(s.SSETYPE), 23);
  out.t(65).a("Bounds on K (min, max):").t(94).es(b.k_min, 12, 3).t(108).es(b.k_max, 12, 3).end_line();
  out.a("Relative conv. criterion (simplex):").t(40).es(c.eps_fit, 12, 3);
  out.t(65).a("Monte Carlo search mode, trials:").t(104).i(c.mc_mode, 2).t(112).i(c.mc_n, 8).end_line();
  out.a("Relative conv. criterion (restart):").t(40).es(c.eps_restart, 12, 3);
  out.t(65).a("Random number seed:").t(108).i(s.seed, 12).end_line();
  out.a("Relative conv. criterion (effort):").t(40).es(c.eps_effort, 12, 3);
  out.t(65).a("Identical convergences required in fitting:").t(117).i(c.nconv, 3).end_line();
  if (c.mc_mode <= 0) c.mc_n = 0;

  // Maximum F. Generalized and Fox fits leave this line open: the bound-adjustment line of the
  // shape search continues it at column 65, and any other next text follows on it.
  out.a("Maximum F allowed in fitting:");
  if (s.CONDTYPE == "YLD") {
    out.t(40).f(c.f_max, 12, 3);
  } else if (s.CONDTYPE == "EFT") {
    out.t(49).a("N/A");
  }
  if (s.MODELSHAPE == "L") out.end_line();
}

}  // namespace taven
