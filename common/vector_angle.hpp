// Small helpers of the fitting program: the angle between two vectors, an R-squared index of
// estimated against observed values, and the console pause.
#pragma once

#include "common/console.hpp"

namespace taven {

// The angle between a(1..n) and b(1..n) (a(i) = a[i - 1]):
//   cosine = sum a b / (sqrt(sum b^2) sqrt(sum a^2)), held within [-1, 1] so that parallel
//   vectors, whose cosine may round to just above 1, give angle 0;
//   angle = 57.29578 arccos(cosine), in degrees.
// A zero vector, or n < 1, gives a NaN cosine and angle. No failure is reported.
void vector_angle_degrees(const double* a, const double* b, double& cosine, double& angle, int n);

// R-squared of estimated(1..n) against observed(1..n) over the pairs in which both values are
// positive (non-positive values stand for missing observations):
//   1 - sum (obs - est)^2 / (1e-50 + sum (obs - mean obs)^2).
// Returns 1 when n <= 0 or when no pair counts.
double determination_index(const double* observed, const double* estimated, int n);

// Writes "Press a key to continue...." without ending the line, reads one answer line (any
// answer, empty or not; end of input counts as the empty answer, so the pause never waits on a
// closed input), then writes a line end. The pause is a question (console_question): one begun
// before the call, for the lines the pause follows, ends with it.
void pause_for_key(console& con);

}  // namespace taven
