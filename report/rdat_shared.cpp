/*
 * Writes the two sections that fit and bootstrap R data files share: the "info" list identifying
 * the run and the "inputs" list of counts, estimate flags, tolerances, bounds, texts and
 * per-series titles, types and weights. It also makes the two-digit keys that name per-series
 * items in both files. Callers open the R file first, then call write_rdat_info before
 * write_rdat_inputs, because sections appear in call order. Each inner vector is closed by an item
 * marked finish, and the list by wrt_r_end_list.
 */
#include "report/rdat_shared.hpp"

#include <span>

#include "common/edit_format.hpp"
#include "common/run_clock.hpp"
#include "common/string_helpers.hpp"
#include "rdata/r_objects.hpp"

namespace taven {

// The tests expect series 1 to give "01" and series 3 "03".
std::string series_key(int i) { return format_i(i, 2, 2); }

// The input path is copied before its backslashes become slashes, so run.files is unchanged;
// "C:\runs\stock.inp" is written as "C:/runs/stock.inp". The version is formatted with two
// decimals, so 5.57f gives "5.57".
void write_rdat_info(taven_run& run, float version) {
  r_writer_state& st = run.r_writer;
  fixed_text<512> input_file = run.files.input_name;
  replace_char(input_file, '\\', '/');
  const std::string version_text = format_f(static_cast<double>(version), 4, 2);

  // The run date opens the list as its first item, "date", ahead of program, version, run type and
  // input file.
  wrt_r_begin_item_list(st, "info", run_date_time());
  wrt_r_item(st, "program", {.text_value = "TAVEN"});
  wrt_r_item(st, "version", {.text_value = version_text});
  wrt_r_item(st, "run.type", {.text_value = run.settings.runtype.view()});
  wrt_r_item(st, "input.file", {.text_value = input_file.view(), .finish = true});
}

namespace {

// The "est.phi" flag; see write_rdat_inputs.
int exponent_estimate_flag(taven_run& run) {
  const param_bounds& b = run.bounds;
  // Only the first letter of the shape setting decides the flag.
  switch (run.settings.MODELSHAPE[0]) {
    case 'F':
    case 'L':
      return 0;
    case 'G': {
      // The vector holds the exponent after the q of every series (nparams = nseries + 4).
      const bool exponent_in_vector = b.nparams >= run.data.nseries + 4 && b.nparams <= max_params;
      return exponent_in_vector ? b.est_flag[b.nparams] : 0;
    }
    default:
      // An unknown letter gives flag 2 and a console line, and the caller goes on to finish the
      // file.
      run.con.free_line("ERROR: Problem with modelshape in tavenout.");
      return 2;
  }
}

}  // namespace

void write_rdat_inputs(taven_run& run) {
  r_writer_state& st = run.r_writer;
  const run_settings& s = run.settings;
  const fit_controls& c = run.controls;
  const param_bounds& b = run.bounds;
  const series_data& d = run.data;
  const int n = d.nseries;

  wrt_r_begin_list(st, "inputs");

  wrt_r_begin_vector(st, "int");
  wrt_r_item(st, "nyr", {.int_value = d.nyears});
  wrt_r_item(st, "nboot", {.int_value = c.nboot});
  wrt_r_item(st, "nq", {.int_value = n});
  wrt_r_item(st, "MC.mode", {.int_value = c.mc_mode});
  wrt_r_item(st, "MC.n", {.int_value = c.mc_n});
  wrt_r_item(st, "nconv", {.int_value = c.nconv});
  wrt_r_item(st, "seed", {.int_value = s.seed, .finish = true});

  // Estimate flags in parameter-vector positions: 1 B1/K, 2 MSY, 3 K, 3+i q of series i.
  const int est_phi = exponent_estimate_flag(run);
  wrt_r_begin_vector(st, "bool");
  wrt_r_item(st, "est.B1K", {.int_value = b.est_flag[1]});
  wrt_r_item(st, "est.MSY", {.int_value = b.est_flag[2]});
  // The q flags sit at positions 3+i but are written before est.K, so the vector's order is B1K,
  // MSY, q01…, K, phi rather than parameter order.
  for (int i = 1; i <= n; ++i) wrt_r_item(st, "est.q" + series_key(i), {.int_value = b.est_flag[3 + i]});
  wrt_r_item(st, "est.K", {.int_value = b.est_flag[3]});
  wrt_r_item(st, "est.phi", {.int_value = est_phi});
  // Any nonzero setting is written as 1.
  wrt_r_item(st, "annual.weights", {.int_value = s.annual_weights != 0 ? 1 : 0, .finish = true});

  wrt_r_begin_vector(st, "real");
  wrt_r_item(st, "eps.fit", {.real_value = c.eps_fit});
  wrt_r_item(st, "eps.restart", {.real_value = c.eps_restart});
  wrt_r_item(st, "eps.effort", {.real_value = c.eps_effort});
  // The F limit applies only under catch conditioning.
  if (s.CONDTYPE == "YLD") {
    wrt_r_item(st, "F.max", {.real_value = c.f_max});
  } else {
    wrt_r_item(st, "F.max", {.is_na = true});
  }
  wrt_r_item(st, "MSY.guess", {.real_value = b.msy_guess});
  wrt_r_item(st, "MSY.min", {.real_value = b.msy_min});
  wrt_r_item(st, "MSY.max", {.real_value = b.msy_max});
  wrt_r_item(st, "K.guess", {.real_value = b.k_guess});
  wrt_r_item(st, "K.min", {.real_value = b.k_min});
  wrt_r_item(st, "K.max", {.real_value = b.k_max, .finish = true});

  wrt_r_begin_vector(st, "char");
  wrt_r_item(st, "title.main", {.text_value = s.title.view()});
  wrt_r_item(st, "model.type", {.text_value = s.MODELTYPE.view()});
  wrt_r_item(st, "cond.type", {.text_value = s.CONDTYPE.view()});
  wrt_r_item(st, "obj.fn", {.text_value = s.SSETYPE.view(), .finish = true});

  wrt_r_begin_vector(st, "series.titles");
  for (int i = 1; i <= n; ++i) {
    wrt_r_item(st, series_key(i), {.text_value = d.series_title[i].view(), .finish = i == n});
  }
  wrt_r_begin_vector(st, "series.types");
  for (int i = 1; i <= n; ++i) wrt_r_item(st, series_key(i), {.text_value = d.QTYPE[i].view(), .finish = i == n});

  // Written as an unnamed vector of n weights starting at index 1, since the series arrays are
  // one-based.
  wrt_r_truevector(st, "series.weights", {.real_data = std::span<const double>(&d.series_weight[1], n)});

  wrt_r_end_list(st);
}

}  // namespace taven
