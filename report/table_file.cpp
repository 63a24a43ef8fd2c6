#include "report/table_file.hpp"

#include <string>

#include "common/text_file.hpp"

namespace taven {

void write_prn(taven_run& run) {
  if (run.settings.prn_enabled == 0) return;
  const series_data& d = run.data;
  const model_trajectories& tr = run.traj;
  const int n = d.nseries;
  const int ny = d.nyears;
  const double bmsy = run.refpts.bmsy;
  const double fmsy = run.refpts.fmsy;

  text_file out;
  out.open(std::string(run.files.prn_name.trimmed()), text_file::open_mode::replace_whole, &run.files_to_place);

  // Header: " year", then from column 7 the labels " cpueNN.obs " and " cpueNN.est " of every
  // series, then "f.fmsy" and "b.bmsy", each label ending in the last column of its values.
  out.a(" year").t(7);
  for (int i = 1; i <= n; ++i) out.x(1).a("cpue").i(i, 2, 2).a(".obs").x(1);
  for (int i = 1; i <= n; ++i) out.x(1).a("cpue").i(i, 2, 2).a(".est").x(1);
  out.x(5).a("f.fmsy").x(6).a("b.bmsy").end_line();

  for (int y = 1; y <= ny; ++y) {
    out.x(1).i(d.year[y], 4);
    for (int i = 1; i <= n; ++i) {
      const double obs = d.cpue_obs[i][y];
      out.x(1);
      if (obs > 0.0) {
        out.es(obs, 11, 4);
      } else {
        out.a("NA", 11);
      }
    }
    for (int i = 1; i <= n; ++i) out.x(1).es(tr.cpue_est[i][y], 11, 4);
    out.x(1).es(tr.f_year[0][y] / (fmsy + 1e-50), 11, 4);  // F/Fmsy = total F / Fmsy
    out.x(1).es(tr.biomass[y] / (bmsy + 1e-50), 11, 4);    // B/Bmsy, B at the start of the year
    out.end_line();
  }

  // The year after the last data year: only its starting biomass is known.
  out.x(1).i(d.year[ny + 1], 4);
  for (int field = 0; field < 2 * n + 1; ++field) out.x(10).a("NA");
  out.x(1).es(tr.biomass[ny + 1] / (bmsy + 1e-50), 11, 4).end_line();
  out.close();
}

}  // namespace taven
