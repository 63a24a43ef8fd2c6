#include "common/vector_angle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace taven {
namespace {

TEST(VectorAngle, WorkedValues) {
  struct angle_case {
    std::vector<double> a, b;
    double cosine, angle;
  };
  // The angle uses the factor 57.29578, not 180 / pi: a right angle is 90.0000008
  const angle_case cases[] = {
      {{1, 0}, {0, 1}, 0.0, 90.0000007648485},
      {{1, 1}, {1, 0}, 0.7071067811865475, 45.0000003824243},
      {{1, 2, 3}, {2, 4, 6}, 1.0, 0.0},
      // The raw cosine rounds to 1.0000000000000002 here; it is held at 1, so the angle is 0.
      {{1, 1, 4}, {3, 3, 12}, 1.0, 0.0},
      {{1, 1, 4}, {-3, -3, -12}, -1.0, 180.000001529697},
  };
  for (const auto& c : cases) {
    double cosine = -7, angle = -7;
    vector_angle_degrees(c.a.data(), c.b.data(), cosine, angle, static_cast<int>(c.a.size()));
    EXPECT_NEAR(cosine, c.cosine, 1e-16);
    EXPECT_NEAR(angle, c.angle, 1e-10);
  }
}

TEST(VectorAngle, ZeroVectorOrNoValuesGiveNaN) {
  const double a[] = {0, 0}, b[] = {1, 2};
  double cosine = 0, angle = 0;
  vector_angle_degrees(a, b, cosine, angle, 2);
  EXPECT_TRUE(std::isnan(cosine));
  EXPECT_TRUE(std::isnan(angle));
  vector_angle_degrees(b, b, cosine, angle, 0);
  EXPECT_TRUE(std::isnan(angle));
}

TEST(DeterminationIndex, WorkedValues) {
  struct index_case {
    std::vector<double> observed, estimated;
    double expected;
  };
  const index_case cases[] = {
      {{}, {}, 1.0},
      {{-1, 0, 5}, {2, 3, -1}, 1.0},           // no pair with both values positive
      {{1, 2, 3}, {1, 2, 3}, 1.0},
      {{1, 2, 3}, {2, 2, 2}, 0.0},             // 1 - 2 / 2
      {{1, 2, -1, 3}, {1, 2, 5, 3}, 1.0},      // missing observation skipped
      {{1, 2, 9, 3}, {1, 2, 0, 3}, 1.0},       // zero estimate skipped
      {{2, 4, 100}, {3, 3, -1}, 0.0},          // the mean counts only used pairs: 3
      {{2, 4, 6}, {2, 5, 6}, 1.0 - 1.0 / 8.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(determination_index(c.observed.data(), c.estimated.data(), static_cast<int>(c.observed.size())),
                c.expected, 1e-15);
  }
  // All used observations equal: sst = 0, the 1e-50 keeps the index finite.
  const double same[] = {2, 2}, near[] = {2, 2};
  EXPECT_EQ(determination_index(same, near, 2), 1.0);
}

TEST(PauseForKey, PromptsAndReadsOneLine) {
  memory_console con({"x", "next"});
  pause_for_key(con);
  EXPECT_EQ(con.output(), "Press a key to continue....\n");
  std::string answer;
  ASSERT_TRUE(con.read_line(answer));
  EXPECT_EQ(answer, "next");
}

TEST(PauseForKey, ReturnsAtEndOfInput) {
  memory_console con;
  pause_for_key(con);
  con.a("after");
  con.end_line();
  // The prompt's line is ended and a line end follows, so later output starts on a fresh line.
  EXPECT_EQ(con.output(), "Press a key to continue....\n\nafter\n");
}

}  // namespace
}  // namespace taven
