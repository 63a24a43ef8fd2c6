#include "search/gen_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_test_support.hpp"

namespace taven {
namespace {

using namespace search_test;

// The heading and two lines: a grid point (its position is the grid phi) and the logistic fit
// (exponent exactly 2: position 0.50). B/Bmsy, F/Fmsy and the generalized model's surplus
// production at B are derived from the fit's reference points and trajectories.
TEST(GenFile, HeadingAndLines) {
  memory_run fx;
  test_support::temp_dir dir;
  taven_run& run = fx.run;
  run.files.gen_name = dir.file("run.gen");
  run.data.nyears = 2;
  run.traj.biomass[3] = 400.0;
  run.traj.f_year[0][2] = 0.15;
  run.refpts.bmsy = 577.35;
  run.refpts.fmsy = 0.2;
  run.shape_search.grid.phi[4] = 0.58;
  run.shape_search.grid.current = 4;
  const double q[] = {0.0, 2.5e-4};

  run.shape.power = 3.0;
  write_gen_line(run, 1000.0, 100.0, 0.9, q, 1.234567, 0);
  // Logistic fit, whatever grid point is current.
  run.shape.power = 2.0;
  run.refpts.bmsy = 500.0;
  write_gen_line(run, 1000.0, 100.0, 0.9, q, 12.5, 35);
  run.shape_search.gen_file.close();

  const std::vector<std::string> lines = split_lines(read_file(dir.file("run.gen")));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "exponent  posn        B1.R         MSY           K          q1        BMSY      B.BMSY      F.FMSY"
            "          Ye         objfn   ierr");
  // Ye for n = 3 at B/K = 0.4: 100 x 3^1.5 / 2 x (0.4 - 0.064) = 87.295...; for n = 2:
  // 100 x 4 x (0.4 - 0.16) = 96.
  EXPECT_EQ(lines[1],
            "    3.00  0.58   9.000E-01   1.000E+02   1.000E+03   2.500E-04   5.774E+02   6.928E-01   7.500E-01"
            "   8.730E+01   1.23457E+00     0");
  EXPECT_EQ(lines[2],
            "    2.00  0.50   9.000E-01   1.000E+02   1.000E+03   2.500E-04   5.000E+02   8.000E-01   7.500E-01"
            "   9.600E+01   1.25000E+01    35");
}

}  // namespace
}  // namespace taven
