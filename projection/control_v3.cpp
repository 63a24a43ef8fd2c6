// The older, untagged layout of the control file:
//   1  projection title              4  interval type and smoothing switch (read from the line's text)
//   2  BIO file name                 5  starting years to drop from the plots
//   3  any text (required, unused)   6  number of projected years, then one line per year:
//                                       a value and "Y" (a yield) or "F" (a multiple of the F of
//                                       the last data year), in any case
#include <cstdint>
#include <string>
#include <string_view>

#include "common/stop.hpp"
#include "common/string_helpers.hpp"
#include "projection/control_file.hpp"

namespace taven {

namespace {

// Line 3 once held the report's name; it must still be there but is not used.
void read_unused_line(tavenp_run& run, free_form_reader& in) {
  fixed_text<text_line_length> text;
  if (!in.read_line(text)) fatal_stop("Input error, line 3 of control file - output file name.");
  if (text.trimmed().size() < 2) return;
  console& con = run.con;
  con.end_line();
  con.a("NOTE: TAVENP now derives PRJ file name from CTL file name.").end_line();
  con.a("      Character value on line 3 of CTL file is still required but is ignored.").end_line();
  con.end_line();
}

// Line 4, read as text and then free-form from that text: an interval type and a smoothing switch.
// When the two values cannot be read, bias-corrected intervals with smoothing are the defaults.
void read_interval_line(tavenp_run& run, free_form_reader& in) {
  projection_controls& c = run.controls;
  fixed_text<text_line_length> text;
  if (!in.read_line(text)) fatal_stop("Input error, line 4 of control file - interval type and smoothing.");
  to_upper_case(text);
  fixed_text<2> interval;
  std::int32_t smooth = 0;
  if (!read_from_text(text.view(), interval, smooth)) {
    c.ci_type = "BC";
    c.ci_smooth = 1;
    run.con.a("NOTE: Confidence interval parameters set to defaults (line 4 of CTL file).").end_line();
    run.con.a("To specify, use BC or PC for interval type, then 1 or 0 for smoothing.").end_line();
    return;
  }
  c.ci_type = interval == "PC" ? "PC" : "BC";
  c.ci_smooth = smooth != 0 ? 1 : 0;
}

// Line 6 and the projected years after it. A year is read free-form: blank lines before it are
// passed over and a line with fewer values continues on the next, so messages name the line of
// the file the reader was on, not year + 6.
void read_projected_years(projection_controls& c, free_form_reader& in) {
  std::int32_t nproj = 0;
  if (!in.read(nproj)) fatal_stop("Input error, line 6 of control file - number of projected years.");
  if (nproj > max_proj_years) {
    fatal_stop("TAVENP input error: number of projected years exceeds " + std::to_string(max_proj_years));
  }
  if (nproj < 0) fatal_stop("TAVENP input error: number of projected years may not be < 0.");
  c.nproj = nproj;
  for (int i = 1; i <= c.nproj; ++i) {
    fixed_text<4> type;
    const read_status status = in.read(c.proj_value[i], type);
    if (status.failure == read_failure::end_of_file) {
      fatal_stop(control_file_end_error(status.line, ", before the value and type of projected year " +
                                                         std::to_string(i) + " of " + std::to_string(c.nproj)));
    }
    if (!status) fatal_stop(projection_line_error(status.line));
    check_projected_value(c.proj_value[i], in.line_number());
    to_upper_case(type);
    if (type == "Y") {
      c.ptype[i] = "YABS";
    } else if (type == "F") {
      c.ptype[i] = "FREL";
    } else {
      fatal_stop("Input error:   data type must be \"Y\" or \"F\".");
    }
  }
}

}  // namespace

void read_control_v3(tavenp_run& run, free_form_reader& in) {
  projection_controls& c = run.controls;

  if (!in.read(c.proj_title)) fatal_stop("Input error, line 1 of control file - projection title.");
  // One character more than a name may hold, so that a longer name is seen and refused.
  std::string bio;
  if (!in.read(read_item::text(bio, path_length + 1))) fatal_stop("Input error, line 2 of control file - BIO file name.");
  read_unused_line(run, in);

  // What this layout cannot say; the question below names the earlier trajectory file.
  c.run_graph = 0;
  c.write_prb = 1;
  c.write_rdat = 0;
  c.yrel_used = 0;

  set_bio_file(run, bio, " ");
  confirm_overwrite(run, " \a");

  read_interval_line(run, in);
  if (!in.read(c.drop_years)) fatal_stop("Input error, line 5 of control file - years to cut from plots.");
  read_projected_years(c, in);
}

}  // namespace taven
