#include "fitrun/closing_message.hpp"

#include <gtest/gtest.h>

#include <string>

namespace taven {
namespace {

const std::string negative_correlation =
    "\nWARNING: Negative correlation(s) detected among data series.\n"
    "         See output file /runs/hake.fit  for more information.\n";
const std::string constraint =
    "\nWARNING: At least one parameter estimate is at or near a constraint.\n"
    "         Solution may be trivial--examine output file /runs/hake.fit carefully.\n";
const std::string shape_range =
    "\nWARNING: Minimum SSE found at lowest or highest Bmsy/K in user range.\n"
    "         This is not a true minimum. Examine output file /runs/hake.fit carefully.\n";
const std::string normal_end = "\nNOTE: TAVEN ended normally.\nOutput file: /runs/hake.fit\n";

TEST(ClosingMessage, FirstThatAppliesOfTheFourMessages) {
  struct Case {
    int neg_corr;
    int error_code;
    int verbosity;
    const std::string& expected;
  };
  const std::string nothing;
  const Case cases[] = {
      // The negative correlation comes first, whatever the status and the verbosity.
      {1, 0, 1, negative_correlation},
      {1, 11, 1, negative_correlation},
      {1, 41, 0, negative_correlation},
      // Codes 1 to 39: restarts exhausted, MSY, q or K at a bound, MSY equal to K.
      {0, 1, 1, constraint},
      {0, 10, 0, constraint},
      {0, 21, 1, constraint},
      {0, 35, 1, constraint},
      {0, 39, 1, constraint},
      // The shape at the edge of its range.
      {0, 40, 1, shape_range},
      {0, 41, 0, shape_range},
      // Everything else ends normally: a note at verbosity 1 or more, silence at 0.
      {0, 0, 1, normal_end},
      {0, 0, 3, normal_end},
      {0, 200, 1, normal_end},
      {0, 42, 1, normal_end},
      {0, 0, 0, nothing},
      {0, 200, 0, nothing},
      // A flag other than 1 is no negative correlation.
      {2, 0, 1, normal_end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "neg_corr " << c.neg_corr << ", error_code " << c.error_code
                                      << ", verbosity " << c.verbosity);
    memory_console con;
    closing_message(con, "/runs/hake.fit", c.neg_corr, c.error_code, c.verbosity);
    EXPECT_EQ(con.output(), c.expected);
  }
}

}  // namespace
}  // namespace taven
