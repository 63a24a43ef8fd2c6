#include "common/vector_angle.hpp"

#include <cmath>
#include <string>

namespace taven {

void vector_angle_degrees(const double* a, const double* b, double& cosine, double& angle, int n) {
  double sab = 0.0;
  double saa = 0.0;
  double sbb = 0.0;
  for (int i = 0; i < n; ++i) {
    sab += a[i] * b[i];
    saa += a[i] * a[i];
    sbb += b[i] * b[i];
  }
  cosine = sab / (std::sqrt(sbb) * std::sqrt(saa));
  // Rounding can put the cosine of parallel vectors just outside [-1, 1], where arccos is NaN.
  if (cosine > 1.0) cosine = 1.0;
  if (cosine < -1.0) cosine = -1.0;
  angle = 57.29578 * std::acos(cosine);
}

double determination_index(const double* observed, const double* estimated, int n) {
  if (n <= 0) return 1.0;
  double sum = 0.0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (observed[i] > 0.0 && estimated[i] > 0.0) {
      sum += observed[i];
      ++count;
    }
  }
  // With no pair both sums below stay 0 and the index is 1; the mean is then not needed.
  const double mean = count > 0 ? sum / count : 0.0;
  double sse = 0.0;
  double sst = 0.0;
  for (int i = 0; i < n; ++i) {
    if (observed[i] > 0.0 && estimated[i] > 0.0) {
      sse += (observed[i] - estimated[i]) * (observed[i] - estimated[i]);
      sst += (observed[i] - mean) * (observed[i] - mean);
    }
  }
  return 1.0 - sse / (1e-50 + sst);
}

void pause_for_key(console& con) {
  // The pause, and the lead-in of a question begun before the call, end here.
  const console_question pause(con);
  con.a("Press a key to continue....");
  std::string answer;
  con.read_line(answer);
  con.end_line();
}

}  // namespace taven
