#include "report/fit_results.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "report/report_test_support.hpp"

namespace taven {
namespace {

using report_test::at_columns;
using report_test::column_of;
using report_test::expect_golden;
using report_test::fixture;
using report_test::split_lines;
using report_test::temp_dir;

class FitResults : public ::testing::Test {
 protected:
  // Writes the fit results of `f` into a fresh report and returns the report's lines.
  std::vector<std::string> write(fixture& f, int error_code = 0, int neg_corr = 0) {
    f.open_report(dir.file("results.fit"));
    write_fit_results(*f.run, f.restart_count, error_code, f.b1k, f.msy, f.k, f.q, f.loss, neg_corr, yield);
    text = f.close_report();
    return split_lines(text);
  }

  // The lines from the one starting with `heading` up to (not including) the next empty line
  // after its rule.
  static std::vector<std::string> block(const std::vector<std::string>& lines, const std::string& heading) {
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(heading, 0) == 0; });
    std::vector<std::string> out;
    if (at == lines.end()) return out;
    for (auto it = at; it != lines.end(); ++it) {
      if (it->empty() && it != at) break;
      out.push_back(*it);
    }
    return out;
  }

  static bool has_line_starting(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  }

  static int count_page_heads(const std::vector<std::string>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty() && l[0] == '\f'; }));
  }

  temp_dir dir;
  double yield = -1.0;
  std::string text;
};

// The whole results report of a three-series logistic fit with missing observations.
TEST_F(FitResults, ThreeSeriesReport) {
  fixture f;
  const auto lines = write(f);
  expect_golden(text, "fit_results_three_series.txt");

  // Y.(Fmsy): the logistic one-year catch at Fmsy from B(2001), r = 4 MSY / K, d = r - Fmsy:
  // (F K / r) ln(1 + (r / K) B0 (e^d - 1) / d).
  const double b0 = f.run->traj.biomass[11], r = 0.4, fm = 0.2, d = r - fm;
  EXPECT_NEAR(yield, (fm * 1000.0 / r) * std::log(1.0 + (r / 1000.0) * b0 * std::expm1(d) / d), 1e-9);
  // Pages: parameter estimates (2), trajectory (3), series 1 and 2 (4), series 3 (5).
  EXPECT_EQ(f.run->report.report_page, 5);
  EXPECT_EQ(count_page_heads(lines), 4);
  EXPECT_EQ(f.con.output(), "");
}

TEST_F(FitResults, StatusTextByCode) {
  struct row {
    int code;
    std::vector<std::string> lines;
  };
  const std::string trivial = "       Solution may be trivial--examine carefully.";
  const row rows[] = {
      {0, {"Normal convergence"}},
      {1,
       {"ERROR: Unable to converge on parameter estimates.                            ",
        "WARNING: In this condition, results are not valid.                           ",
        "Another run with new starting estimates and/or seed is recommended.          "}},
      {10, {"ERROR: Estimate of MSY is at or near minimum bound, 1.000E+01", trivial}},
      {11, {"ERROR: Estimate of MSY is at or near maximum bound, 1.000E+03", trivial}},
      {21, {"ERROR: Estimate of q is at program-set bound. See details below.", trivial}},
      {30, {"ERROR: Estimate of K is at or near minimum bound, 1.000E+02", trivial}},
      {31, {"ERROR: Estimate of K is at or near maximum bound, 2.000E+04", trivial}},
      {35,
       {"ERROR: Estimate of MSY is at or near estimate of K. An internal constraint of TAVEN does not allow MSY > K.",
        trivial}},
      {41,
       {"WARNING: Minimum SSE found at lowest or highest Bmsy/K in user range.",
        "         This is not a true minimum. You might try a wider range of values and refit."}},
      {200,
       {"ERROR: DELMORA reports asymptotic model (Bmsy/K = 0), which can be considered biologically "
        "unrealistic."}},
      {99, {}},
  };
  for (const auto& c : rows) {
    fixture f;
    const auto lines = write(f, c.code);
    const auto status = block(lines, "PROGRAM STATUS INFORMATION");
    ASSERT_GE(status.size(), 3u) << c.code;
    const std::string number = std::to_string(c.code);
    EXPECT_EQ(status[0].substr(105), "error code " + std::string(3 - number.size(), ' ') + number) << c.code;
    // Heading, rule, the status lines, then the restart line of a FIT run.
    std::vector<std::string> got(status.begin() + 2, status.end() - 1);
    EXPECT_EQ(got, c.lines) << c.code;
    EXPECT_EQ(status.back(), "Number of restarts required for convergence:      2") << c.code;
    // Only the restart-limit messages go to the console as well.
    EXPECT_EQ(f.con.output().empty(), c.code != 1) << c.code;
  }
}

TEST_F(FitResults, NegativeCorrelationWarning) {
  fixture f;
  const auto status = block(write(f, 0, 1), "PROGRAM STATUS INFORMATION");
  ASSERT_EQ(status.size(), 3u);  // the warning follows a blank line
  const auto lines = split_lines(text);
  const auto at = std::find(lines.begin(), lines.end(), status.back());
  ASSERT_TRUE(at != lines.end() && at + 4 < lines.end());
  EXPECT_EQ(*(at + 2),
            "WARNING: Negative correlations detected between some indices.  A fundamental assumption of TAVEN is "
            "that all indices");
  EXPECT_EQ(*(at + 3), "         represent the abundance of the stock. That assumption should be checked.");
}

// One series, plain logistic fit: no correlation block, the parameter estimates on the same
// page, the phi line of the logistic shape, the restart line. An IRF run has no restart line and
// starts the estimates on a new page.
TEST_F(FitResults, OneSeriesFitAndIrf) {
  for (const char* runtype : {"FIT", "IRF"}) {
    fixture f;
    f.run->settings.runtype = runtype;
    f.run->data.nseries = 1;
    const auto lines = write(f);
    const bool fit = std::string(runtype) == "FIT";
    EXPECT_FALSE(has_line_starting(lines, "CORRELATION AMONG")) << runtype;
    EXPECT_EQ(has_line_starting(lines, "Number of restarts required"), fit) << runtype;
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("MODEL PARAMETER ESTIMATES", 0) == 0; });
    ASSERT_TRUE(at != lines.end());
    EXPECT_EQ(*(at - 3)->c_str() == '\f', !fit) << runtype;  // page head, then two blank lines
    const auto phi = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("phi", 0) == 0; });
    ASSERT_TRUE(phi != lines.end());
    EXPECT_EQ(*phi, at_columns({{1, "phi"}, {11, "Shape of production curve (Bmsy/K)"}, {52, " 0.5000"},
                                {71, " 0.5000"}, {90, "----"}, {106, "0"}, {119, "1"}}));
  }
}

// Objectives other than least squares: no MSE or inverse-variance weight, but R-squared; a series
// with a single observation gets the short line without R-squared.
TEST_F(FitResults, LossLinesWithoutLeastSquares) {
  fixture f;
  f.run->settings.SSETYPE = "LAV";
  f.run->data.npair[3][3] = 1;
  const auto goodness = block(write(f), "GOODNESS-OF-FIT AND WEIGHTING");
  const auto lines = split_lines(text);
  std::vector<std::string> loss_lines;
  for (const auto& l : lines)
    if (l.rfind("Loss(", 0) == 0) loss_lines.push_back(l);
  ASSERT_EQ(loss_lines.size(), 5u);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(column_of(loss_lines[i], "N/A"), 78) << loss_lines[i];
    EXPECT_EQ(loss_lines[i].substr(103, 3), "N/A") << loss_lines[i];
  }
  EXPECT_EQ(loss_lines[2].size(), 119u);  // R-squared as F11.3 ends in column 119
  EXPECT_EQ(loss_lines[2].substr(108), "      0.800");
  EXPECT_EQ(loss_lines[4].size(), 106u);  // one observation: no R-squared
  EXPECT_EQ(loss_lines[4].substr(64, 3), "  1");
  EXPECT_TRUE(has_line_starting(lines, std::string(62, '.')));
  EXPECT_FALSE(has_line_starting(lines, std::string(93, '.')));
  EXPECT_TRUE(has_line_starting(lines, "TOTAL OBJECTIVE FUNCTION:"));
}

// Least squares: MSE_i = loss_i / (N_i - 2); v_i = weight_i / (1e-50 + MSE_i); the inverse-variance
// weights w_i = v_i nobs / sum(N_j v_j) add up to nobs when multiplied by N_i.
TEST_F(FitResults, InverseVarianceWeightsAndTotalMse) {
  fixture f;
  const auto lines = write(f);
  const series_data& d = f.run->data;
  double v[4], sum = 0.0;
  for (int i = 1; i <= 3; ++i) {
    v[i] = d.series_weight[i] / (1e-50 + f.run->diag.loss_series[i] / (d.npair[i][i] - 2));
    sum += d.npair[i][i] * v[i];
  }
  int row = 0;
  for (const auto& l : lines) {
    if (l.rfind("Loss(", 0) != 0 || l.rfind("Loss(-1)", 0) == 0 || l.rfind("Loss(0)", 0) == 0) continue;
    ++row;
    const double shown = std::stod(l.substr(95, 11));
    const double want = v[row] * d.nobs / sum;
    EXPECT_NEAR(shown, want, 0.0006 * want) << l;
  }
  EXPECT_EQ(row, 3);
  const auto total = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.rfind("TOTAL OBJECTIVE FUNCTION, MSE, RMSE:", 0) == 0; });
  ASSERT_TRUE(total != lines.end());
  const double mse = f.loss / (d.nobs - f.run->bounds.nest);
  EXPECT_NEAR(std::stod(total->substr(69, 11)), mse, 0.0006 * mse);
  EXPECT_NEAR(std::stod(total->substr(82, 11)), std::sqrt(mse), 0.0006 * std::sqrt(mse));
}

// With as many estimated parameters as observations the MSE has no degrees of freedom and is
// shown as not available instead of a division by zero.
TEST_F(FitResults, TotalMseWithoutDegreesOfFreedom) {
  for (const int extra : {0, 3}) {
    fixture f;
    f.run->bounds.nest = f.run->data.nobs + extra;
    const auto lines = write(f);
    const auto total = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.rfind("TOTAL OBJECTIVE FUNCTION, MSE", 0) == 0; });
    ASSERT_TRUE(total != lines.end());
    EXPECT_EQ(total->substr(61), std::string(8, ' ') + std::string(8, ' ') + "N/A" + std::string(10, ' ') + "N/A");
  }
}

// Correlation block: titles cut after 32 characters with "...", lists of more than ten values
// continued from column 1, and the column numbers.
TEST_F(FitResults, CorrelationTableWrapsAndCutsTitles) {
  fixture f;
  series_data& d = f.run->data;
  d.nseries = 12;
  for (int i = 4; i <= 12; ++i) {
    d.series_title[i] = "Index " + std::to_string(i);
    d.QTYPE[i] = "I1";
    d.series_weight[i] = 1.0;
    d.npair[i][i] = 5;
    for (int y = 1; y <= 10; ++y) {
      d.cpue_obs[i][y] = 1.0 + 0.1 * y;
      d.catch_obs[i][y] = d.cpue_obs[i][y];
    }
    for (int j = 1; j <= i; ++j) {
      d.index_corr[i][j] = j == i ? 1.0 : 0.01 * (i + j);
      if (j < i) d.npair[i][j] = i + j;
    }
    f.q[i] = 1e-3;
  }
  d.series_title[1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456";    // 32 characters
  d.series_title[2] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567";   // 33 characters
  const auto table = block(write(f), "CORRELATION AMONG INPUT SERIES");
  const auto lines = split_lines(text);
  const std::string title32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456";
  EXPECT_TRUE(has_line_starting(lines, at_columns({{1, " 1"}, {5, title32}, {40, "|   1.000"}})));
  EXPECT_TRUE(has_line_starting(lines, at_columns({{1, " 2"}, {5, title32 + "..."}, {40, "|   0.412   1.000"}})));
  // Series 12: ten correlations on its row, two more from column 1 on the next line.
  const auto row12 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("12  Index 12", 0) == 0; });
  ASSERT_TRUE(row12 != lines.end());
  EXPECT_EQ(row12->size(), 120u);
  EXPECT_EQ(*(row12 + 1), "   0.230   1.000");
  EXPECT_EQ(*(row12 + 2), std::string(39, ' ') + "|      13      14      15      16      17      18      19      20      21      22");
  EXPECT_EQ(*(row12 + 3), "      23       5");
  EXPECT_EQ(*(row12 + 4), std::string(39, ' ') + std::string(81, '-'));
  EXPECT_EQ(*(row12 + 5), std::string(40, ' ') + "       1       2       3       4       5       6       7       8       9      10");
  EXPECT_EQ(*(row12 + 6), std::string(40, ' ') + "      11      12");
}

// Up to six series the column numbers stand on the rule's own line from column 41.
TEST_F(FitResults, CorrelationColumnNumbersOfFewSeries) {
  fixture f;
  const auto lines = write(f);
  const auto rule = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind(std::string(39, ' ') + "-", 0) == 0; });
  ASSERT_TRUE(rule != lines.end());
  // 50 "-" from column 40, the numbers as I8 over them from column 41.
  EXPECT_EQ(*rule, at_columns({{40, std::string(50, '-')}, {41, "       1       2       3"}}));
}

// A q within a relative distance of 0.01 of its bound is marked ("* " minimum, "**" maximum), and
// the warnings go to the report and the console.
TEST_F(FitResults, CatchabilityBoundMarks) {
  fixture f;
  f.run->bounds.qmin[1] = f.q[1] * 1.009;
  f.run->bounds.qmax[3] = f.q[3] / 1.011;
  const auto lines = write(f, 21);
  std::vector<std::string> q_lines;
  for (const auto& l : lines)
    if (l.rfind("q(", 0) == 0) q_lines.push_back(l);
  ASSERT_EQ(q_lines.size(), 3u);
  EXPECT_EQ(q_lines[0].substr(49, 15), "   2.000E-03 * ");
  EXPECT_EQ(q_lines[1].substr(49, 15), "   1.500E-03   ");
  EXPECT_EQ(q_lines[2].substr(49, 15), "   1.000E-03   ");  // 1.1 % from its bound: no mark
  EXPECT_TRUE(has_line_starting(lines, "WARNING: One or more estimates of q are at program-assigned maximum or minimum bounds."));
  EXPECT_TRUE(has_line_starting(lines, "         Minimum values are marked * and maximum values are marked **.  Bounds are derived from starting guess(es)."));
  EXPECT_EQ(f.con.output(),
            "\n WARNING: Estimate(s) of q are at program-assigned maximum or minimum bounds.\n"
            "    Bounds are derived from starting guess(es).  Examine results carefully.\n"
            "    Change starting guess(es) for q and refit to get unconstrained estimates.\n\n");

  fixture g;
  g.run->bounds.qmax[2] = g.q[2] * 1.009;
  const auto marked = write(g);
  for (const auto& l : marked)
    if (l.rfind("q(2)", 0) == 0) {
      EXPECT_EQ(l.substr(61, 3), " **");
    }
}

// A collapsed final biomass (B./Bmsy = 0) shows the equilibrium yield and its proportion as 0.
TEST_F(FitResults, CollapsedBiomassHasNoEquilibriumYield) {
  fixture f;
  f.run->traj.biomass[11] = 0.0;
  const auto lines = write(f);
  int found = 0;
  for (const auto& l : lines) {
    if (l.rfind("Ye.", 0) == 0 || (found == 1 && l.rfind("          ...as proportion", 0) == 0)) {
      EXPECT_EQ(l.substr(49, 12), "   0.000E+00") << l;
      ++found;
    }
  }
  EXPECT_EQ(found, 2);
  EXPECT_EQ(yield, 0.0);
}

// No fishing in the last data year: F./Fmsy is 0 and its reciprocal is shown as "Infinity".
TEST_F(FitResults, NoFishingInLastYear) {
  fixture f;
  f.run->traj.f_year[0][10] = 0.0;
  const auto lines = write(f);
  const auto ratio = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Fmsy/F.", 0) == 0; });
  ASSERT_TRUE(ratio != lines.end());
  EXPECT_EQ(ratio->substr(49, 12), "    Infinity");
}

// The shape line of a generalized fit: the fitted phi with the exponent's flags when the fit
// estimated it; a grid fit holds the shape fixed and shows the flags of a fixed shape.
TEST_F(FitResults, GeneralizedShapeLine) {
  struct row {
    const char* model;
    int nparams;
    const char* est;
    const char* given;
  };
  for (const row& c : {row{"GENFIT", 7, "1", "0"}, row{"GENGRID", 6, "0", "1"}}) {
    fixture f;
    f.run->settings.MODELTYPE = c.model;
    f.run->settings.MODELSHAPE = "G";
    f.run->shape.power = 1.5;
    f.run->shape.phiguess_frac = 0.4;
    f.run->shape.phi_guess2 = 0.45;
    f.run->bounds.nparams = c.nparams;
    f.run->bounds.est_flag[7] = 1;
    f.run->bounds.guess_given[7] = 0;
    f.run->bounds.est_flag[6] = 1;
    f.run->bounds.guess_given[6] = 0;
    const auto lines = write(f);
    const auto phi = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("phi", 0) == 0; });
    ASSERT_TRUE(phi != lines.end());
    // phi of n = 1.5 is 1.5^(1/(1 - 1.5)) = 0.4444
    EXPECT_EQ(*phi, at_columns({{1, "phi"}, {11, "Shape of production curve (Bmsy/K)"}, {52, " 0.4444"},
                                {69, "   4.000E-01"}, {82, "   4.500E-01"}, {106, c.est}, {119, c.given}}))
        << c.model;
  }
}

}  // namespace
}  // namespace taven
