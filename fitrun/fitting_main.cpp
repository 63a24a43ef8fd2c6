#include "fitrun/fitting_main.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "common/random.hpp"
#include "common/run_clock.hpp"
#include "common/run_files_stage.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "engine/delmora_fit.hpp"
#include "engine/fit.hpp"
#include "engine/fit_indices.hpp"
#include "engine/guess.hpp"
#include "engine/loggrid.hpp"
#include "engine/model_results.hpp"
#include "engine/series_summaries.hpp"
#include "fitrun/closing_message.hpp"
#include "fitrun/read_data.hpp"
#include "fitrun/stopped_run.hpp"
#include "report/fit_results.hpp"
#include "report/rdat_boot.hpp"
#include "report/rdat_fit.hpp"
#include "report/report_header.hpp"
#include "report/summary_file.hpp"
#include "report/table_file.hpp"
#include "report/time_plots.hpp"
#include "search/bootstrap.hpp"
#include "search/genfit.hpp"
#include "search/series_weights.hpp"
#include "search/shape_grid.hpp"

namespace taven {

namespace {

// Run time split as the report and the R data files show it.
struct elapsed_run_time {
  int hours = 0;
  int minutes = 0;
  double seconds = 0.0;
};

// Measures the time since `start_ms` and writes it to the report, then to the screen, each as an
// empty line and "Elapsed time: <h> hours, <m> minutes, <s.sss> seconds.".
elapsed_run_time elapsed_time(taven_run& run, std::int64_t start_ms) {
  const std::int64_t t = monotonic_milliseconds() - start_ms;  // monotonic: never wraps back
  const std::int64_t whole = t / 1000;
  elapsed_run_time e;
  e.hours = static_cast<int>(whole / 3600);
  e.minutes = static_cast<int>((whole % 3600) / 60);
  // The fraction of the second in single precision.
  const float fraction = static_cast<float>(t) / 1000.0f - static_cast<float>(whole);
  e.seconds = static_cast<double>(whole % 60) + static_cast<double>(fraction);
  auto put = [&](line_builder& out) {
    out.end_line();
    out.a("Elapsed time:").x(1).i(e.hours, 0).x(1).a("hours,").x(1).i(e.minutes, 0).x(1).a("minutes,").x(1);
    out.f(e.seconds, 0, 3).x(1).a("seconds.").end_line();
  };
  put(run.report.fit_report);
  put(run.con);
  return e;
}

// Records a run whose every file is written, in an order that never lets a failed run look
// complete: the files written under their own names as the run went (the report, the detail and
// shape-search files) are written out and checked first; only then do the files made whole under
// temporary names (BIO, R data, table, grid files) take their names, together; then the summary
// line is appended. A failure or a stop before the files are placed leaves none of them and no
// summary line; one after it says that the run's other files are complete. The summary line goes
// while the report is still open and before the closing message: a line that cannot be appended
// is a fatal stop like any other, its reason at the end of the report and no note of a normal end
// before it on the screen.
void record_run_files(taven_run& run) {
  // The summary line is made first: only its append comes after the files are placed.
  text_file summary;
  write_summary_line(run, 0, summary);
  run.report.fit_report.write_out();
  run.boot_files.det_file.close();
  run.shape_search.gen_file.close();
  check_interrupt();
  run.files_to_place.place_all();
  note_files_placed();
  append_summary_line(run, summary);
}

}  // namespace

void fitting_main(taven_run& run, int argc, char** argv) {
  // Start of the run clock, from which the elapsed time of the run is measured.
  const std::int64_t run_start_ms = monotonic_milliseconds();

  console& con = run.con;
  const std::string rule(28, '-');
  con.a(" ").a(rule).a("  TAVEN Version").f(program_version, 5, 2).a("  ").a(rule).end_line();
  con.end_line();

  run.args.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  read_data(run);

  // One seed from the input; the other three state words keep the generator's start values.
  set_random_seeds(run.rng, run.settings.seed, random_word(run.rng, 1), random_word(run.rng, 2),
                   random_word(run.rng, 3));

  int neg_corr = 0;
  sum_year_catch(run);
  check_series_correlations(run, neg_corr);
  GUESS(run);
  write_report_header(run, program_version);

  // The estimates start from the guesses.
  fit_estimates est;
  est.b1k = run.bounds.b1k_guess;
  est.msy = run.bounds.msy_guess;
  est.k = run.bounds.k_guess;
  for (int i = 1; i <= run.data.nseries; ++i) est.q[i] = run.bounds.qgues[i];
  run.boot.trial = 1;
  run.shape.power = run.settings.MODELSHAPE == "F" ? 1.001 : 2.0;

  const run_settings& s = run.settings;
  if (s.runtype == "FIT" || s.runtype == "IRF") {
    iterative_reweighting(run, est);
    if (s.MODELTYPE == "DELMORA") {
      if (s.expert_mode == 0) fatal_stop(" DELMORA model type not supported.");
      delmora_fit(run, est.error_code, read_data);
      est.k = run.dm_results.k;
      est.msy = run.dm_results.msy;
      est.q[1] = run.dm_results.q;
      // The loss of the fit is the loss of its last curve search.
      est.loss = run.dm_search.loss;
      store_model_results(run, 'G', est.b1k, est.k, est.msy, est.q, est.loss, -1.0, -1.0, est.error_code);
    } else if (s.MODELTYPE == "LOGGRID") {
      run_loggrid(run, est);
      // The refit from the best grid point is the run's logistic fit.
      store_model_results(run, 'L', est.b1k, est.k, est.msy, est.q, est.loss, -1.0, -1.0, est.error_code);
    } else if (s.MODELTYPE == "GENGRID") {
      GENGRID(run, est);
    } else if (s.MODELTYPE == "GENFIT" || s.MODELTYPE == "FOX") {
      GENFIT(run, est);
    } else if (s.MODELTYPE == "LOGISTIC") {
      FIT(run, est);
      store_model_results(run, 'L', est.b1k, est.k, est.msy, est.q, est.loss, -1.0, -1.0, est.error_code);
    } else {
      fatal_stop(" Bad MODELTYPE in TAVEN near line 100");
    }
    GETCPUEHAT(run, est.q);
    contrast_and_nearness(run, est.k);
    double yield_at_fmsy = 0.0;
    write_fit_results(run, est.restart_count, est.error_code, est.b1k, est.msy, est.k, est.q, est.loss, neg_corr,
                      yield_at_fmsy);
    plot_cpue_fit(run, run.report.fit_report);
    if (est.error_code != status_asymptotic) {
      plot_f_and_b_ratios(run, 1, run.report.fit_report);
    } else {
      run.report.fit_report.end_line().end_line().end_line();
      run.report.fit_report.a("NOTE: Time plot of B/Bmsy and F/Fmsy cannot be generated ")
          .a("for DELMORA asymptotic model.").end_line();
    }
    const elapsed_run_time e = elapsed_time(run, run_start_ms);
    write_rdat_fit(run, program_version, est, yield_at_fmsy, e.hours, e.minutes, e.seconds);
    write_prn(run);
  } else if (s.runtype == "BOT") {
    run.shape.power = 2.0;
    // The run's status becomes that of the bootstrap's fit to the observed data.
    run_bootstrap(run, est, neg_corr);
    const elapsed_run_time e = elapsed_time(run, run_start_ms);
    write_rdat_boot(run, program_version, e.hours, e.minutes, e.seconds, est.error_code);
  }

  // Printer reset: form feed, escape, "E".
  if (s.printer_control == 1) run.report.fit_report.free_line("\f\x1b" "E");
  record_run_files(run);
  closing_message(con, run.files.report_name.trimmed(), neg_corr, est.error_code, s.verbosity);
  // A console that failed, even in these last lines, fails the run, and the report, still open,
  // says why.
  con.check_written();
  run.report.fit_report.close();
}

int run_taven(console& con, int argc, char** argv) {
  clear_files_stage();
  std::unique_ptr<taven_run> run;
  const auto end_stop = [&](const program_stop& stop) {
    if (run) return end_stopped_run(*run, stop);
    write_stop_message(con, stop.message);
    return stop.status;
  };
  int status = exit_normal;
  try {
    // The run state holds large fixed tables: it lives on the heap.
    run = std::make_unique<taven_run>(con);
    fitting_main(*run, argc, argv);
  } catch (const program_stop& stop) {
    status = end_stop(stop);
  } catch (const std::exception& error) {
    status = end_stop(stop_for_exception(error));
  }
  if (run) status = close_outputs(*run, status);
  return status;
}

}  // namespace taven
