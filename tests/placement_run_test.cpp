// Runs whose placement of their finished files meets a rename that fails or two signals, made with
// the stand-in library loaded into the built programs (testing/preloaded_stand_ins.cpp). A run
// places all its finished files or none, and a placement that fails leaves every file that stood
// before it as it was, a user's file behind a symbolic link included.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;

const std::string examples = std::string(TAVEN_SOURCE_DIR) + "/examples/";

// A launcher that loads the stand-ins into the program with `settings` (NAME=value words). The
// sanitizer's runtime would refuse to come after the preloaded library.
std::string with_stand_ins(const std::vector<std::string>& settings) {
  std::string launcher = "env LD_PRELOAD=" + shell_quoted(TAVEN_STAND_INS) + " ASAN_OPTIONS=verify_asan_link_order=0";
  for (const std::string& setting : settings) launcher += " " + shell_quoted(setting);
  return launcher;
}

// The user's files that the run's R data and table files link to, by their names in the folder
// "kept", and their texts.
const std::map<std::string, std::string> kept_files = {{"kept.rdat", "the user's R data\n"},
                                                       {"kept.prn", "the user's table\n"}};

// A program and its inputs in a folder of the run directory: the files it reads (name, text), the
// one it is given, and the files it makes whole and places at its end, the first placed first.
struct placing_run {
  const char* name;
  const char* program;
  std::vector<std::pair<std::string, std::string>> inputs;
  std::string argument;
  std::vector<std::string> placed;
};

// The shipped fit with its R data file, table file and summary line (line 4 = 111).
placing_run shipped_fit() {
  return {"fit",
          TAVEN_EXE,
          {{"run.inp", edited_file(examples + "namibian-hake.inp", {{4, "111"}})}},
          "run.inp",
          {"run.rdat", "run.prn"}};
}

class Placement : public program_test {
 protected:
  Placement() : program_test((fs::temp_directory_path() / "taven_placement_XXXXXX").string()) {}

  // Every file and link under the run directory by its path there: a file's text, a link's target.
  std::map<std::string, std::string> tree() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      const std::string name = entry.path().lexically_relative(dir_).string();
      if (entry.is_symlink()) {
        found[name] = "-> " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_regular_file()) {
        found[name] = read_file(entry.path().string());
      }
    }
    return found;
  }

  // The run directory made afresh with the shipped fit's input in the folder "run", and, when
  // `linked`, the user's files in the folder "kept" with run/run.rdat and run/run.prn linked to
  // them.
  void fit_in_run_folder(bool linked) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    write("run/run.inp", edited_file(examples + "namibian-hake.inp", {{4, "111"}}));
    if (!linked) return;
    for (const auto& [name, text] : kept_files) write("kept/" + name, text);
    fs::create_symlink("../kept/kept.rdat", dir_ + "/run/run.rdat");
    fs::create_symlink("../kept/kept.prn", dir_ + "/run/run.prn");
  }

  // Runs `r` in the folder `folder` of the run directory, made afresh, with `launcher`.
  result run_in(const std::string& folder, const placing_run& r, const std::string& launcher = "") {
    fs::remove_all(dir_ + "/" + folder);
    for (const auto& [name, text] : r.inputs) write(folder + "/" + name, text);
    return run_program(r.program, {folder + "/" + r.argument}, "/dev/null", launcher);
  }
};

// The shipped fit writes its R data file and its table file through links to files that the user
// keeps in another folder. The rename of either fails at the placement: the run ends with status
// 1 and the reason, on the console and at the end of its report; both kept files and the links
// stand as they were; there is no summary line and no temporary file.
TEST_F(Placement, FailedRenameKeepsTheUsersFilesBehindLinks) {
  for (const std::string kept : {"kept.rdat", "kept.prn"}) {
    SCOPED_TRACE(kept);
    fit_in_run_folder(true);
    const std::map<std::string, std::string> before = tree();

    const result r = run({"run/run.inp"}, "/dev/null", with_stand_ins({"TAVEN_STAND_IN_RENAME_FAIL=" + kept}));
    EXPECT_EQ(r.status, 1) << r.output;
    const std::string failure =
        " FATAL: Cannot replace file " + dir_ + "/run/run" + kept.substr(4) + ": " + std::strerror(EIO);
    EXPECT_TRUE(r.output.ends_with("\n" + failure + "\n")) << r.output;
    std::map<std::string, std::string> after = tree();
    const std::string report = after["run/run.fit"];
    EXPECT_TRUE(report.ends_with("\n\n" + failure + "\n")) << report.substr(report.size() - 200);
    after.erase("run/run.fit");
    EXPECT_EQ(after, before);
  }
}

// run.rdat is a link to the user's kept file, and the name under which the placement keeps that
// file meanwhile is taken: found taken when the run links the file there (stand-in), or when it
// moves the file there on a file system without hard links (stand-in), or left before the run by
// a killed run whose process had the run's number (a container's runs get the same small
// numbers). The run passes it over for the next name: status 0, the kept file holds this run's R
// data, and the leftover stands untouched.
TEST_F(Placement, ATakenKeptNameIsPassedOver) {
  fit_in_run_folder(false);
  ASSERT_EQ(run({"run/run.inp"}).status, 0);
  const std::string results = outputs_in(dir_ + "/run", {}).at("run.rdat");
  const std::vector<std::string> taken = {"TAVEN_STAND_IN_NAME_TAKEN=/kept.rdat.earlier-"};
  // The number of the first name the run tries, seen in the first case: the same run made again
  // tries the same.
  std::string first_number;
  const char* const cases[] = {"taken at the link", "taken at the move, no hard links", "left by a killed run"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    fit_in_run_folder(true);
    std::string launcher = with_stand_ins(taken);
    if (c == cases[1]) launcher = with_stand_ins({taken[0], "TAVEN_STAND_IN_NO_HARD_LINKS=1"});
    if (c == cases[2]) {
      ASSERT_FALSE(first_number.empty());
      // The shell's process number is the run's: it goes on as the program.
      launcher = "bash -c 'echo a leftover > kept/kept.rdat.earlier-$$-" + first_number + " && exec \"$@\"' bash";
    }
    const result r = run({"run/run.inp"}, "/dev/null", launcher);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(fs::read_symlink(dir_ + "/run/run.rdat"), "../kept/kept.rdat");
    std::map<std::string, std::string> kept = outputs_in(dir_ + "/kept", {});
    EXPECT_EQ(kept["kept.rdat"], results);
    kept.erase("kept.rdat");
    kept.erase("kept.prn");
    ASSERT_EQ(kept.size(), 1u);
    const auto& [leftover, text] = *kept.begin();
    EXPECT_TRUE(leftover.starts_with("kept.rdat.earlier-")) << leftover;
    EXPECT_EQ(text, "a leftover\n");
    if (c == cases[0]) first_number = leftover.substr(leftover.rfind('-') + 1);
  }
}

// The summary file does not exist yet, and names under which the run would make it whole are
// taken: leftovers of a killed run whose process had the run's number. The run passes them over
// for a free one: status 0, the summary file made with its header and the run's line, and every
// leftover untouched.
TEST_F(Placement, ATakenSummaryTemporaryNameIsPassedOver) {
  fit_in_run_folder(false);
  ASSERT_EQ(run({"run/run.inp"}).status, 0);
  const std::string summary = read_file(dir_ + "/run/taven.sum");
  ASSERT_EQ(std::count(summary.begin(), summary.end(), '\n'), 2) << summary;
  fit_in_run_folder(false);
  // The shell's process number is the run's: it goes on as the program.
  const result r = run({"run/run.inp"}, "/dev/null",
                       "bash -c 'for n in $(seq 0 30); do echo a leftover > run/taven.sum.tmp-$$-$n; done; "
                       "exec \"$@\"' bash");
  EXPECT_EQ(r.status, 0) << r.output;
  std::map<std::string, std::string> left = outputs_in(dir_ + "/run", {});
  EXPECT_EQ(left["taven.sum"], summary);
  int leftovers = 0;
  for (const auto& [name, text] : left) {
    if (name.find(".tmp-") == std::string::npos) continue;
    ++leftovers;
    EXPECT_EQ(text, "a leftover\n") << name;
  }
  EXPECT_EQ(leftovers, 31);
}

// On a file system without hard links (stand-in) the placement moves the user's earlier files
// aside, and the run is killed (SIGKILL) right after it moved the second. No file that holds the
// user's data is named like the run's temporary files: each is named as an earlier file. Done as
// the guide says (the .tmp- files deleted, an earlier file renamed back where nothing stands at
// its name), everything stands as before the run.
TEST_F(Placement, KilledWhileFilesAreMovedAsideLeavesThemNamedAsEarlierFiles) {
  fit_in_run_folder(true);
  const std::map<std::string, std::string> before = tree();
  const result r = run({"run/run.inp"}, "/dev/null",
                       with_stand_ins({"TAVEN_STAND_IN_NO_HARD_LINKS=1", "TAVEN_STAND_IN_MOVE_KILL=/kept/kept.prn"}));
  ASSERT_EQ(r.status, 128 + SIGKILL) << r.output;
  std::map<std::string, std::string> found;  // the name that holds each of the user's files
  for (const auto& [name, text] : outputs_in(dir_ + "/kept", {})) {
    for (const auto& [kept, kept_text] : kept_files) {
      if (text == kept_text) found[kept] = name;
    }
    const std::string path = dir_ + "/kept/" + name;
    if (name.find(".tmp-") != std::string::npos) {
      fs::remove(path);
    } else if (const std::size_t earlier = name.find(".earlier-"); earlier != std::string::npos) {
      const std::string own = dir_ + "/kept/" + name.substr(0, earlier);
      if (!fs::exists(own)) fs::rename(path, own);
    }
  }
  for (const auto& [kept, text] : kept_files) {
    ASSERT_EQ(found.count(kept), 1u) << kept;
    EXPECT_TRUE(found[kept].starts_with(kept + ".earlier-")) << found[kept];
  }
  std::map<std::string, std::string> after = tree();
  after.erase("run/run.fit");
  EXPECT_EQ(after, before);
}

// Once the first file is placed, the folder refuses every rename, link and unlink (made read-only
// meanwhile, stand-in), so that the take-back of the failed second rename cannot undo it: in a
// fresh folder, and with run.rdat and run.prn links to the user's kept files, with and without
// hard links. Status 1, and every file that is not as it was before the run, but the report, is
// named after the FATAL line, on the console and at the end of the report.
TEST_F(Placement, RefusedTakeBackNamesWhatStays) {
  struct refused_case {
    const char* name;
    bool linked;
    std::vector<std::string> settings;
  };
  const refused_case cases[] = {
      {"fresh folder", false, {"TAVEN_STAND_IN_FOLDER_REFUSES=/run/run.rdat"}},
      {"links", true, {"TAVEN_STAND_IN_FOLDER_REFUSES=/kept/kept.rdat"}},
      {"links, no hard links",
       true,
       {"TAVEN_STAND_IN_FOLDER_REFUSES=/kept/kept.rdat", "TAVEN_STAND_IN_NO_HARD_LINKS=1"}},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.name);
    fit_in_run_folder(c.linked);
    const std::map<std::string, std::string> before = tree();
    const result r = run({"run/run.inp"}, "/dev/null", with_stand_ins(c.settings));
    EXPECT_EQ(r.status, 1) << r.output;
    const std::string failure = " FATAL: Cannot replace file " + dir_ + "/run/run.prn: " + std::strerror(EACCES) + "\n";
    const std::size_t at = r.output.find(failure);
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string told = r.output.substr(at);
    std::map<std::string, std::string> after = tree();
    EXPECT_TRUE(after["run/run.fit"].ends_with("\n\n" + told)) << after["run/run.fit"];
    after.erase("run/run.fit");
    std::set<std::string> named;
    for (const std::string& line : split_lines(told.substr(failure.size()))) {
      EXPECT_TRUE(line.starts_with(" NOTE: ")) << line;
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        if (word.ends_with(".")) word.pop_back();
        if (word.starts_with(dir_ + "/")) named.insert(word.substr(dir_.size() + 1));
      }
    }
    std::set<std::string> left;  // the files that are not as they were before the run
    for (const auto& [name, text] : after) {
      const auto was = before.find(name);
      if (was == before.end() || was->second != text) left.insert(name);
    }
    EXPECT_FALSE(left.empty());
    for (const std::string& name : left) EXPECT_EQ(named.count(name), 1u) << name << " is not named";
  }
}

// SIGTERM and then SIGINT come right after the first rename of the placement, in a fit, a bootstrap
// of 10 trials and the shipped projection of its BIO file. The second signal ends the program at
// once, but only after the placement: every finished file is in place and equal to an undisturbed
// run's, and no temporary file is left.
TEST_F(Placement, TwoSignalsLeaveAllFilesPlaced) {
  const placing_run fit = shipped_fit();
  const placing_run bootstrap{
      "bootstrap",
      TAVEN_EXE,
      {{"run.inp", edited_file(examples + "namibian-hake-bootstrap.inp", {{4, "111"}, {5, "10 90"}})}},
      "run.inp",
      {"run.bio", "run.rdatb"}};
  ASSERT_EQ(run_in("bio", bootstrap).status, 0);
  const placing_run projection{"projection",
                               TAVENP_EXE,
                               {{"run.ctl", read_file(examples + "namibian-hake-projection.ctl")},
                                {"namibian-hake-bootstrap.bio", read_file(dir_ + "/bio/run.bio")}},
                               "run.ctl",
                               {"run.prb", "run.rdat"}};
  for (const placing_run& r : {fit, bootstrap, projection}) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(run_in("undisturbed", r).status, 0);
    const result signalled = run_in("signalled", r, with_stand_ins({"TAVEN_STAND_IN_RENAME_SIGNALS=/" + r.placed[0]}));
    // Held back during the placement, both signals are taken when it ends: the first asks the run
    // to stop, the second ends the program at once, by its own number.
    EXPECT_TRUE(signalled.status == 128 + SIGTERM || signalled.status == 128 + SIGINT) << signalled.output;
    const std::map<std::string, std::string> undisturbed = outputs_in(dir_ + "/undisturbed", {});
    const std::map<std::string, std::string> placed = outputs_in(dir_ + "/signalled", {});
    for (const std::string& name : r.placed) {
      SCOPED_TRACE(name);
      ASSERT_EQ(placed.count(name), 1u);
      // R data files name the folder they were written in.
      EXPECT_EQ(placed.at(name), replaced(undisturbed.at(name), "undisturbed/", "signalled/"));
    }
    for (const auto& [name, text] : tree()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  }
}

// SIGTERM and then SIGINT right after a file made whole under a temporary name is created (the
// first, the R data file of a fit, and the new summary file made whole before it is linked into
// place): the second signal ends the program at once, but not between the file's creation and its
// record among the temporary files, so that its handler removes the file. Nothing is placed and
// no temporary file is left.
TEST_F(Placement, TwoSignalsAtATemporaryFilesCreationLeaveNone) {
  const placing_run fit = shipped_fit();
  for (const char* created : {".rdat.tmp-", ".sum.tmp-"}) {
    SCOPED_TRACE(created);
    const result r =
        run_in("signalled", fit, with_stand_ins({std::string("TAVEN_STAND_IN_CREATE_SIGNALS=") + created}));
    EXPECT_TRUE(r.status == 128 + SIGTERM || r.status == 128 + SIGINT) << r.output;
    for (const auto& [name, text] : tree()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    if (std::string(created) == ".rdat.tmp-") {
      for (const std::string& name : fit.placed) EXPECT_FALSE(fs::exists(dir_ + "/signalled/" + name)) << name;
    }
  }
}

// The summary line is the one file a run writes after its other files are in place: when it cannot
// be appended (the summary file has reached the file-size limit, as on a full disk), the run ends
// with status 1 and a FATAL line that says that the run's other files are complete, at the end of
// the console and of the report; the other files are an undisturbed run's, the summary file is
// left as it was.
TEST_F(Placement, SummaryLineThatCannotBeAppendedSaysWhatStands) {
  const placing_run fit = shipped_fit();
  ASSERT_EQ(run_in("undisturbed", fit).status, 0);
  const std::string full_summary = std::string(100 * 1024, 's') + "\n";
  write("limited/taven.sum", full_summary);
  for (const auto& [name, text] : fit.inputs) write("limited/" + name, text);
  const result r = run_program(TAVEN_EXE, {"limited/run.inp"}, "/dev/null",
                               "bash -c 'trap \"\" XFSZ; ulimit -f 64; exec \"$@\"' bash");
  EXPECT_EQ(r.status, 1) << r.output;
  const std::string last = " FATAL: Cannot write file " + dir_ + "/limited/taven.sum: " + std::strerror(EFBIG) +
                           "; the run's other files are complete.\n";
  EXPECT_TRUE(r.output.ends_with("\n" + last)) << r.output;
  EXPECT_EQ(r.output.find("ended normally"), std::string::npos) << r.output;
  const std::string report = read_file(dir_ + "/limited/run.fit");
  EXPECT_TRUE(report.ends_with("\n\n" + last)) << report.substr(report.size() - 200);
  EXPECT_EQ(read_file(dir_ + "/limited/taven.sum"), full_summary);
  const std::map<std::string, std::string> undisturbed = outputs_in(dir_ + "/undisturbed", {});
  const std::map<std::string, std::string> limited = outputs_in(dir_ + "/limited", {});
  for (const std::string& name : fit.placed)
    EXPECT_EQ(limited.at(name), replaced(undisturbed.at(name), "undisturbed/", "limited/")) << name;
}

}  // namespace
