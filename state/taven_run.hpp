// The run state of the fitting program: every record of a run in one object, created by main()
// on the heap and passed by reference. Tests build one, set the fields they need and call one
// routine.
#pragma once

#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/held_files.hpp"
#include "common/random.hpp"
#include "rdata/r_file.hpp"
#include "state/bootstrap_state.hpp"
#include "state/delmora_state.hpp"
#include "state/engine_state.hpp"
#include "state/fit_state.hpp"
#include "state/model_result.hpp"
#include "state/report_state.hpp"
#include "state/run_records.hpp"
#include "state/shape_search_state.hpp"

namespace taven {

struct taven_run {
  explicit taven_run(console& c) : con(c) { r_writer.holder = &files_to_place; }
  taven_run(const taven_run&) = delete;
  taven_run& operator=(const taven_run&) = delete;

  console& con;
  random_generator rng;

  // The files the run makes whole under temporary names (BIO, R data, table and grid files): they
  // take their names together once the report, detail and shape-search files are written out.
  held_files files_to_place;

  // The command-line arguments after the program's name; read_data reads them at every call.
  std::vector<std::string> args;
  // The answer given to the small-K-guess question ('A' or the 'G'/'g' typed), blank until it is
  // first answered; it outlives a reading of the input.
  char k_guess_answer = ' ';

  // Input side.
  run_settings settings;
  fit_controls controls;
  file_names files;
  series_data data;
  param_bounds bounds;
  shape_settings shape;
  delmora_settings delmora;

  // Fit side.
  reference_points refpts;
  model_trajectories traj;
  fit_diagnostics diag;

  // Fitting engine: the vector under evaluation, the fit driver's simplex, the model results.
  objective_state eval;
  simplex_state simplex;
  model_results results;

  // The generalized and Fox fits: saved settings and bounds, results kept from the fit to the
  // observed data, the shape grid and the shape-search file.
  shape_search_state shape_search;

  // The DELMORA fit: results, yearly work tables and the state of its search.
  delmora_results dm_results;
  delmora_work dm_work;
  delmora_search_state dm_search;

  // The bootstrap: the trial in hand, statistics and replaced-trial counters; its output files.
  bootstrap_results boot;
  bootstrap_files boot_files;

  // The fitting report: the open report file and its page counter.
  report_state report;

  // The R data-file writer: the one R data file open at a time (.rdat or .rdatb).
  r_writer_state r_writer;
};

}  // namespace taven
