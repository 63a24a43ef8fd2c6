// In-place quicksort of a double-precision array (Singleton's method), ascending or descending,
// optionally making the same interchanges in a second array carried along with it.
#pragma once

namespace taven {

// Sorts X(1..N) in place; X(i) is X[i - 1]. KFLAG:
//    2  X ascending, Y(1..N) carried along (every exchange of X(a), X(b) also exchanges Y(a), Y(b))
//    1  X ascending only
//   -1  X descending only
//   -2  X descending, Y carried along
// With |KFLAG| = 1, Y is never read or written and may be nullptr; with |KFLAG| = 2 it must hold
// N values. The sort is not stable: equal X values may leave in any order, and their Y partners
// follow them.
// Failure (nothing is changed before the stop): N < 1 stops the program with
// " SSORT Error: Number of values to be sorted was not positive."; any other KFLAG stops it with
// " SSORT Error: Sort control parameter, K, was not 2, 1, -1, OR -2.".
void SSORT(double* X, double* Y, int N, int KFLAG);

}  // namespace taven
