/*
 * Checks that fixed_text cuts long texts, pads short ones with blanks, and compares while ignoring
 * trailing blanks.
 */
#include "common/fixed_text.hpp"

#include <gtest/gtest.h>

namespace taven {
namespace {

TEST(FixedText, CutsPadsAndComparesWithoutTrailingBlanks) {
  // Seven characters into a field of three: only "FIT" is kept.
  fixed_text<3> runtype = "FITTING";
  EXPECT_EQ(runtype.view(), "FIT");
  fixed_text<6> objective = "LAV";
  EXPECT_EQ(objective.view(), "LAV   ");
  EXPECT_TRUE(objective == "LAV");
  EXPECT_TRUE(objective == "LAV  ");
  EXPECT_FALSE(objective == "LA");
  EXPECT_TRUE(objective == fixed_text<3>("LAV"));
  EXPECT_TRUE(fixed_text<4>().blank());
  EXPECT_TRUE(objective.starts_with("LA"));
}

}  // namespace
}  // namespace taven
