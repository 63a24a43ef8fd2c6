// Shared by the unit tests of the projection program: a run state on the heap bound to a memory
// console, target lists, and the message of a stop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "projection/tavenp_run.hpp"
#include "testing/test_support.hpp"

namespace taven::projection_test {

inline std::unique_ptr<tavenp_run> make_run(console& con, std::vector<std::string> args = {}) {
  return std::make_unique<tavenp_run>(con, std::move(args));
}

using test_support::stop_message;

// Projection targets of one trial, 1-based as the steps take them.
struct target_list {
  double value[max_proj_years + 1] = {};
  fixed_text<4> type[max_proj_years + 1];
  int n = 0;
  target_list& add(double v, const char* t, int count = 1) {
    for (int k = 0; k < count; ++k) {
      ++n;
      value[n] = v;
      type[n] = t;
    }
    return *this;
  }
};

// The outputs of a projection step for one trial.
struct step_outputs {
  double biomass[max_proj_years + 2] = {};
  double f[max_proj_years + 1] = {};
  double yield[max_proj_years + 1] = {};
};

}  // namespace taven::projection_test
