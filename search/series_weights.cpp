#include "search/series_weights.hpp"

#include <cmath>

#include "common/stop.hpp"
#include "common/vector_angle.hpp"
#include "engine/fit.hpp"

namespace taven {

namespace {

constexpr int max_reweighting_fits = 12;

// Weights from column 24 on, each as 1X, ES8.2; ten to a line, further ones on the next line
// from column 1.
void put_weights(line_builder& out, const double* w, int nseries) {
  out.t(24);
  for (int i = 1; i <= nseries; ++i) {
    if (i == 11) out.end_line();
    out.x(1).es(w[i], 8, 2);
  }
  out.end_line();
}

// "User" or "Start" line: the label, "--" in the angle and loss columns, then the weights.
void put_weight_line(line_builder& out, const char* label, const double* w, int nseries) {
  out.a(label).t(10).a("--").t(19).a("--");
  put_weights(out, w, nseries);
}

// Iteration line: 1X, I2, 1X, F7.4, 2X, ES9.3, 1X, then the revised weights from column 24.
void put_iteration_line(line_builder& out, int k, double angle, double loss, const double* v, int nseries) {
  out.x(1).i(k, 2).x(1).f(angle, 7, 4).x(2).es(loss, 9, 3).x(1);
  put_weights(out, v, nseries);
}

// Rescales w(1..nseries) so that sum n(i) w(i) = N.
void normalise(taven_run& run, double* w) {
  const series_data& d = run.data;
  double s = 0.0;
  for (int i = 1; i <= d.nseries; ++i) s += d.npair[i][i] * w[i];
  if (!(s > 0.0) || !std::isfinite(s))
    fatal_stop(" FATAL: The series weights must give a positive weighted count of observations;\n"
               " check the series weights of the input file.");
  for (int i = 1; i <= d.nseries; ++i) w[i] = w[i] * d.nobs / s;
}

}  // namespace

void iterative_reweighting(taven_run& run, fit_estimates& est) {
  series_data& d = run.data;
  const int ns = d.nseries;
  const bool irf = run.settings.runtype == "IRF";
  const bool screen = run.settings.verbosity > 0;
  text_file& rep = run.report.fit_report;
  console& con = run.con;
  double* w = d.series_weight;

  if (irf) {
    rep.end_line().end_line();
    rep.a("ITERATIVE REWEIGHTING PHASE").end_line();
    rep.a(std::string(120, '-')).end_line();
    rep.a("Iter").t(8).a("Angle").t(18).a("Loss").t(25).a("Revised weights...").end_line();
    rep.end_line();
    if (screen) {
      con.a(" Iter").t(8).a("Angle").t(18).a("Loss").t(25).a("Revised weights...").end_line();
      con.end_line();
    }
    put_weight_line(rep, "User", w, ns);
    if (screen) put_weight_line(con, " User", w, ns);
  }

  normalise(run, w);

  if (irf) {
    put_weight_line(rep, "Start", w, ns);
    if (screen) put_weight_line(con, " Start", w, ns);
  }
  if (!irf) return;

  double v[max_series + 1] = {};
  for (int k = 1; k <= max_reweighting_fits; ++k) {
    FIT(run, est);
    // v(i) = w(i) / (L(i) / (n(i) - 2)): the inverse residual variance of series i, since L(i)
    // carries the factor w(i). A series with two or fewer observations, or one whose residuals
    // vanish, gives no variance to revise from and keeps the weight of this fit.
    for (int i = 1; i <= ns; ++i) {
      const double dof = d.npair[i][i] - 2.0;
      const double li = run.diag.loss_series[i];
      const double revised = w[i] / (li / dof);
      v[i] = (dof > 0.0 && li > 0.0 && std::isfinite(revised)) ? revised : w[i];
    }
    normalise(run, v);
    double cosine = 0.0, angle = 0.0;
    vector_angle_degrees(w + 1, v + 1, cosine, angle, ns);
    if (run.boot.trial < 2) put_iteration_line(rep, k, angle, est.loss, v, ns);
    if (screen) put_iteration_line(con, k, angle, est.loss, v, ns);
    if (angle < 1.0) return;
    for (int i = 1; i <= ns; ++i) w[i] = v[i];
  }
}

}  // namespace taven
