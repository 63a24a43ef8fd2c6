// The run state of the fitting program: every record of a run in one object, created by main()
// on the heap and passed by reference. Tests build one, set the fields they need and call one
// routine.
#pragma once

#include "common/console.hpp"
#include "common/random.hpp"
#include "engine/fit_state.hpp"
#include "fitrun/run_records.hpp"

namespace taven {

struct taven_run {
  explicit taven_run(console& c) : con(c) {}
  taven_run(const taven_run&) = delete;
  taven_run& operator=(const taven_run&) = delete;

  console& con;
  random_generator rng;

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
};

}  // namespace taven
