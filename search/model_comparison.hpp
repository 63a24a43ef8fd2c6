// The statistics that compare a generalized or Fox fit with the logistic fit of the same data:
// AIC_c with the parameters each model estimates, and the F-test of exponent 2.
#pragma once

#include <string_view>

#include "state/shape_search_state.hpp"
#include "state/taven_run.hpp"

namespace taven {

// AIC_c of a fit with loss L over n observations and p parameters:
//   n ln(L / n) + 2p + 2p(p + 1) / (n - p - 1).
// NaN (no value) when n - p - 1 <= 0 or L is not a positive finite number.
double aic_c(double loss, int n, int p);

// The parameters AIC_c counts for the logistic model: the run's estimated parameters (nest)
// without the exponent, which a logistic fit never estimates.
int logistic_parameter_count(const taven_run& run);

// The parameters AIC_c counts for the second model: the logistic count, and one more when the
// shape is estimated from the data (a direct generalized fit whose exponent is estimated, or the
// shape grid, which picks the exponent). A Fox fit, or a generalized fit at a held shape, counts
// as many as the logistic fit.
int second_parameter_count(const taven_run& run);

// The F-test of exponent 2 (the logistic model) against a fit with loss `loss`, over the run's
// nobs observations. When the logistic loss is greater: df1 = 1, df2 = nobs - nseries - 3,
// F = (logistic_loss - loss) / (loss / df2) and the probability P(F(df1, df2) > F) from
// f_distribution_probs; a nonzero status of that routine writes the free-form screen line
// " NOTE: Error in F-PROB ROUTINE, called from <caller>." and gives the probability 2.
// Otherwise nothing is computed and the probability is 1.
shape_f_test exponent_f_test(taven_run& run, double logistic_loss, double loss, std::string_view caller);

// Writes `aic` in an ES field of width w with d decimals, or "N/A" right-aligned in w columns
// when it has no value.
void put_aic(line_builder& out, double aic, int w, int d);

}  // namespace taven
