/*
 * Tests the combined generator: its first uniform draws from the start state and from states with
 * a reseeded first word, the shift of degenerate seed words, that the second normal deviate comes
 * from the cache without touching the state, and that a million uniform draws stay strictly inside
 * (0, 1).
 */
#include "common/random.hpp"

#include <gtest/gtest.h>

namespace taven {
namespace {

// Reseeds only the first word; words 1 to 3 are read back from the start state, so those
// components keep their start values.
random_generator seeded(std::int32_t s1) {
  random_generator gen;
  set_random_seeds(gen, s1, random_word(gen, 1), random_word(gen, 2), random_word(gen, 3));
  return gen;
}

TEST(RandomUniform, KnownSequences) {
  struct sequence_case {
    bool seed_it;
    std::int32_t seed;
    double first[3];
  };
  const sequence_case cases[] = {
      {false, 0, {0.07402854832597233, 0.5217777292706178, 0.35557434708120056}},
      {true, 12345, {0.5759514903171403, 0.6109038421400086, 0.48226607032149704}},
      {true, 0, {0.6389397925208514, 0.6171335407978945, 0.40415896568606635}},
  };
  for (const auto& c : cases) {
    // A seed of 0 is degenerate for the first word and is stored as -1023, so it gives a different
    // sequence from the unseeded state.
    random_generator gen = c.seed_it ? seeded(c.seed) : random_generator{};
    for (double expected : c.first) EXPECT_DOUBLE_EQ(random_uniform(gen), expected) << c.seed;
  }
}

TEST(RandomSeeds, DegenerateSeedsAreShifted) {
  random_generator gen = seeded(0);
  EXPECT_EQ(random_word(gen, 0), -1023);
  // 5 keeps a bit under the first mask (5 & 0xFFFFFFFE = 4) and stays; 7, 15 and 127 have no bit
  // under their masks and are shifted by -1023.
  set_random_seeds(gen, 5, 7, 15, 127);
  EXPECT_EQ(random_word(gen, 0), 5);
  EXPECT_EQ(random_word(gen, 1), 7 - 1023);
  EXPECT_EQ(random_word(gen, 2), 15 - 1023);
  EXPECT_EQ(random_word(gen, 3), 127 - 1023);
  // 1 has no bit under the first mask and is shifted; 128 is the smallest value with a bit under
  // the fourth mask, so it is kept.
  set_random_seeds(gen, 1, 8, 16, 128);
  EXPECT_EQ(random_word(gen, 0), 1 - 1023);
  EXPECT_EQ(random_word(gen, 3), 128);
  // The fourth component seeded with 128 does not degenerate to 0.
  for (int i = 0; i < 100; ++i) random_uniform(gen);
  EXPECT_NE(gen.z[3], 0u);
}

TEST(RandomNormal, SecondDeviateComesFromTheCache) {
  random_generator gen = seeded(12345);
  EXPECT_NEAR(random_normal(gen), 1.2952326664, 1e-9);
  // The second call must return the cached x2 * f without any uniform draw, so all four words stay
  // as they are here.
  const random_generator before = gen;
  EXPECT_NEAR(random_normal(gen), 1.8912898031, 1e-9);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(gen.z[k], before.z[k]);
}

TEST(RandomUniform, NeverReachesTheEnds) {
  random_generator gen = seeded(987654321);
  for (int i = 0; i < 1000000; ++i) {
    const double u = random_uniform(gen);
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

}  // namespace
}  // namespace taven
