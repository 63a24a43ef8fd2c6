// The run state of the projection program: the settings of its command line and control file
// (`projection_controls`), the loaded and projected trials with their per-year statistics
// (`trial_tables`), the working vectors of the projection, the generator and the open report. One
// object, created on the heap by the program's entry and passed by reference; tests build one, set
// the fields they need and call one routine.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "common/held_files.hpp"
#include "common/fixed_text.hpp"
#include "common/random.hpp"
#include "common/text_file.hpp"

namespace taven {

inline constexpr int max_trials = 1000;       // trials of a BIO file
inline constexpr int min_trials = 3;          // the estimate and two bootstrap trials
inline constexpr int max_total_years = 500;   // data years + 1 + projected years
inline constexpr int max_proj_years = 200;    // projected years
inline constexpr int path_length = 512;       // file names
inline constexpr int short_name_length = 64;  // file names without their directory
inline constexpr double tavenp_version = 4.13;

// Settings of the command line and the control file; written only while the control file is read.
struct projection_controls {
  fixed_text<path_length> command_arg;             // first command-line argument
  fixed_text<path_length> ctl_file_name;           // control file
  fixed_text<short_name_length> ctl_short_name;    // control file name without its directory
  fixed_text<path_length> prj_file_name;           // projection report, stem + ".prj"
  fixed_text<short_name_length> prj_short_name;    // report name without its directory
  fixed_text<path_length> prb_file_name;           // trajectory file, stem + ".prb"
  fixed_text<path_length> rdat_file_name;          // R data file, stem + ".rdat"
  fixed_text<110> proj_title;                      // projection title
  fixed_text<path_length> bio_file_name;           // the BIO file of the bootstrap run
  fixed_text<short_name_length> bio_short_name;    // BIO file name without its directory
  fixed_text<1> overwrite_answer;                  // answer to the overwrite question, upper case
  double cv_msy = 0.0;                             // CV of the yearly variation of MSY, 0 to 1
  int vary_msy = 0;                                // 1: MSY varies from year to year
  fixed_text<2> ci_type;                           // "BC" or "PC"
  int ci_smooth = 0;                               // 1: confidence limits are smoothed
  std::int32_t drop_years = 0;                     // starting years left out of the plots
  int run_graph = 0;                               // 1: start the graphing program on the report
  int write_prb = 0;                               // 1: write the trajectory file
  int write_rdat = 0;                              // 1: write the R data file
  std::int32_t seed = 0;                           // random-number seed
  int nproj = 0;                                   // projected years, 0 to 200
  double proj_value[max_proj_years + 1] = {};      // target value of projected year 1..nproj
  fixed_text<4> ptype[max_proj_years + 1];         // target type of projected year 1..nproj
  int yrel_used = 0;                               // 1: some target is "YREL"
};

// One statistics table: column j (1..500) holds the nine statistics of a year, rows 1..9 (estimate,
// bias, relative bias, 80 % limits, 50 % limits, inter-quartile range and its ratio to the
// estimate); S(row, j) is stats[j][row]. Row 0 and column 0 are unused.
using stats_table = double[max_total_years + 1][10];

// The trials of the BIO file, their projection and the per-year statistics. Trials 1..ntrials
// (trial 1 is the fit to the observed data), years 1..ndata + nproj; index 0 is unused throughout.
struct trial_tables {
  fixed_text<110> bio_title;
  fixed_text<1> bio_shape;   // "L" logistic, "F" Fox, "G" generalized
  int ntrials = 0;
  int first_year = 0;        // first data year
  int end_year = 0;          // the year after the last data year
  int ndata = 0;             // end_year - first_year + 1: data years plus one
  double ref_yield = 0.0;    // observed total catch of the last data year (for YREL targets)
  int year[max_total_years + 1] = {};  // year(k) = first_year + k - 1
  double bmsy[max_trials + 1] = {};
  double fmsy[max_trials + 1] = {};
  double exponent[max_trials + 1] = {};
  // B(t, j): biomass at the start of year(j); j = ndata + i is the end of projected year i.
  double biomass[max_trials + 1][max_total_years + 1] = {};
  // F(t, j): fishing mortality of year(j); j = ndata - 1 + i is projected year i.
  double fmort[max_trials + 1][max_total_years + 1] = {};
  // Y(t, i): yield of projected year i.
  double yield[max_trials + 1][max_proj_years + 1] = {};
  stats_table yield_stats = {};
  stats_table bbmsy_stats = {};
  stats_table b_stats = {};
  stats_table ffmsy_stats = {};
  stats_table f_stats = {};
  int yield_stats_done = 0;  // 1 once yield_stats holds the yield statistics
};

// Working vectors of the projection of one trial and of the statistics of one year, reused
// throughout the run (index 0 unused in the 1-based vectors).
struct projection_work {
  double proj_target[max_proj_years + 1] = {};   // absolute target of each projected year
  double proj_biomass[max_proj_years + 2] = {};  // 1: start of the first year; i + 1: end of year i
  double proj_f[max_proj_years + 1] = {};
  double proj_yield[max_proj_years + 1] = {};
  double msy_trial1 = 0.0;   // MSY of trial 1, for the MSY targets of every trial
  double fmsy_trial1 = 0.0;  // Fmsy of trial 1, for the FMSY targets of every trial
  double values[max_trials] = {};  // one year's values of all trials, trial 1 first
  double results[11] = {};         // the statistics of those values
};

struct tavenp_run {
  tavenp_run(console& c, std::vector<std::string> arguments) : con(c), args(std::move(arguments)) {}
  tavenp_run(const tavenp_run&) = delete;
  tavenp_run& operator=(const tavenp_run&) = delete;

  console& con;
  std::vector<std::string> args;  // the command-line arguments after the program's name
  random_generator rng;

  // The trajectory and R data files, complete under temporary names: they take their names
  // together once the report is written out.
  held_files files_to_place;

  projection_controls controls;
  trial_tables tables;
  projection_work work;

  // The projection report, open from its first page to the end of the run, and the date and time
  // of its page headers ("05 Mar 2013 at 14:07.09").
  text_file report;
  fixed_text<23> run_date_text;
};

}  // namespace taven
