#include "common/random.hpp"

#include <cmath>

namespace taven {

void set_random_seeds(random_generator& gen, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                      std::int32_t s4) {
  // Bits each component's step keeps; a seed with none of them set would stay 0 for ever.
  static constexpr std::uint32_t masks[4] = {0xFFFFFFFEu, 0xFFFFFFF8u, 0xFFFFFFF0u, 0xFFFFFF80u};
  const std::int32_t seeds[4] = {s1, s2, s3, s4};
  for (int k = 0; k < 4; ++k) {
    const auto word = static_cast<std::uint32_t>(seeds[k]);
    gen.z[k] = (word & masks[k]) == 0 ? word - 1023u : word;
  }
}

double random_normal(random_generator& gen) {
  if (gen.pending) {
    gen.pending = false;
    return gen.x2 * gen.f;
  }
  gen.pending = true;
  double x1, x2, s;
  do {
    const double u1 = random_uniform(gen);
    const double u2 = random_uniform(gen);
    x1 = 2.0 * u1 - 1.0;
    x2 = 2.0 * u2 - 1.0;
    // The smallest normal double keeps s away from 0.
    s = x1 * x1 + x2 * x2 + 2.2250738585072014e-308;
  } while (s >= 1.0);
  gen.f = std::sqrt(-2.0 * std::log(s) / s);
  gen.x2 = x2;
  return x1 * gen.f;
}

}  // namespace taven
