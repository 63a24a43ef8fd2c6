#include "fitrun/help_sample.hpp"

#include <cstring>
#include <string>

#include "common/text_file.hpp"

namespace taven {

namespace {

// Input lines 1 to 22 but the title: the values from column 1, the comment from column 25.
struct settings_line {
  // Written exactly as given. A null `values` marks the title slot, and `comment` is then not
  // read.
  const char* values;
  const char* comment;
};

// Entry i becomes input line i+1, so the order matters. The values must also agree with each
// other: the "2" series count goes with two weights, two q guesses and five estimate flags (B1/K,
// MSY, K, q1, q2), and the "30" years go with the 30 rows in each series table.
constexpr settings_line settings_lines[] = {
    {"FIT", "## Run type (FIT, BOT, or IRF)"},
    {nullptr, nullptr},  // line 2, the title, written on its own
    {"LOGISTIC YLD SSE", "## See notes at end of this file"},
    {"2", "## Verbosity on screen (0-3); add 10 for SUM & PRN files"},
    {"1000  90", "## N bootstrap trials <= 1000, user bootst. conf. intvl."},
    {"0 20000", "## 0=no MC search, 1=search, 2=repeated srch; N trials"},
    {"1d-8", "## Convergence crit. for simplex"},
    {"3d-8    8", "## Convergence crit. for restarts, N restarts"},
    {"1d-4    24", "## Conv. crit. for F; N steps/yr for gen. model"},
    {"6d0", "## Maximum F when cond. on yield"},
    {"0d0", "## Stat weight for B1>K as residual (usually 0 or 1)"},
    {"2", "## Number of fisheries (data series)"},
    {"1d0  1d0", "## Statistical weights for data series"},
    {"0.5d0", "## B1/K (starting guess, usually 0 to 1)"},
    {"1.2d7", "## MSY (starting guess)"},
    {"1.0d8", "## K (carrying capacity) (starting guess)"},
    {"8.00d-1  7.0d-2", "## q (starting guesses -- 1 per data series)"},
    {"1 1 1 1 1", "## Estimate flags (0 or 1) (B1/K,MSY,K,q1...qn)"},
    {"1.0d6  3.0d8", "## Min and max constraints -- MSY"},
    {"1.0d7  5.0d9", "## Min and max constraints -- K"},
    {"3941285", "## Random number seed (large integer)"},
    {"30", "## Number of years of data in each series"},
};

// Series 1, type CC: year, CPUE, catch and an optional comment.
struct cpue_line {
  int year;
  // Kept as text so the file shows exactly this spelling. The string's length decides the column
  // where it starts. A leading minus marks the value as missing, as the rows' own comments
  // explain.
  const char* cpue;
  const char* catch_value;
  const char* comment;
};

// Rows run from 1961 to 1990 with no gap. The second series table lists the same years in the same
// order, as the sample's comments require of input files.
constexpr cpue_line series1_lines[] = {
    {1961, "1.096E+08", "5.47919E+06", "## Here are the data for the"},
    {1962, "1.131E+08", "1.01770E+07", "## first series. Note that"},
    {1963, "1.055E+08", "1.16063E+07", "## on each line, the year"},
    {1964, "9.174E+07", "8.25697E+06", "## (or other sequential integers)"},
    {1965, "8.926E+07", "8.92569E+06", "## precedes the data appropriate"},
    {1966, "8.001E+07", "9.60077E+06", "## for that series type."},
    {1967, "7.328E+07", "9.52677E+06", nullptr},
    {1968, "6.976E+07", "9.06862E+06", "## To indicate missing CPUE"},
    {1969, "-6.594E+07", "9.23172E+06", "## when conditioning on yield,"},
    {1970, "6.482E+07", "5.18543E+06", "## as here, use any negative number."},
    {1971, "6.890E+07", "4.82304E+06", nullptr},
    {1972, "8.151E+07", "5.70547E+06", "## To indicate no catch,"},
    {1973, "8.145E+07", "6.51621E+06", "## insert zero for catch"},
    {1974, "8.855E+07", "8.85462E+06", "## (no example given here)."},
    {1975, "8.403E+07", "6.72240E+06", nullptr},
    {1976, "8.988E+07", "6.29174E+06", "## If conditioning on effort, missing"},
    {1977, "9.202E+07", "1.10420E+07", "## values of catch in CE series are"},
    {1978, "9.429E+07", "1.22572E+07", "## indicated by negative values (of"},
    {1979, "8.526E+07", "1.36414E+07", "## catch). Missing catch is not allowed"},
    {1980, "8.227E+07", "1.15175E+07", "## when conditioning on effort (as here)"},
    {1981, "8.099E+07", "1.29586E+07", "## or in type CC series."},
    {1982, "7.304E+07", "1.46083E+07", nullptr},
    {1983, "6.891E+07", "1.30929E+07", "## Catch values across series should sum"},
    {1984, "6.781E+07", "1.49190E+07", "## to the total catch. Catch for type CE"},
    {1985, "6.099E+07", "1.82962E+07", "## series should correspond to entered"},
    {1986, "5.228E+07", "2.03898E+07", "## effort, but for CC series may be"},
    {1987, "4.396E+07", "1.97834E+07", "## lumped or total catch."},
    {1988, "3.590E+07", "1.79519E+07", nullptr},
    {1989, "2.861E+07", "1.60230E+07", nullptr},
    {1990, "2.234E+07", "1.36303E+07", nullptr},
};

// Series 2, type I1: year, index and an optional comment.
struct index_line {
  int year;
  const char* index;
  const char* comment;
};

constexpr index_line series2_lines[] = {
    {1961, "1.0E+7", "## Data are entered here for the"},
    {1962, "1.1E+7", "## second series. Again, the year"},
    {1963, "1.0E+7", "## (or other sequential integer) precedes"},
    {1964, "9.0E+6", "## the actual index data appropriate for"},
    {1965, "8.9E+6", "## the series type specified above."},
    {1966, "8.1E+6", nullptr},
    {1967, "7.1E+6", nullptr},
    {1968, "6.6E+6", "## This series is an index and thus"},
    {1969, "6.5E+6", "## does not include catches, but a"},
    {1970, "6.5E+6", "## second CC series could be used if"},
    {1971, "6.7E+6", "## it was available."},
    {1972, "8.1E+6", nullptr},
    {1973, "-1.00", "## Missing values are allowed here."},
    {1974, "-1.00", nullptr},
    {1975, "-1.00", "## From 1 to 10 series are allowed."},
    {1976, "-1.00", "## At least one must include catch."},
    {1977, "-1.00", nullptr},
    {1978, "9.2E+6", nullptr},
    {1979, "8.7E+6", "## The years (or other ID numbers) at the"},
    {1980, "8.4E+6", "## start of each line must match exactly"},
    {1981, "8.0E+6", "## from one data series to the next. This"},
    {1982, "7.3E+6", "## requirement is meant to aid accuracy of"},
    {1983, "6.8E+6", "## data entry into these input files."},
    {1984, "6.7E+6", nullptr},
    {1985, "6.0E+6", nullptr},
    {1986, "5.2E+6", nullptr},
    {1987, "4.3E+6", nullptr},
    {1988, "3.5E+6", nullptr},
    {1989, "3.0E+6", nullptr},
    {1990, "3.2E+6", nullptr},
};

// The notes after the last series block; the reader never gets this far.
constexpr const char* note_lines[] = {
    "Note that (as in this file) comments may follow the values on each line. Also,",
    "comments may be added to the end of the file, as here. The hash marks (##) in",
    "this file are for visual clarity only and have no special meaning to TAVEN.",
    "",
    "Data series types (here, lines 24 and 56) are:",
    "   CE = effort and catch.",
    "   CC = CPUE and catch.",
    "   B0, B1, or B2 = annual biomass estimate at start, middle, or end of year.",
    "   I0, I1, or I2 = annual biomass index at start, middle or end of year.",
    "",
    "Notes for line 3 (symbol \"|\" means \"or\"):",
    "   First entry:  LOGISTIC | FOX | GENGRID | GENFIT   specifies model shape",
    "   Second entry: YLD | EFT   to condition on yield (catch) or effort",
    "      (Recommended option is YLD, equivalent to TAVEN 3.xx option EFF)",
    "   Third entry:  SSE | LAV   to select objective function (SSE recommended)",
    "If GENGRID is chosen, more values as follows:",
    "   phimin phimax phistep multiple",
    "If GENFIT is chosen, use instead values as follows:",
    "   phimin phimax phiguess multiple",
    "Meaning: phimin  is minimum shape parameter, phi = 100*Bmsy/K.",
    "         phimax  is maximum shape parameter.",
    "         phistep  is step size for grid search.",
    "         phiguess  is initial value for direct search.",
    "         multiple  sets MSY constraints based on initial logistic fit.",
    "Examples for line 3:",
    "LOGISTIC YLD SSE",
    "     is a classic fit of the logistic (Schaefer) model.",
    "FOX EFT LAV",
    "     is a least-absolute-values fit of the Fox model, conditioned on effort.",
    "GENGRID YLD SSE  30 60 5 8d0",
    "     fits the generalized model with grid search between phi=30 & phi=60.",
    "GENFIT YLD SSE 30 60 50 8d0",
    "     fits the generalized model by direct search between phi=30 & phi=60.",
    "The multiple of 8d0 shown above seems appropriate for routine use.",
    "",
    "The three convergence values on lines 7-8-9 work well and are recommended.",
    "",
    "PLEASE READ THE TAVEN USER'S MANUAL.",
};

// Writes only to the console. The file names in its wording are fixed text, unconnected to
// sample_file_name, so they must be kept in step with it by hand.
void write_help_text(console& con) {
  con.end_line().end_line();
  con.x(26).a("TAVEN HELP").end_line();
  con.x(7).a("A sample input file has been written to 'sample.inp'.").end_line();
  con.x(7).a("Examine and edit it with any ASCII editor.").end_line();
  con.x(7).a("Numerical values in sample.inp are recommended defaults.").end_line();
  con.x(7).a("Type 'taven sample.inp' (no quotes) to run it.").end_line();
  con.x(7).a("Then examine the output file 'sample.fit'.").end_line();
  con.end_line().end_line();
}

void write_sample_lines(text_file& out) {
  const std::string rule(80, '-');
  for (const settings_line& line : settings_lines) {
    if (line.values == nullptr) {
      out.a("\"Put your run title here, within quotes, <=110 char\"").end_line();
    } else {
      out.a(line.values).t(25).a(line.comment).end_line();
    }
  }

  out.a("\"CPUE from fishery, Yield\"").t(40).a("## Title for 1st series (<=40 chars)").end_line();
  out.a("CC").t(40).a("## Series type (CC = CPUE, catch)").end_line();
  // Year in columns 1-4, CPUE right-aligned to end in column 18, catch in columns 23-33.
  for (const cpue_line& line : series1_lines) {
    // Example: "1.096E+08" has 9 characters, so the stop is column 10 and the value fills columns
    // 10 to 18. The 10-character "-6.594E+07" starts at column 9 and still ends at 18. Catch
    // strings have 11 characters, filling columns 23 to 33, clear of the comment at 40.
    out.i(line.year, 4).t(19 - static_cast<int>(std::strlen(line.cpue))).a(line.cpue).t(23).a(line.catch_value);
    // Rows with a null comment end right after the catch.
    if (line.comment != nullptr) out.t(40).a(line.comment);
    out.end_line();
  }

  out.a("\"Sample abundance index\"").t(34).a("## Title for 2nd series").end_line();
  out.a("I1").t(34).a("## Series type (I1 = midyear index)").end_line();
  // Year in columns 1-4, index from column 10.
  for (const index_line& line : series2_lines) {
    // Index strings have at most 6 characters, so they fill columns 10 to 15 at most and never
    // reach the comment column 34.
    out.i(line.year, 4).t(10).a(line.index);
    if (line.comment != nullptr) out.t(34).a(line.comment);
    out.end_line();
  }

  // A line of one space, not an empty line, separates the data from the notes.
  out.a(" ").end_line();
  out.a(rule).end_line();
  for (const char* note : note_lines) out.a(note).end_line();
  out.a(rule).end_line();
}

}  // namespace

// Opening comes before printing, so if opening the file stops the run, no help text has yet
// appeared. The file is closed only after every line is written.
void write_help_and_sample(console& con) {
  text_file out;
  out.open(sample_file_name, text_file::open_mode::replace_whole);
  write_help_text(con);
  write_sample_lines(out);
  out.close();
}

}  // namespace taven
