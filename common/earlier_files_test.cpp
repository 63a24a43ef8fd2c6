#include "common/earlier_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;
using test_support::temp_dir;

// Plain files are named and removed. A link to a plain file is named, since the run writes
// through it, but stays; a missing name, a folder and a dangling link are neither named nor
// removed. The order of the candidates is kept.
TEST(EarlierFiles, PlainFilesAndLinksToThemAreNamed) {
  temp_dir dir;
  std::ofstream(dir.file("a.bio")) << "earlier\n";
  std::ofstream(dir.file("a.det")) << "earlier\n";
  std::ofstream(dir.file("target")) << "a file elsewhere\n";
  fs::create_directory(dir.file("a.rdatb"));
  fs::create_symlink(dir.file("target"), dir.file("a.prn"));
  fs::create_symlink(dir.file("nowhere"), dir.file("a.gen"));
  const std::vector<std::string> candidates = {dir.file("a.det"), dir.file("missing"), dir.file("a.rdatb"),
                                               dir.file("a.prn"), dir.file("a.gen"),   dir.file("a.bio")};
  const std::vector<std::string> found = existing_earlier_files(candidates);
  EXPECT_EQ(found, (std::vector<std::string>{dir.file("a.det"), dir.file("a.prn"), dir.file("a.bio")}));

  remove_earlier_files(found);
  EXPECT_FALSE(fs::exists(dir.file("a.det")));
  EXPECT_FALSE(fs::exists(dir.file("a.bio")));
  EXPECT_TRUE(fs::is_directory(dir.file("a.rdatb")));
  EXPECT_TRUE(fs::is_symlink(dir.file("a.prn")));
  EXPECT_TRUE(fs::exists(dir.file("target")));
}

// The note's first line tells whether an earlier report is replaced or none stands.
TEST(EarlierFiles, NoteNamesEachFileOnALineOfItsOwn) {
  const std::string files = "       run.prb\n       /data/run.rdat\n";
  const std::pair<earlier_report, std::string> cases[] = {
      {earlier_report::replaced,
       "NOTE:  Replacing the report also replaces or removes these files of an earlier run:\n" + files},
      {earlier_report::absent, "NOTE:  Writing the report also replaces or removes these files of an earlier run:\n" + files},
  };
  for (const auto& [report, text] : cases) {
    memory_console named;
    write_earlier_files_note(named, {"run.prb", "/data/run.rdat"}, report);
    EXPECT_EQ(named.output(), text);
    memory_console none;
    write_earlier_files_note(none, {}, report);
    EXPECT_EQ(none.output(), "");
  }
}

}  // namespace
}  // namespace taven
