/*
 * Fits the logistic model from each point of a four-parameter grid of starting values and picks
 * the estimates to keep. loggrid_sizes fixes each grid's size and the saturated point count, and
 * fill_grid_values spreads the values. run_loggrid rewrites the run's model settings, nparams and
 * grid_steps, lists the grids and pauses, then fits once from the input guesses (trial 0) and once
 * per grid point. Each fit writes one .grd line, and each grid fit goes to a loggrid_choice. The
 * chosen estimates are refitted, the choice is noted in the fit report, and only MODELTYPE is set
 * back.
 */
#include "engine/loggrid.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/text_file.hpp"
#include "common/vector_angle.hpp"
#include "engine/fit.hpp"

namespace taven {

namespace {

// Positions of the four parameters in grid_steps (B1/K, K, MSY, q(1)) and in the parameter
// vector (B1/K, MSY, K, q(1)).
constexpr int vector_position[5] = {0, 1, 3, 2, 4};

// Screen listing of one grid: an empty line, then one blank, the label and every value as one
// blank and G9.3, at most 100 values a line.
void show_grid(console& con, std::string_view label, const std::vector<double>& values) {
  con.end_line();
  con.a(" ").a(label);
  int on_line = 0;
  for (const double v : values) {
    // After 100 values the line wraps, and the continuation line starts with the blank before the
    // next value, with no label.
    if (on_line == 100) {
      con.end_line();
      on_line = 0;
    }
    con.x(1).g(v, 9, 3);
    ++on_line;
  }
  con.end_line();
}

// " Starting t/N  B1/K:F6.4  MSY:ES9.3  K:ES9.3  q(1):ES9.3"
void show_start(console& con, std::int64_t trial, std::int64_t points, double b1k, double msy, double k, double q1) {
  con.a(" Starting ").i(trial, 0).a("/").i(points, 0);
  con.x(2).a("B1/K:").f(b1k, 6, 4).x(2).a("MSY:").es(msy, 9, 3).x(2).a("K:").es(k, 9, 3);
  con.x(2).a("q(1):").es(q1, 9, 3).end_line();
}

void write_grd_header(text_file& grd) {
  grd.t(4).a("trial").t(10).a("errcode").t(22).a("b1k.g").t(35).a("k.g").t(44).a("msy.g").t(57).a("q.g");
  grd.t(66).a("b1k.e").t(79).a("k.e").t(88).a("msy.e").t(101).a("q.e").t(109).a("b.bmsy").t(120).a("f.fmsy");
  grd.t(135).a("loss").end_line();
}

// One .grd line: trial, status, the starting values and the estimates (B1/K, K, MSY, q(1)), the
// B/Bmsy of the year after the data and the F/Fmsy of the last year left by the fit, the loss.
void write_grd_line(text_file& grd, const taven_run& run, std::int64_t trial, int status, const double start[5],
                    double b1k, double msy, double k, double q1, double loss) {
  const int ny = run.data.nyears;
  // Columns: 1+7+1+7 = 16, four starts of 2+9 make 60, six estimates of 2+9 make 126, and the loss
  // of 2+11 makes 139 characters a line.
  grd.x(1).i(trial, 7).x(1).i(status, 7);
  for (int p = 1; p <= 4; ++p) grd.x(2).es(start[p], 9, 3);
  // biomass[ny + 1] is the biomass after the last data year, and f_year[0][ny] is the F of the
  // last year. Both are divided by the reference points that the fit left in run.refpts.
  const double estimates[] = {b1k, k, msy, q1, run.traj.biomass[ny + 1] / run.refpts.bmsy,
                              run.traj.f_year[0][ny] / run.refpts.fmsy};
  for (const double v : estimates) grd.x(2).es(v, 9, 3);
  grd.x(2).es(loss, 11, 5).end_line();
}

}  // namespace

std::int64_t loggrid_sizes(const param_bounds& bounds, int sizes[5]) {
  std::int64_t points = 1;
  for (int p = 1; p <= 4; ++p) {
    // grid_steps is in B1/K, K, MSY, q(1) order, so est_flag is read through vector_position; K is
    // grid entry 2 but vector entry 3. For example, steps 2 or 0 give 3, and a held parameter
    // gives 1.
    sizes[p] = bounds.est_flag[vector_position[p]] == 0 ? 1 : std::max(bounds.grid_steps[p], 3);
    points *= sizes[p];  // at most (2^31 - 1)^4 < 2^124: saturate instead of overflowing
    // Clamping to limit + 1 keeps every later product within 64 bits: (9999999) × (2^31 − 1) ≈
    // 2.1e16, well below 9.2e18.
    if (points > loggrid_max_points) points = loggrid_max_points + 1;
  }
  return points;
}

void fill_grid_values(double* values, int n, double lo, double hi, std::string_view spacing) {
  if (n < 1) return;
  const bool lin = spacing == "lin";
  const bool log = spacing == "log";
  if (!lin && !log) return;
  if (n == 1) {
    values[0] = lo;
    return;
  }
  // For "log" the span is taken in natural logarithms. For example, lo 1000, hi 100000 and n 3
  // give a span of ln 100, so the values are 1000, 10000 and 100000.
  const double span = lin ? hi - lo : std::log(hi) - std::log(lo);
  for (int i = 0; i < n; ++i) {
    if (lin) {
      // For example, lo 0.05, hi 1.2 and n 3 give 0.05, 0.625 and 1.2.
      values[i] = lo + i * span / (n - 1);
    } else {
      values[i] = std::exp(std::log(lo) + i * span / (n - 1));
    }
  }
}

void loggrid_choice::consider(std::int64_t trial, int status, double loss, double b1k, double msy, double k,
                              double q1) {
  // Trial 0 holds the input guesses and never becomes a candidate.
  if (trial < 1) return;
  const fit f{trial, status, loss, b1k, msy, k, q1};
  // A NaN loss fails the strict comparison, so it never wins; an equal later loss fails it too, so
  // the earlier trial stays.
  if (status == 0 && loss < (best.trial < 0 ? 1e50 : best.loss)) best = f;
  // isfinite rejects both NaN and infinite losses for the fallback.
  if (std::isfinite(loss) && (fallback.trial < 0 || loss < fallback.loss)) fallback = f;
}

const loggrid_choice::fit* loggrid_choice::chosen() const {
  if (best.trial >= 0) return &best;
  if (fallback.trial >= 0) return &fallback;
  return nullptr;
}

void run_loggrid(taven_run& run, int& restart_count, int& iteration_count, int& error_code, double& b1k, double& msy,
                 double& k, double* q, double& loss) {
  run_settings& s = run.settings;
  param_bounds& bounds = run.bounds;
  console& con = run.con;

  const fixed_text<8> saved_modeltype = s.MODELTYPE;
  s.MODELTYPE = "LOGISTIC";
  s.MODCONTYPE = "LOG" + std::string(s.CONDTYPE.view());
  s.MODELSHAPE = "L";
  // The logistic vector is B1/K, MSY, K and one q per series, so nparams is nseries + 3.
  bounds.nparams = run.data.nseries + 3;

  int sizes[5];
  const std::int64_t points = loggrid_sizes(bounds, sizes);
  // The sizes actually used, after raising to 3 or setting held parameters to 1, are written back
  // to grid_steps.
  for (int p = 1; p <= 4; ++p) bounds.grid_steps[p] = sizes[p];

  // The grids, in grid_steps order; a held parameter keeps its guess.
  const double guess[5] = {0.0, bounds.b1k_guess, bounds.k_guess, bounds.msy_guess, bounds.qgues[1]};
  // B1/K runs linearly from 0.05 to 1.2. q(1) spans its guess ÷12 to ×12, narrowed to qmin..qmax.
  const double lo[5] = {0.0, 0.05, bounds.k_min, bounds.msy_min,
                        std::max(bounds.qgues[1] / 12.0, bounds.qmin[1])};
  const double hi[5] = {0.0, 1.2, bounds.k_max, bounds.msy_max, std::min(12.0 * bounds.qgues[1], bounds.qmax[1])};
  std::vector<double> grid[5];
  for (int p = 1; p <= 4; ++p) {
    grid[p].resize(static_cast<std::size_t>(sizes[p]));
    if (sizes[p] == 1) {
      grid[p][0] = guess[p];
    } else {
      fill_grid_values(grid[p].data(), sizes[p], lo[p], hi[p], p == 1 ? "lin" : "log");
    }
  }

  // The grid is what the pause after it waits on: its lead-in (pause_for_key ends it).
  con.begin_question();
  show_grid(con, "B1/K:", grid[1]);
  show_grid(con, "K   : ", grid[2]);
  show_grid(con, "MSY : ", grid[3]);
  show_grid(con, "q(1): ", grid[4]);
  con.free_line("...");
  pause_for_key(con);

  text_file grd;
  grd.open(run.files.grd_name.str(), text_file::open_mode::replace_whole, &run.files_to_place);
  write_grd_header(grd);

  // Trial 0: the input guesses.
  double start[5] = {0.0, guess[1], guess[2], guess[3], guess[4]};
  // FIT overwrites these references with its estimates, so start keeps the starting values for the
  // .grd line.
  b1k = start[1];
  k = start[2];
  msy = start[3];
  q[1] = start[4];
  show_start(con, 0, points, b1k, msy, k, q[1]);
  FIT(run, restart_count, iteration_count, error_code, b1k, msy, k, q, loss);
  write_grd_line(grd, run, 0, error_code, start, b1k, msy, k, q[1], loss);

  loggrid_choice choice;
  std::int64_t trial = 0;
  // Trials are numbered 1..points with B1/K outermost and q(1) innermost.
  for (const double b1k_start : grid[1]) {
    for (const double k_start : grid[2]) {
      for (const double msy_start : grid[3]) {
        for (const double q_start : grid[4]) {
          ++trial;
          // Every parameter is reset on each trial because the previous FIT left its estimates in
          // b1k, msy, k and q[1].
          start[1] = b1k = b1k_start;
          start[2] = k = k_start;
          start[3] = msy = msy_start;
          start[4] = q[1] = q_start;
          show_start(con, trial, points, b1k, msy, k, q[1]);
          FIT(run, restart_count, iteration_count, error_code, b1k, msy, k, q, loss);
          write_grd_line(grd, run, trial, error_code, start, b1k, msy, k, q[1], loss);
          choice.consider(trial, error_code, loss, b1k, msy, k, q[1]);
        }
      }
    }
  }

  if (s.verbosity > 0) con.a(" Re-fitting with best values found...").end_line();
  const loggrid_choice::fit* chosen = choice.chosen();
  if (chosen != nullptr) {
    b1k = chosen->b1k;
    msy = chosen->msy;
    k = chosen->k;
    q[1] = chosen->q1;
  } else {
    // When no grid fit has a finite loss, the refit starts from the input guesses, the same start
    // as trial 0.
    b1k = guess[1];
    k = guess[2];
    msy = guess[3];
    q[1] = guess[4];
  }
  // The results of this refit are left in the caller's arguments, and they are what the report
  // uses.
  FIT(run, restart_count, iteration_count, error_code, b1k, msy, k, q, loss);

  text_file& report = run.report.fit_report;
  report.end_line().end_line();
  // The pointer comparison tells whether chosen is the normal-convergence best or the fallback.
  if (chosen == &choice.best) {
    // points + 1 counts trial 0 as well; a 1×3×3×3 grid prints "of 28".
    report.a("LOGGRID NOTE: Best fit (found in trial=").i(chosen->trial, 0).a(" of ").i(points + 1, 0);
    report.a(", with loss=").es(chosen->loss, 11, 5).a(") used for following report.").end_line();
  } else if (chosen != nullptr) {
    report.a("LOGGRID NOTE: No grid fit ended with normal convergence (error code 0). Best fit of any status (found in");
    report.a(" trial=").i(chosen->trial, 0).a(" of ").i(points + 1, 0).a(", error code ").i(chosen->status, 0);
    report.a(", with loss=").es(chosen->loss, 11, 5).a(") used for following report.").end_line();
  } else {
    report.a("LOGGRID NOTE: No grid fit ended with a finite loss. The fit from the input guesses (trial=0 of ");
    report.i(points + 1, 0).a(") used for following report.").end_line();
  }

  grd.close();
  // Only MODELTYPE is restored; MODCONTYPE, MODELSHAPE, nparams and grid_steps keep the values set
  // here.
  s.MODELTYPE = saved_modeltype;
}

}  // namespace taven
