// The parts that the fit R data file (.rdat) and the bootstrap R data file (.rdatb) share: the
// "info" list that identifies the run and the "inputs" list of the settings that shaped the fit,
// and the two-digit series number used in keys ("q.01", "U.12.ob"). Both lists are written into
// the R data file open in run.r_writer (rdata/r_file.hpp).
#pragma once

#include <string>

#include "state/taven_run.hpp"

namespace taven {

// Series number i as two digits with a leading zero ("01" .. "12"), as keys carry it.
std::string series_key(int i);

// Writes the item list "info": the writer's "date" item (the run's date and time), then
// "program" = "TAVEN", "version" = `version` in F4.2 ("5.57"), "run.type" = `runtype` and
// "input.file" = `input_name` with every backslash turned into a slash.
void write_rdat_info(taven_run& run, float version);

// Writes the list "inputs" with its members in order:
//   "int"    vector nyr, nboot, nq, MC.mode, MC.n, nconv, seed;
//   "bool"   vector est.B1K, est.MSY, est.q01.., est.K, est.phi, annual.weights (0 or 1);
//   "real"   vector eps.fit, eps.restart, eps.effort, F.max (NA unless CONDTYPE is "YLD"),
//            MSY.guess, MSY.min, MSY.max, K.guess, K.min, K.max;
//   "char"   vector title.main, model.type, cond.type, obj.fn;
//   "series.titles", "series.types" vectors named "01".., and "series.weights" (no names).
// "est.phi" is 0 for the logistic and Fox shapes and, for shape "G", the estimate flag of the
// exponent, which stands last in the parameter vector when the fit estimates it; a fit that
// holds the shape fixed in each fit (no exponent in its vector: GENGRID, DELMORA) gives 0. Any
// other shape letter prints " ERROR: Problem with modelshape in tavenout." on the console and
// gives 2; the file is completed normally.
void write_rdat_inputs(taven_run& run);

}  // namespace taven
