// The four objective functions of the fitting engine, one per model shape and conditioning,
// and their selection by MODCONTYPE. Each takes a parameter vector params[1..nparams] (B1/K,
// MSY, K, q(1..nseries), and the exponent last for GENFIT) and returns its loss. Each begins
// with unpack_and_penalize (a penalised vector returns its penalty at once), sets the first
// year's biomass to B1/K x K, runs the model year by year into model_trajectories, scores it with
// GETLOSS and returns the loss (a negative loss becomes 1e30 for the logistic effort objective,
// 1e29 for the others). No evaluation allocates or builds text unless the screen verbosity asks
// for debugging lines.
#pragma once

#include "common/fixed_text.hpp"
#include "state/taven_run.hpp"

namespace taven {

using objective_fn = double (*)(taven_run& run, const double* params);

// "LOGEFT": logistic model conditioned on effort. F of a year is the sum of q x observed effort
// of the catch series; the year is stepped in closed form; the model catch is split among the
// catch series in proportion to their F. An |r - F| above 500 in any year returns 1e28.
double logistic_effort_objective(taven_run& run, const double* params);

// "LOGYLD": logistic model conditioned on catch. Each year's F is solved so that the model takes
// the observed total catch; a year that needs more than f_max is held at f_max, flagged in
// f_at_max, and so is every later year of the evaluation.
double PRODL2(taven_run& run, const double* params);

// "GENEFT", "FOXEFT": generalized model (exponent `power`) conditioned on effort, integrated in
// nstep predictor-corrector steps a year.
double generalized_effort_objective(taven_run& run, const double* params);

// "GENYLD", "FOXYLD": generalized model conditioned on catch. F is adjusted by the ratio of
// observed to model catch until they agree; a year whose catch cannot be taken ends the stock.
double PRODG2(taven_run& run, const double* params);

// The objective function that MODCONTYPE names; nullptr for any other value.
objective_fn select_objective(const fixed_text<6>& modcontype);

// The exponent guard of the generalized objectives: an exponent within 0.0001 of 1 becomes
// 0.9999 (below 1) or 1.0001; the change is kept in `power`.
void guard_exponent(double& power);

}  // namespace taven
