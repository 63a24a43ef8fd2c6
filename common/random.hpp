// The one random-number generator of a program: L'Ecuyer's four-component combined Tausworthe
// generator (LFSR113) for uniform values on (0, 1), and normal deviates by Marsaglia's polar
// method with the second deviate of each pair kept for the next call. The state lives in the run
// state of the program, seeded once at start; every draw advances it, so the order of the draws
// fixes every result of a run.
#pragma once

#include <cstdint>

namespace taven {

struct random_generator {
  // Four state words, treated as unsigned bit patterns; start values of every program.
  std::uint32_t z[4] = {153587801u, static_cast<std::uint32_t>(-759022222), 128850317u,
                        static_cast<std::uint32_t>(-171803407)};
  // The pending normal deviate is x2 * f of the last accepted pair while `pending` is set.
  bool pending = false;
  double x2 = 0.0;
  double f = 0.0;
};

// Stores s1 to s4 as the four state words; a word that would degenerate (s1 in [0, 2), s2 in
// [0, 8), s3 in [0, 16), s4 in [0, 128)) is stored as itself minus 1023. Leaves a pending normal
// deviate in place.
void set_random_seeds(random_generator& gen, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                      std::int32_t s4);

// The state word k (0..3) as the signed value the seeding routine takes back.
inline std::int32_t random_word(const random_generator& gen, int k) {
  return static_cast<std::int32_t>(gen.z[k]);
}

// One generator step; the result lies strictly between 0 and 1 (about 8.3e-12 to 0.99999999976).
inline double random_uniform(random_generator& gen) {
  std::uint32_t* z = gen.z;
  z[0] = ((z[0] & 0xFFFFFFFEu) << 18) ^ (((z[0] << 6) ^ z[0]) >> 13);
  z[1] = ((z[1] & 0xFFFFFFF8u) << 2) ^ (((z[1] << 2) ^ z[1]) >> 27);
  z[2] = ((z[2] & 0xFFFFFFF0u) << 7) ^ (((z[2] << 13) ^ z[2]) >> 21);
  z[3] = ((z[3] & 0xFFFFFF80u) << 13) ^ (((z[3] << 3) ^ z[3]) >> 12);
  const std::int32_t w = static_cast<std::int32_t>(z[0] ^ z[1] ^ z[2] ^ z[3]);
  return 0.5 + 2.3283064365e-10 * static_cast<double>(w);
}

// One standard normal deviate: the kept one when pending, else a fresh pair from two or more
// uniform draws (u1 then u2, redrawn until s < 1).
double random_normal(random_generator& gen);

}  // namespace taven
