/*
 * Reduces each year column of the trials' yield, biomass and fishing mortality (raw, and relative
 * to each trial's Bmsy and Fmsy) to nine bootstrap statistics, then checks them.
 * compute_year_statistics gives fill_table one accessor per table. fill_table gathers a column's
 * trial values into the shared work vectors, calls bootstrap_summary and copies rows 1..9.
 * check_year_statistics must run after the computing, because it reads yield_stats_done to learn
 * whether the yield table was filled.
 */
#include "projection/year_statistics.hpp"

#include <cmath>
#include <string>

#include "common/bootstrap_summary.hpp"
#include "common/line_builder.hpp"
#include "common/stop.hpp"

namespace taven {

namespace {

// Percentage of the second interval of every statistics column.
constexpr int second_interval = 50;

// One table: for j = 1..columns, the statistics of value(t, j) over the trials into S(., j).
template <class Value>
void fill_table(tavenp_run& run, stats_table& table, int columns, bool zero_tiny, Value value) {
  const trial_tables& tables = run.tables;
  projection_work& w = run.work;
  run.con.a("...");
  run.con.show_open_line();
  for (int j = 1; j <= columns; ++j) {
    // Trial t goes to values[t - 1], so trial 1, the fit to the observed data, comes first as
    // bootstrap_summary takes it.
    for (int t = 1; t <= tables.ntrials; ++t) w.values[t - 1] = value(t, j);
    bootstrap_summary(w.values, w.results, tables.ntrials, second_interval, run.controls.ci_type.view());
    for (int row = 1; row <= 9; ++row) {
      const double s = w.results[row - 1];
      // Only the first nine results are stored. With zero_tiny, a mean of 7e-32 becomes 0, while a
      // relative bias of 600 computed from such values stays.
      table[j][row] = zero_tiny && std::fabs(s) < 1e-30 ? 0.0 : s;
    }
  }
}

}  // namespace

void compute_year_statistics(tavenp_run& run) {
  const projection_controls& c = run.controls;
  trial_tables& tables = run.tables;
  const int nproj = c.nproj;
  const int ndata = tables.ndata;

  bool f_targets = false;
  // A single FMSY or FREL year is enough to make the yield table wanted; ptype beyond nproj is not
  // read.
  for (int i = 1; i <= nproj; ++i) f_targets = f_targets || c.ptype[i] == "FMSY" || c.ptype[i] == "FREL";
  if (f_targets) {
    fill_table(run, tables.yield_stats, nproj, false, [&](int t, int i) { return tables.yield[t][i]; });
    tables.yield_stats_done = 1;
  }
  // The 1e-30 keeps a trial whose Bmsy is 0 from dividing by zero; its ratio becomes B / 1e-30.
  fill_table(run, tables.bbmsy_stats, ndata + nproj, true,
             [&](int t, int j) { return tables.biomass[t][j] / (tables.bmsy[t] + 1e-30); });
  fill_table(run, tables.b_stats, ndata + nproj, true, [&](int t, int j) { return tables.biomass[t][j]; });
  fill_table(run, tables.ffmsy_stats, ndata + nproj - 1, true,
             [&](int t, int j) { return tables.fmort[t][j] / (tables.fmsy[t] + 1e-30); });
  fill_table(run, tables.f_stats, ndata + nproj - 1, true, [&](int t, int j) { return tables.fmort[t][j]; });
}

void check_year_statistics(const tavenp_run& run) {
  const trial_tables& tables = run.tables;
  const int nproj = run.controls.nproj;
  const int ndata = tables.ndata;
  // The tables in the order they are computed; `first_year` is the index in `year` of column 1.
  struct table_check {
    const char* name;
    const stats_table* stats;
    int columns;
    int first_year;
  };
  const table_check checks[] = {
      {"yield", &tables.yield_stats, tables.yield_stats_done == 1 ? nproj : 0, ndata},
      {"B/Bmsy", &tables.bbmsy_stats, ndata + nproj, 1},
      {"biomass", &tables.b_stats, ndata + nproj, 1},
      {"F/Fmsy", &tables.ffmsy_stats, ndata + nproj - 1, 1},
      {"F", &tables.f_stats, ndata + nproj - 1, 1},
  };
  static const char* const statistic[10] = {
      "",
      "an estimate",
      "a bias",
      "a relative bias",
      "an 80% lower limit",
      "an 80% upper limit",
      "a 50% lower limit",
      "a 50% upper limit",
      "an inter-quartile range",
      "a relative inter-quartile range",
  };
  for (const table_check& check : checks) {
    for (int j = 1; j <= check.columns; ++j) {
      for (int row = 1; row <= 9; ++row) {
        const double s = (*check.stats)[j][row];
        if (std::isfinite(s)) continue;
        // Tables are scanned in computing order, then by year and row, and fatal_stop ends at the
        // first non-finite value, so only that one is named.
        fatal_stop(std::string(" FATAL: The bootstrap statistics of ") + check.name + " in " +
                   std::to_string(tables.year[check.first_year + j - 1]) + " reach " + statistic[row] + " of " +
                   shortest_real(s) +
                   ".\n NOTE:  The trials' values in the BIO file are too large for these statistics.");
      }
    }
  }
}

}  // namespace taven
