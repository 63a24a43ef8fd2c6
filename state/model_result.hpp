// One fitted model's summary for the summary line: the logistic model and a second model
// (generalized, Fox or DELMORA), filled by store_model_results.
#pragma once

#include <cstdint>

#include "state/run_records.hpp"

namespace taven {

// 17 fields in this order; all double precision except the error code.
struct model_result {
  double loss = 0.0;     // loss of the fit
  double fprob = 0.0;    // F-test probability of the second model against the logistic (-1 for L)
  double b1k = 0.0;      // B1/K
  double k = 0.0;        // K
  double q1 = 0.0;       // q of series 1
  double emsy = 0.0;     // effort at MSY of series 1
  double msy = 0.0;      // MSY
  double bmsy = 0.0;     // Bmsy
  double fmsy = 0.0;     // Fmsy
  double brel = 0.0;     // B/Bmsy at the start of the year after the last data year
  double frel = 0.0;     // F/Fmsy of the last data year
  double power = 0.0;    // exponent: 2 for the logistic record
  double bmsy_k = 0.0;   // Bmsy / K
  double ye = 0.0;       // equilibrium yield at the biomass of brel
  double ye_msy = 0.0;   // ye / MSY
  double aic = 0.0;      // AIC_c of the fit; NaN when the formula has no value
  std::int32_t err = 0;  // error_code of the fit
  bool stored = false;   // set by store_model_results; a record never stored describes no fit
};

struct model_results {
  model_result logistic_result;
  model_result second_result;
  model_result* current_result = nullptr;  // the record last filled
};

}  // namespace taven
