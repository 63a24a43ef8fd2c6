#include "projection/bio_reader.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/edit_format.hpp"
#include "projection/projection_unit_test_support.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using projection_test::make_run;
using projection_test::stop_message;
using test_support::temp_dir;

// One record as the bootstrap writes it: each value one blank and ES15.8, the first line with one
// blank more, at most 250 values a line.
std::string record(const std::vector<double>& values) {
  std::string text = " ";
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0 && k % 250 == 0) text += "\n";
    text += " " + format_es(values[k], 15, 8);
  }
  return text + "\n";
}

struct bio_fixture : ::testing::Test {
  temp_dir dir;
  memory_console con;

  // Writes `text` as the BIO file and reads it with `nproj` projected years.
  std::unique_ptr<tavenp_run> load(const std::string& text, int nproj = 0, bool yrel = false) {
    std::ofstream(dir.file("stock.bio"), std::ios::binary) << text;
    auto run = make_run(con);
    run->controls.bio_file_name = dir.file("stock.bio");
    run->controls.nproj = nproj;
    run->controls.yrel_used = yrel ? 1 : 0;
    read_bio_file(*run);
    return run;
  }
};

// Three generalized trials over 250 data years: records of 252 values continue on a second line,
// and values with three-digit exponents (written without "E") read back.
TEST_F(bio_fixture, ReadsLongRecordsOfGeneralizedTrials) {
  const std::string title = "A title of exactly one hundred and ten characters, blanks at the end included";
  std::string text = title + std::string(110 - title.size(), ' ') + "\n   3  G\n1751\n2001   1.234E+03\n";
  for (int t = 1; t <= 3; ++t) {
    std::vector<double> a{500.0 * t}, b{0.25 * t};
    for (int j = 1; j <= 251; ++j) a.push_back(t * 1000.0 + j);
    for (int j = 1; j <= 250; ++j) b.push_back(t + j * 1e-3);
    a[5] = 1e-120;
    b.push_back(1.5 + t);
    text += record(a) + record(b);
  }
  EXPECT_NE(text.find("1.00000000-120"), std::string::npos);
  const auto run = load(text, 249);
  const trial_tables& tables = run->tables;
  EXPECT_EQ(tables.bio_title.view(), title + std::string(110 - title.size(), ' '));
  EXPECT_EQ(tables.bio_shape.str(), "G");
  EXPECT_EQ(tables.ntrials, 3);
  EXPECT_EQ(tables.first_year, 1751);
  EXPECT_EQ(tables.end_year, 2001);
  EXPECT_EQ(tables.ndata, 251);
  EXPECT_EQ(tables.ref_yield, 0.0);  // read only for YREL targets
  EXPECT_EQ(tables.year[1], 1751);
  EXPECT_EQ(tables.year[251], 2001);
  EXPECT_EQ(tables.year[500], 2250);
  for (int t = 1; t <= 3; ++t) {
    EXPECT_EQ(tables.bmsy[t], 500.0 * t);
    EXPECT_EQ(tables.biomass[t][1], t * 1000.0 + 1);
    EXPECT_EQ(tables.biomass[t][251], t * 1000.0 + 251);
    EXPECT_EQ(tables.biomass[t][252], 0.0);
    EXPECT_EQ(tables.fmsy[t], 0.25 * t);
    EXPECT_DOUBLE_EQ(tables.fmort[t][250], t + 0.25);
    EXPECT_EQ(tables.exponent[t], 1.5 + t);
  }
  EXPECT_EQ(tables.biomass[2][5], 1e-120);
}

// Logistic and Fox trials carry no exponent: every entry becomes 1.001 in single precision. A line
// 2 with only the trial count holds logistic trials; a reference yield is read for YREL targets.
TEST_F(bio_fixture, LogisticAndFoxTrialsAndTheReferenceYield) {
  const std::string trials = record({500, 800, 700, 650, 610}) + record({0.2, 0.1, 0.15, 0.17}) +
                             record({450, 790, 690, 640, 600}) + record({0.22, 0.11, 0.16, 0.18}) +
                             record({550, 810, 720, 660, 630}) + record({0.18, 0.12, 0.14, 0.13});
  for (const char* line2 : {"   3", "   3  F", "3,'L'"}) {
    SCOPED_TRACE(line2);
    const auto run = load(std::string("title\n") + line2 + "\n2010\n2013   9.500E+01\n" + trials, 2, true);
    const trial_tables& tables = run->tables;
    EXPECT_EQ(tables.bio_shape.str(), std::string(line2).find('F') != std::string::npos ? "F" : "L");
    EXPECT_EQ(tables.ndata, 4);
    EXPECT_EQ(tables.ref_yield, 95.0);
    EXPECT_EQ(tables.biomass[3][4], 630.0);
    EXPECT_EQ(tables.fmort[3][3], 0.13);
    EXPECT_EQ(tables.year[6], 2015);
    for (double n : tables.exponent) ASSERT_EQ(n, 1.00100004673004150390625);
  }
  EXPECT_EQ(con.output(), "");
}

// A data year's biomass or F that is negative, infinite or not a number stops the run with the
// trial, the value and its year; zero biomass and zero F are values a collapsed or unfished stock
// can have. Bmsy, Fmsy and the exponent pass here: the projection steps stop on them.
TEST_F(bio_fixture, RefusesValuesThatAreNotNumbersOrBelowTheirLeast) {
  const std::string good_a = "  5.0E+02 8.0E+02 0.0E+00 6.5E+02 6.0E+02\n", good_b = "  2.0E-01 0.0E+00 1.5E-01 1.4E-01 1.2E+00\n";
  const auto run = load("t\n3 G\n2010\n2013\n" + good_a + good_b + good_a + good_b + good_a + good_b);
  check_bio_trials(run->tables);
  EXPECT_EQ(run->tables.biomass[3][2], 0.0);
  check_bio_trials(load("t\n3 G\n2010\n2013\n" + good_a + good_b + "  -5.0E+02 8.0E+02 7.0E+02 6.5E+02 6.0E+02\n" +
                        "  NaN 1.0E-01 1.5E-01 1.4E-01 0\n" + good_a + good_b)
                       ->tables);
  const struct {
    const char* record_a;
    const char* record_b;
    const char* message;
  } cases[] = {
      {"  5.0E+02 8.0E+02 -1.0E+308 6.5E+02 6.0E+02", "  2.0E-01 1.0E-01 1.5E-01 1.4E-01 1.2E+00",
       "trial 2: biomass of 2011 -1E+308 is not a number of 0 or more."},
      {"  5.0E+02 8.0E+02 7.0E+02 6.5E+02 Inf", "  2.0E-01 1.0E-01 1.5E-01 1.4E-01 1.2E+00", "trial 2: biomass of 2013 Infinity is not a number of 0 or more."},
      {"  5.0E+02 8.0E+02 7.0E+02 6.5E+02 6.0E+02", "  2.0E-01 -1.0E-01 1.5E-01 1.4E-01 1.2E+00", "trial 2: F of 2010 -0.1 is not a number of 0 or more."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string text = "t\n3 G\n2010\n2013\n" + good_a + good_b + c.record_a + "\n" + c.record_b + "\n" + good_a + good_b;
    EXPECT_EQ(stop_message([&] { check_bio_trials(load(text)->tables); }), std::string(" Error reading BIO file, ") + c.message);
  }
}

// The tables hold 500 years with the projection: 500 are read, 501 refused.
TEST_F(bio_fixture, FiveHundredYearsInAll) {
  std::string text = "t\n3 L\n1\n";
  text += "300\n";  // ndata = 300
  for (int t = 1; t <= 3; ++t) text += record(std::vector<double>(301, 2.0)) + record(std::vector<double>(300, 0.1));
  EXPECT_EQ(load(text, 200)->tables.year[500], 500);
  const std::string refused = stop_message([&] {
    std::string more = text;
    more.replace(more.find("\n300\n"), 5, "\n301\n");
    load(more, 200);
  });
  EXPECT_EQ(refused,
            "\n INPUT ERROR -- too many years.\n"
            "    Number of years in dataset:              301\n"
            "    Number of years in projection:           200\n"
            "    Maximum total years allowed:             500");
}

}  // namespace
}  // namespace taven
