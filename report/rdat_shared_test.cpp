#include "report/rdat_shared.hpp"

#include <gtest/gtest.h>

#include <string>

#include "rdata/r_file.hpp"
#include "report/side_files_test_support.hpp"

namespace taven {
namespace {

using namespace side_files_test;

// The values of the "bool" vector of "inputs" as the file holds them ("0,1,...").
std::string bool_values(const std::string& contents) {
  const std::string start = "bool=structure(\nc(";
  const auto at = contents.find(start);
  if (at == std::string::npos) return "<not found>";
  const auto begin = at + start.size();
  return contents.substr(begin, contents.find(')', begin) - begin);
}

// "est.phi" by model shape: 0 for the logistic and Fox shapes; for "G" the flag of the exponent
// when the parameter vector ends with it (nparams = nseries + 4), else 0; 2 with a console error
// for an unknown letter. Three series: the flags are B1/K, MSY, q01..q03, K, est.phi and
// annual.weights.
TEST(RdatShared, ExponentFlagByShape) {
  const struct {
    const char* shape;
    int nparams;
    int last_flag;
    const char* values;
    const char* console;
  } rows[] = {
      {"L", 6, 1, "0,1,1,0,1,1,0,1", ""},
      {"F", 6, 1, "0,1,1,0,1,1,0,1", ""},
      {"G", 7, 1, "0,1,1,0,1,1,1,1", ""},  // GENFIT estimating the exponent
      {"G", 7, 0, "0,1,1,0,1,1,0,1", ""},  // GENFIT holding it
      {"G", 6, 1, "0,1,1,0,1,1,0,1", ""},  // GENGRID: the last flag is q03's, not the exponent's
      {"X", 6, 1, "0,1,1,0,1,1,2,1", " ERROR: Problem with modelshape in tavenout.\n"},
  };
  for (const auto& row : rows) {
    temp_dir dir;
    fit_run fit(dir);
    taven_run& run = *fit.run;
    run.settings.MODELSHAPE = row.shape;
    run.bounds.nparams = row.nparams;
    run.bounds.est_flag[7] = row.last_flag;
    if (row.nparams == 6) run.bounds.est_flag[6] = row.last_flag;
    const std::string path = dir.file("x.rdat");
    open_r_file(run.r_writer, path);
    write_rdat_inputs(run);
    close_r_file(run.r_writer);
    run.files_to_place.place_all();
    EXPECT_EQ(bool_values(read_file(path)), row.values) << row.shape << " " << row.nparams;
    EXPECT_EQ(fit.con.output(), row.console) << row.shape;
  }
}

TEST(RdatShared, SeriesKeysHaveTwoDigits) {
  EXPECT_EQ(series_key(1), "01");
  EXPECT_EQ(series_key(10), "10");
  EXPECT_EQ(series_key(12), "12");
}

}  // namespace
}  // namespace taven
