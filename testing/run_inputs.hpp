// Run inputs given in code: a run state filled as the input reader fills it from an input file
// (model, controls, years, series, guesses), and the Namibian hake data of the shipped example.
// The tests of the fitting program's folders and the benchmarks build their runs with it; a
// program that includes it defines TAVEN_SOURCE_DIR.
#pragma once

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.hpp"
#include "state/fit_state.hpp"
#include "engine/guess.hpp"
#include "engine/objectives.hpp"
#include "engine/series_summaries.hpp"
#include "state/taven_run.hpp"

namespace taven::run_inputs {

// A run state on the heap with its memory console.
struct memory_run {
  explicit memory_run(std::vector<std::string> answers = {}) : con(std::move(answers)) {}
  memory_console con;
  std::unique_ptr<taven_run> owned = std::make_unique<taven_run>(con);
  taven_run& run = *owned;
};

// Line 3 of the input: model type, conditioning, objective; with the shape, MODCONTYPE and the
// exponent the reader and the main line set (2 for the logistic model, 1.001 for the Fox model).
inline void set_model(taven_run& run, std::string_view modeltype, std::string_view condtype, std::string_view ssetype,
                      std::string_view runtype = "FIT") {
  run_settings& s = run.settings;
  s.runtype = runtype;
  s.MODELTYPE = modeltype;
  s.CONDTYPE = condtype;
  s.SSETYPE = ssetype;
  const bool logistic = modeltype == "LOGISTIC" || modeltype == "LOGGRID";
  const bool fox = modeltype == "FOX";
  s.MODELSHAPE = logistic ? "L" : fox ? "F" : "G";
  std::string mct(modeltype.substr(0, 3));
  mct += condtype;
  s.MODCONTYPE = mct;
  run.shape.power = fox ? 1.001 : 2.0;
  if (fox) {
    run.shape.POSMIN = run.shape.POSMAX = 37;
    run.shape.multiple = 8.0;
  }
}

// Lines 4 to 11 with the values the reader accepts by default.
inline void set_controls(taven_run& run, int verbosity = 0) {
  run.settings.verbosity = verbosity;
  fit_controls& c = run.controls;
  c.mc_mode = 0;
  c.mc_n = 0;
  c.eps_fit = 1e-8;
  c.eps_restart = 3e-8;
  c.eps_effort = 1e-4;
  c.nconv = run.settings.SSETYPE.starts_with("SSE") ? 5 : 8;
  c.nstep = 48;
  c.MXITER = 2000;
  c.f_max = 8.0;
  c.b1k_penalty_weight = 0.0;
}

// Year numbers first_year.. for nyears years, and the year after the last.
inline void set_years(taven_run& run, int first_year, int nyears) {
  run.data.nyears = nyears;
  for (int y = 1; y <= nyears + 1; ++y) run.data.year[y] = first_year + y - 1;
}

// One series block stored as the reader stores it. For "CE" the values are effort and catch, for
// "CC" CPUE and catch, for an index or biomass series the index alone (`second` empty). A
// negative value is missing. Returns the series number.
inline int add_series(taven_run& run, std::string_view qtype, const std::vector<double>& first,
                      const std::vector<double>& second = {}, double weight = 1.0) {
  series_data& d = run.data;
  const int i = ++d.nseries;
  d.QTYPE[i] = qtype;
  d.series_title[i] = "series";
  d.series_weight[i] = weight;
  const bool yld = run.settings.CONDTYPE == "YLD";
  for (int y = 1; y <= d.nyears; ++y) {
    const double a = first[y - 1];
    if (qtype == "CE") {
      const double c = second[y - 1];
      d.cpue_obs[i][y] = a > 0.0 && c > 0.0 ? c / a : -1.0;
      d.effort_obs[i][y] = yld && a < 0.0 ? -1.0 : a;
      d.catch_obs[i][y] = !yld && c < 0.0 ? -1.0 : c;
    } else if (qtype == "CC") {
      const double c = second[y - 1];
      d.cpue_obs[i][y] = a;
      d.effort_obs[i][y] = a > 0.0 ? c / a : -1.0;
      d.catch_obs[i][y] = c;
    } else if (a > 0.0) {
      d.cpue_obs[i][y] = a;
      d.effort_obs[i][y] = 1.0;
      d.catch_obs[i][y] = a;
    } else {
      d.cpue_obs[i][y] = -1.0;
      d.effort_obs[i][y] = 0.0;
      d.catch_obs[i][y] = -1.0;
    }
  }
  if (qtype == "CE" || qtype == "CC") ++d.ncatch_series;
  return i;
}

// Lines 14 to 20 and what the reader derives after the last series: the parameter count, the
// estimate flags (every parameter estimated unless `held` names it, the q of a biomass series
// never), their number, and the guesses and bounds (0 = absent, GUESS derives them).
struct guesses {
  double b1k = 0.5;
  double msy = 0.0;
  double k = 0.0;
  std::vector<double> q;  // per series; absent entries 0
  double msy_min = 0.0, msy_max = 0.0;
  double k_min = 0.0, k_max = 0.0;
  std::vector<int> held;  // parameter numbers held at their guesses
};

inline void finish_input(taven_run& run, const guesses& g) {
  param_bounds& b = run.bounds;
  const int nseries = run.data.nseries;
  b.nparams = nseries + 3 + (run.settings.MODELTYPE == "GENFIT" ? 1 : 0);
  b.b1k_guess = g.b1k;
  b.msy_guess = g.msy;
  b.k_guess = g.k;
  for (int i = 1; i <= nseries; ++i) b.qgues[i] = i - 1 < static_cast<int>(g.q.size()) ? g.q[i - 1] : 0.0;
  b.msy_min = g.msy_min;
  b.msy_max = g.msy_max;
  b.k_min = g.k_min;
  b.k_max = g.k_max;
  for (int j = 1; j <= b.nparams; ++j) b.est_flag[j] = 1;
  for (int j : g.held) b.est_flag[j] = 0;
  for (int i = 1; i <= nseries; ++i) {
    const fixed_text<2>& t = run.data.QTYPE[i];
    if (t == "B0" || t == "B1" || t == "B2") {
      b.qgues[i] = 1.0;
      b.est_flag[3 + i] = 0;
    }
  }
  b.nest = 0;
  for (int j = 1; j <= b.nparams; ++j) b.nest += b.est_flag[j];
}

// What the main line does before the fit: catch totals, correlations, guesses, the series-weight
// normalisation (weighted observation count = N) and the starting estimates.
inline fit_estimates prepare_fit(taven_run& run) {
  sum_year_catch(run);
  int neg_corr = 0;
  check_series_correlations(run, neg_corr);
  GUESS(run);
  series_data& d = run.data;
  double weighted = 0.0;
  for (int i = 1; i <= d.nseries; ++i) weighted += d.npair[i][i] * d.series_weight[i];
  for (int i = 1; i <= d.nseries; ++i) d.series_weight[i] *= d.npair[0][0] / weighted;
  fit_estimates est;
  est.b1k = run.bounds.b1k_guess;
  est.msy = run.bounds.msy_guess;
  est.k = run.bounds.k_guess;
  for (int i = 1; i <= d.nseries; ++i) est.q[i] = run.bounds.qgues[i];
  return est;
}

// The run of an objective function's tests: the model of line 3 with objective "SSE", default
// controls, and bounds wide enough for every vector the tests try (K in (1, 1e9), MSY in
// (1e-3, 1e8), each q in (1e-9, 1e3)).
struct objective_run : memory_run {
  double params[max_params + 1] = {};

  objective_run(std::string_view modeltype, std::string_view condtype) {
    set_model(run, modeltype, condtype, "SSE");
    set_controls(run);
    run.bounds.k_min = 1;
    run.bounds.k_max = 1e9;
    run.bounds.msy_min = 1e-3;
    run.bounds.msy_max = 1e8;
  }

  // One "CE" series from 2000 with this effort per year and every catch 1 (so every year is
  // observed).
  void effort_series(const std::vector<double>& effort) {
    set_years(run, 2000, static_cast<int>(effort.size()));
    add_series(run, "CE", effort, std::vector<double>(effort.size(), 1.0));
  }

  // Evaluates `objective` at B1/K, MSY, K and the q of each series in turn.
  double evaluate(objective_fn objective, double b1k, double msy, double k, std::initializer_list<double> q) {
    run.bounds.nparams = run.data.nseries + 3;
    for (int i = 1; i <= run.data.nseries; ++i) {
      run.bounds.qmin[i] = 1e-9;
      run.bounds.qmax[i] = 1e3;
    }
    params[1] = b1k;
    params[2] = msy;
    params[3] = k;
    int j = 4;
    for (double v : q) params[j++] = v;
    return objective(run, params);
  }
};

// Northern Namibian hake, 1965-1988 (Polacheck, Hilborn and Punt 1993): catch in thousand
// tonnes and CPUE in tonnes per standardised trawl hour, one "CC" series, as the shipped example
// (examples/namibian-hake.inp) holds them: read from there, so that the numbers stand in one place.
struct hake_data {
  int first_year = 0;
  std::vector<double> cpue;
  std::vector<double> catches;
};

inline const hake_data& hake() {
  static const hake_data data = [] {
    hake_data d;
    std::ifstream in(std::string(TAVEN_SOURCE_DIR) + "/examples/namibian-hake.inp");
    // The data lines follow the series type "CC": year, CPUE and catch, up to the first line that
    // is not one.
    bool in_series = false;
    for (std::string line; std::getline(in, line);) {
      if (!in_series) {
        in_series = line.starts_with("CC ");
        continue;
      }
      int year = 0;
      double cpue = 0.0, catch_value = 0.0;
      if (std::sscanf(line.c_str(), "%d %lf %lf", &year, &cpue, &catch_value) != 3) break;
      if (d.cpue.empty()) d.first_year = year;
      d.cpue.push_back(cpue);
      d.catches.push_back(catch_value);
    }
    return d;
  }();
  return data;
}

// The hake data as one catch-conditioned "CC" series fitted by SSE, with input-file guesses.
inline void load_hake(taven_run& run, int verbosity = 0) {
  set_model(run, "LOGISTIC", "YLD", "SSE");
  set_controls(run, verbosity);
  set_years(run, hake().first_year, static_cast<int>(hake().catches.size()));
  add_series(run, "CC", hake().cpue, hake().catches);
  guesses g;
  g.b1k = 0.9;
  g.msy = 250.0;
  g.k = 2500.0;
  finish_input(run, g);
}

}  // namespace taven::run_inputs
