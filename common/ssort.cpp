#include "common/ssort.hpp"

#include <utility>

#include "common/stop.hpp"

namespace taven {

void SSORT(double* X, double* Y, int N, int KFLAG) {
  if (N < 1) fatal_stop(" SSORT Error: Number of values to be sorted was not positive.");
  if (KFLAG != 2 && KFLAG != 1 && KFLAG != -1 && KFLAG != -2) {
    fatal_stop(" SSORT Error: Sort control parameter, K, was not 2, 1, -1, OR -2.");
  }
  const bool carry = KFLAG == 2 || KFLAG == -2;
  const bool descending = KFLAG < 0;

  // X(i) and Y(i), subscripts from 1.
  auto x = [X](int i) -> double& { return X[i - 1]; };
  auto exchange = [&](int a, int b) {
    std::swap(X[a - 1], X[b - 1]);
    if (carry) std::swap(Y[a - 1], Y[b - 1]);
  };

  // The ascending sort of the negated values is the descending order of the values.
  if (descending) {
    for (int i = 1; i <= N; ++i) x(i) = -x(i);
  }

  // Pending segments (lower, upper). The larger part of each partition is stacked and the
  // smaller one sorted first, so a segment stacked at depth d has at most N / 2^d values and
  // the depth stays below log2(N) <= 31 for any 32-bit N.
  int lower[32];
  int upper[32];
  int depth = 0;

  // Singleton's pivot ratio: 0.375 stepped once by +0.0390625 before the first partition.
  const double ratio = 0.375 + 0.0390625;

  int i = 1;
  int j = N;
  for (;;) {
    while (j - i >= 1) {
      // Partition x(i..j) about T = x(p), first ordering x(i) <= T <= x(j).
      int k = i;
      const int p = i + static_cast<int>((j - i) * ratio);
      double t = x(p);
      if (x(i) > t) {
        exchange(i, p);
        t = x(p);
      }
      int l = j;
      if (x(j) < t) {
        exchange(j, p);
        t = x(p);
        if (x(i) > t) {
          exchange(i, p);
          t = x(p);
        }
      }
      for (;;) {
        do --l;
        while (x(l) > t);
        do ++k;
        while (x(k) < t);
        if (k > l) break;
        exchange(k, l);
      }
      // Stack the larger part, go on with the smaller one.
      if (l - i > j - k) {
        lower[depth] = i;
        upper[depth] = l;
        i = k;
      } else {
        lower[depth] = k;
        upper[depth] = j;
        j = l;
      }
      ++depth;
    }
    if (depth == 0) break;
    --depth;
    i = lower[depth];
    j = upper[depth];
  }

  if (descending) {
    for (int n = 1; n <= N; ++n) x(n) = -x(n);
  }
}

}  // namespace taven
