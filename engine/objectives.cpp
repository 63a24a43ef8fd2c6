/*
 * Picks the objective function named by MODCONTYPE and keeps a generalized model's exponent away
 * from 1.
 */
#include "engine/objectives.hpp"

#include <cmath>

namespace taven {

objective_fn select_objective(const fixed_text<6>& modcontype) {
  if (modcontype == "LOGEFT") return logistic_effort_objective;
  if (modcontype == "LOGYLD") return PRODL2;
  if (modcontype == "GENEFT" || modcontype == "FOXEFT") return generalized_effort_objective;
  if (modcontype == "GENYLD" || modcontype == "FOXYLD") return PRODG2;
  return nullptr;
}

void guard_exponent(double& power) {
  // Exactly 1.0 is not below 1, so it becomes 1.0001, while 0.99995 becomes 0.9999.
  if (std::fabs(power - 1.0) < 0.0001) power = power < 1.0 ? 0.9999 : 1.0001;
}

}  // namespace taven
