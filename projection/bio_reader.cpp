#include "projection/bio_reader.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "common/free_form_reader.hpp"
#include "common/line_builder.hpp"
#include "common/stop.hpp"

namespace taven {

namespace {

// Bmsy/K of the logistic and Fox shapes is not read: their trials carry this exponent, a
// single-precision 1.001 widened to double.
constexpr double fox_exponent = static_cast<double>(1.001f);

// `what` is appended right after "BIO file", so callers pass it with its own leading blank or
// empty.
[[noreturn]] void line_error(int line, std::string_view what) {
  fatal_stop(" Error reading line " + std::to_string(line) + " of BIO file" + std::string(what) + ".");
}

// Why a trial record could not be read.
[[noreturn]] void record_error(int trial, std::string_view record, const read_status& status) {
  // A missing or unreadable value gets the line number; only the end of the file gets its own
  // reason.
  std::string reason = status.failure == read_failure::end_of_file
                           ? "the file ends before the record is complete"
                           : "unreadable value on line " + std::to_string(status.line);
  fatal_stop(" Error reading BIO file, trial " + std::to_string(trial) + ", " + std::string(record) + ": " + reason +
             ".");
}

void read_trial_count_and_shape(free_form_reader& in, trial_tables& tables) {
  std::string_view text;
  if (!in.read_line(text, text_line_length)) line_error(2, "");
  fixed_text<1> shape;
  const read_status status = read_from_text(text, tables.ntrials, shape);
  // For example, a line holding only "250" reads the count and takes the shape as L; any other
  // failure stops.
  if (!status) {
    // A line that ends before the shape letter holds logistic trials.
    if (status.failure != read_failure::missing_value) line_error(2, "");
    shape = "L";
  }
  if (!(shape == "L" || shape == "G" || shape == "F")) {
    // Both lines are free-form lines: each begins with a blank.
    fatal_stop(" FATAL: invalid model shape in BIO file.\n Model shape is: '" + std::string(shape.view()) + "'.");
  }
  tables.bio_shape = shape;
  // The tables hold 1000 trials, and the statistics need the estimate and two bootstrap trials.
  if (tables.ntrials < min_trials || tables.ntrials > max_trials) {
    fatal_stop("FATAL: Invalid number of trials in BIO file: " + std::to_string(tables.ntrials) +
               ".\nNOTE:  A BIO file must hold from " + std::to_string(min_trials) + " to " +
               std::to_string(max_trials) + " trials.");
  }
}

void read_end_year(free_form_reader& in, tavenp_run& run) {
  trial_tables& tables = run.tables;
  if (run.controls.yrel_used != 1) {
    if (!in.read(tables.end_year)) line_error(4, " (year after the last data year)");
    return;
  }
  std::string_view text;
  if (!in.read_line(text, text_line_length)) line_error(4, " (year after the last data year)");
  read_options options;
  // The line is parsed apart from the reader, so the written-reals option set on the reader is
  // passed again here.
  options.written_reals = true;
  if (!read_from_text(options, text, tables.end_year, tables.ref_yield)) {
    fatal_stop("\nFATAL: Line 4 of BIO file. Reference yield value not found.\n"
               "For YREL input, BIO file must be from TAVEN 5.38 or later.\n"
               "Revise CTL file or rerun bootstrap with a newer TAVEN version.");
  }
  // A missing catch of the last data year is written as a negative total.
  if (!(tables.ref_yield > 0.0 && tables.ref_yield < std::numeric_limits<double>::infinity())) {
    // This branch is also reached for NaN or an infinite yield, because the test is negated.
    fatal_stop("\nFATAL: Line 4 of BIO file. Reference yield " + shortest_real(tables.ref_yield) +
               " is not a positive number.\n"
               "The observed catch of the last data year is missing: YREL targets cannot be used.");
  }
}

// Checks the years of the file against the tables and fills ndata and year(1..ndata + nproj).
void set_years(tavenp_run& run) {
  trial_tables& tables = run.tables;
  const int nproj = run.controls.nproj;
  if (tables.end_year <= tables.first_year) {
    fatal_stop("FATAL: Line 4 of BIO file: the year after the last data year (" + std::to_string(tables.end_year) +
               ") is not after the first data year (" + std::to_string(tables.first_year) + ").");
  }
  // Computed in 64 bits so that neither the difference nor the sum with nproj can overflow. For
  // example, first year 1990 and end year 2000 give ndata 11.
  const std::int64_t ndata = static_cast<std::int64_t>(tables.end_year) - tables.first_year + 1;
  if (ndata + nproj > max_total_years) {
    line_builder block;
    block.end_line();
    block.a(" INPUT ERROR -- too many years.").end_line();
    block.a("    Number of years in dataset:").t(45).i(ndata, 4).end_line();
    block.a("    Number of years in projection:").t(45).i(nproj, 4).end_line();
    block.a("    Maximum total years allowed:").t(45).i(max_total_years, 4);
    fatal_stop(block.str());
  }
  // Continuing the example with nproj 5, the last year is 1990 + 11 + 5 - 1 = 2005. It must fit
  // the int year table.
  const std::int64_t last_year = static_cast<std::int64_t>(tables.first_year) + ndata + nproj - 1;
  if (last_year > std::numeric_limits<std::int32_t>::max()) {
    fatal_stop("FATAL: The projected years of the BIO file run beyond the year " +
               std::to_string(std::numeric_limits<std::int32_t>::max()) + ".");
  }
  tables.ndata = static_cast<int>(ndata);
  // Years are 1-based: year[1] is the first data year, and year[ndata + nproj] is the last
  // projected year.
  for (int k = 1; k <= tables.ndata + nproj; ++k) tables.year[k] = tables.first_year + k - 1;
}

void read_trials(free_form_reader& in, trial_tables& tables) {
  const bool generalized = tables.bio_shape == "G";
  const std::size_t ndata = static_cast<std::size_t>(tables.ndata);
  for (int t = 1; t <= tables.ntrials; ++t) {
    // Each record is read value by value: Bmsy and ndata biomasses, then Fmsy with ndata - 1 rates
    // (and the exponent for G). Element 0 of each row stays unread.
    const read_status a = in.read(tables.bmsy[t], std::span<double>(&tables.biomass[t][1], ndata));
    if (!a) record_error(t, "Bmsy and biomass", a);
    const std::span<double> f(&tables.fmort[t][1], ndata - 1);
    const read_status b = generalized ? in.read(tables.fmsy[t], f, tables.exponent[t]) : in.read(tables.fmsy[t], f);
    if (!b) record_error(t, generalized ? "Fmsy, F and exponent" : "Fmsy and F", b);
  }
  // Every element of the exponent table is set, including those past ntrials.
  if (!generalized) {
    for (double& n : tables.exponent) n = fox_exponent;
  }
}

[[noreturn]] void value_error(int trial, std::string_view name, int year, double value, bool zero_allowed) {
  // A year of 0 drops the " of <year>" part of the message.
  const std::string of_year = year == 0 ? "" : " of " + std::to_string(year);
  fatal_stop(" Error reading BIO file, trial " + std::to_string(trial) + ": " + std::string(name) + of_year + " " +
             shortest_real(value) + " is not a " + (zero_allowed ? "number of 0 or more" : "positive number") +
             ".");
}

// Bmsy, Fmsy and the exponent are left to the projection steps, which stop on them with their own
// messages (" ERROR: K is nonpositive.", " ERROR: r is not finite." and the like).
void check_trial(const trial_tables& tables, int t) {
  auto check = [t](std::string_view name, int year, double value, bool zero_allowed) {
    // NaN fails both comparisons, and the second test refuses +infinity.
    const bool usable = zero_allowed ? value >= 0.0 : value > 0.0;
    if (!(usable && value < std::numeric_limits<double>::infinity())) value_error(t, name, year, value, zero_allowed);
  };
  // Biomass is checked for all ndata years and F for the first ndata - 1, the same counts that
  // read_trials reads.
  for (int j = 1; j <= tables.ndata; ++j) check("biomass", tables.year[j], tables.biomass[t][j], true);
  for (int j = 1; j < tables.ndata; ++j) check("F", tables.year[j], tables.fmort[t][j], true);
}

}  // namespace

void read_bio_file(tavenp_run& run) {
  trial_tables& tables = run.tables;
  free_form_reader in;
  in.open(run.controls.bio_file_name.str());
  // Real numbers read from this file through the reader are taken as written.
  in.set_written_reals(true);

  if (!in.read_line(tables.bio_title)) line_error(1, "");
  read_trial_count_and_shape(in, tables);
  if (!in.read(tables.first_year)) line_error(3, " (first data year)");
  read_end_year(in, run);
  set_years(run);
  read_trials(in, tables);
  in.close();
}

// Checks the trials in order and stops at the first value that is refused.
void check_bio_trials(const trial_tables& tables) {
  for (int t = 1; t <= tables.ntrials; ++t) check_trial(tables, t);
}

}  // namespace taven
