// The BIO file is all that passes from taven to tavenp: files written by taven's trial writer,
// and those of whole bootstrap runs, read back with tavenp's BIO reader value for value.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "projection/bio_reader.hpp"
#include "testing/boot_trial_writer.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using boot_trial_test::boot_writer;
using test_support::fields_of;
using test_support::read_file;
using test_support::split_lines;
using test_support::temp_dir;

// The projection program's state with the BIO file `path` to read, a YREL target (so the
// reference yield is read) and `nproj` projected years.
std::unique_ptr<tavenp_run> reader_for(console& con, const std::string& path, int nproj) {
  auto run = std::make_unique<tavenp_run>(con, std::vector<std::string>{});
  run->controls.bio_file_name = path;
  run->controls.yrel_used = 1;
  run->controls.nproj = nproj;
  return run;
}

bool same_value(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// 250 data years of two series (records of 252 and 251 or 252 values, over two lines each), with
// a three-digit exponent, NaN, infinity and a negative F among the values; the projection fills
// the tables to their 500 years.
TEST(BioHandoff, WrittenTrialsReadBackValueForValue) {
  for (const char* shape : {"G", "F", "L"}) {
    SCOPED_TRACE(shape);
    temp_dir dir;
    boot_writer w(dir, 250, 2, shape);
    for (int t = 1; t <= 3; ++t) w.write_trial(t);

    memory_console con;
    auto run = reader_for(con, dir.file("run.bio"), 249);
    read_bio_file(*run);
    const trial_tables& tables = run->tables;
    EXPECT_EQ(tables.bio_title, "Bootstrap of a long series");
    EXPECT_EQ(tables.bio_shape, shape);
    EXPECT_EQ(tables.ntrials, 3);
    EXPECT_EQ(tables.first_year, 1751);
    EXPECT_EQ(tables.end_year, 2001);
    EXPECT_EQ(tables.ndata, 251);
    EXPECT_EQ(tables.ref_yield, 212.0);
    for (int t = 1; t <= 3; ++t) {
      SCOPED_TRACE(t);
      EXPECT_EQ(tables.bmsy[t], 500.5 * t);
      EXPECT_EQ(tables.fmsy[t], 0.125 * t);
      EXPECT_EQ(tables.exponent[t], std::string(shape) == "G" ? 2.5 : static_cast<double>(1.001f));
      for (int y = 1; y <= 251; ++y) EXPECT_TRUE(same_value(tables.biomass[t][y], w.biomass(t, y))) << y;
      for (int y = 1; y <= 250; ++y) EXPECT_EQ(tables.fmort[t][y], w.f(t, y)) << y;
    }
    EXPECT_EQ(con.output(), "");
  }
}

// The BIO files of the golden bootstrap runs: every trial of the detail file, with its Bmsy.
TEST(BioHandoff, BootstrapRunsReadBack) {
  const std::string data = std::string(TAVEN_TEST_DATA) + "/boot/";
  for (const std::string stem : {"hake-yld-bot", "fleets-eft-bot", "hake-genfit-bot"}) {
    SCOPED_TRACE(stem);
    memory_console con;
    auto run = reader_for(con, data + stem + ".bio.golden", 10);
    read_bio_file(*run);
    const std::vector<std::string> det = split_lines(read_file(data + stem + ".det.golden"));
    ASSERT_EQ(run->tables.ntrials + 1, static_cast<int>(det.size()));
    for (int t = 1; t <= run->tables.ntrials; ++t) EXPECT_EQ(run->tables.bmsy[t], std::stod(fields_of(det[t])[3])) << t;
    EXPECT_EQ(run->tables.bio_shape, stem == "hake-genfit-bot" ? "G" : "L");
  }
}

}  // namespace
}  // namespace taven
