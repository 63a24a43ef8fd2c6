/*
 * Writes the trajectory file: four header lines from the BIO title, the trial count and shape, and
 * the first and after-last projected years, then two records per trial built by write_record. The
 * file is opened through files_to_place, so it takes its final name only together with the other
 * held files.
 */
#include "projection/trajectory_file.hpp"

#include "common/text_file.hpp"
#include "common/value_record.hpp"

namespace taven {

namespace {

constexpr int values_per_line = 100;

// One record: `head`, then values[from .. to].
void write_record(text_file& out, double head, const double* values, int from, int to) {
  value_record record(out, values_per_line);
  record.put(head);
  for (int j = from; j <= to; ++j) record.put(values[j]);
  record.end();
}

}  // namespace

void write_prb_file(tavenp_run& run) {
  const trial_tables& tables = run.tables;
  const int ndata = tables.ndata;
  const int nproj = run.controls.nproj;
  text_file out;
  out.open(run.controls.prb_file_name.str(), text_file::open_mode::replace_whole, &run.files_to_place);
  out.a(tables.bio_title.view(), 110).end_line();
  out.i(tables.ntrials, 4).x(2).a(tables.bio_shape.view(), 1).end_line();
  out.i(tables.year[ndata], 4).end_line();
  out.i(tables.year[ndata + nproj], 4).end_line();
  for (int t = 1; t <= tables.ntrials; ++t) {
    write_record(out, tables.bmsy[t], tables.biomass[t], ndata, ndata + nproj);
    // F has one value fewer than B, since B also holds the end of the last projected year.
    write_record(out, tables.fmsy[t], tables.fmort[t], ndata, ndata + nproj - 1);
  }
  out.close();
}

}  // namespace taven
