/*
 * Reads a run's input in a fixed order: the file names from the command line, the input file
 * opened, the obsolete settings file, then the run settings and the series.
 */
#include "fitrun/read_data.hpp"

#include "common/free_form_reader.hpp"
#include "fitrun/command_line.hpp"
#include "fitrun/ini_file.hpp"
#include "fitrun/input_series.hpp"
#include "fitrun/input_settings.hpp"

namespace taven {

void read_data(taven_run& run) {
  resolve_file_names(run);

  free_form_reader in;
  in.open(run.files.input_name.str());
  if (run.settings.verbosity >= 2) run.con.a("NOTE: reading input file ").a(run.files.input_name.trimmed()).end_line();

  // Zeroed before every reading, so a second reading does not keep the weights and q guesses of
  // the first.
  for (int i = 1; i <= max_series; ++i) {
    run.data.series_weight[i] = 0.0;
    run.bounds.qgues[i] = 0.0;
  }
  read_ini_file(run);

  read_run_settings(run, in);
  read_series_input(run, in);
  in.close();
}

}  // namespace taven
