#include "search/gen_file.hpp"

#include <cmath>
#include <string>

#include "engine/model_results.hpp"

namespace taven {

void write_gen_line(taven_run& run, double k, double msy, double b1k, const double* q, double loss, int status) {
  text_file& out = run.shape_search.gen_file;
  if (!out.is_open()) {
    // Put in place whole when the run closes it; a failed write leaves an earlier file as it was.
    out.open(std::string(run.files.gen_name.trimmed()), text_file::open_mode::replace_whole);
    out.a("exponent").t(11).a("posn").t(23).a("B1.R").t(36).a("MSY").t(50).a("K").t(61).a("q1").t(71).a("BMSY");
    out.t(81).a("B.BMSY").t(93).a("F.FMSY").t(109).a("Ye").t(120).a("objfn").t(128).a("ierr").end_line();
  }

  const double n = run.shape.power;
  const int nyears = run.data.nyears;
  const reference_points& ref = run.refpts;
  const double b = run.traj.biomass[nyears + 1];
  const double b_ratio = next_biomass_ratio(run);
  const double f_ratio = last_f_ratio(run);
  // Surplus production of the generalized model at B: MSY n^(n/(n-1)) / (n-1) (B/K - (B/K)^n).
  const double x = b / k;
  const double ye = msy * std::pow(n, n / (n - 1.0)) / (n - 1.0) * (x - std::pow(x, n));
  const shape_grid& grid = run.shape_search.grid;
  const double position = n == 2.0 ? 0.5 : grid.phi[grid.current];

  out.x(2).f(n, 6, 2).f(position, 6, 2);
  for (double v : {b1k, msy, k, q[1], ref.bmsy, b_ratio, f_ratio, ye}) out.x(2).es(v, 10, 3);
  out.x(2).es(loss, 12, 5).x(3).i(status, 3).end_line();
}

}  // namespace taven
