#include "common/held_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>
#include <string>

#include "common/stop.hpp"
#include "common/text_file.hpp"
#include "testing/system_call_stand_ins.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::stop_message;
using test_support::temp_dir;

// A whole file written through a holder takes its name only at place_all; a rename that fails
// there takes back the files placed before it and removes every temporary file, so that the run
// places all its files or none; files held when the holder goes are removed.
TEST(HeldFiles, AllOrNone) {
  temp_dir dir;
  const auto write_held = [&](held_files& holder, const std::string& path, const std::string& text) {
    text_file file;
    file.open(path, text_file::open_mode::replace_whole, &holder);
    file.a(text).end_line();
    file.close();
  };
  {
    held_files holder;
    write_held(holder, dir.file("run.bio"), "trials");
    write_held(holder, dir.file("run.rdat"), "list");
    EXPECT_FALSE(fs::exists(dir.file("run.bio")));
    holder.place_all();
    EXPECT_TRUE(holder.empty());
  }
  EXPECT_EQ(read_file(dir.file("run.bio")), "trials\n");
  EXPECT_EQ(read_file(dir.file("run.rdat")), "list\n");

  fs::remove(dir.file("run.bio"));
  fs::remove(dir.file("run.rdat"));
  {
    held_files holder;
    write_held(holder, dir.file("run.bio"), "trials");
    write_held(holder, dir.file("run.rdat"), "list");
    // The folder of the second goes: its rename fails.
    const std::string gone = dir.file("gone");
    fs::create_directory(gone);
    write_held(holder, gone + "/run.prb", "trajectories");
    fs::remove(fs::directory_iterator(gone)->path());
    fs::remove(gone);
    EXPECT_EQ(stop_message([&] { holder.place_all(); }),
              " FATAL: Cannot replace file " + gone + "/run.prb: " + std::strerror(ENOENT));
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));

  {
    held_files holder;
    write_held(holder, dir.file("run.bio"), "trials");
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A run's R data and table files are symbolic links to files the user keeps in another folder:
// the run writes through them. When the rename of either fails at the placement (a folder that
// refuses it), both kept files stand as they were, the links too, and no temporary file is left:
// on a file system with hard links (the earlier file kept by a second name) and on one without
// (the earlier file moved aside and back). When nothing fails, both are replaced through their
// links and nothing else is left.
TEST(HeldFiles, FailedPlacementKeepsTheFilesBehindLinks) {
  struct placement_case {
    const char* name;
    int link_error;          // 0: the file system has hard links
    const char* failing;     // the end of the kept file whose rename fails; "" none
  };
  const placement_case cases[] = {
      {"second fails", 0, "kept.prn"},
      {"first fails", 0, "kept.rdat"},
      {"second fails, no hard links", EPERM, "kept.prn"},
      {"first fails, no hard links", EPERM, "kept.rdat"},
      {"none fails", 0, ""},
      {"none fails, no hard links", EPERM, ""},
  };
  for (const placement_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    fs::create_directory(dir.file("kept"));
    fs::create_directory(dir.file("run"));
    const std::map<std::string, std::string> kept = {{"kept.rdat", "the user's R data\n"},
                                                     {"kept.prn", "the user's table\n"}};
    for (const auto& [name, text] : kept) std::ofstream(dir.file("kept/" + name)) << text;
    fs::create_symlink("../kept/kept.rdat", dir.file("run/run.rdat"));
    fs::create_symlink("../kept/kept.prn", dir.file("run/run.prn"));
    test_support::link_error = c.link_error;
    test_support::rename_error = EIO;
    test_support::rename_failing_end = c.failing;
    std::string message;
    {
      held_files holder;
      for (const char* name : {"run.rdat", "run.prn"}) {
        text_file file;
        file.open(dir.file(std::string("run/") + name), text_file::open_mode::replace_whole, &holder);
        file.a("this run's ").a(name).end_line();
        file.close();
      }
      if (*c.failing == '\0') {
        holder.place_all();
      } else {
        message = stop_message([&] { holder.place_all(); });
      }
    }
    test_support::restore_system_calls();
    EXPECT_EQ(fs::read_symlink(dir.file("run/run.rdat")), "../kept/kept.rdat");
    EXPECT_EQ(fs::read_symlink(dir.file("run/run.prn")), "../kept/kept.prn");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      names.insert(entry.path().lexically_relative(dir.path()).string());
    EXPECT_EQ(names, (std::set<std::string>{"kept", "kept/kept.prn", "kept/kept.rdat", "run", "run/run.prn",
                                            "run/run.rdat"}));
    if (*c.failing == '\0') {
      EXPECT_EQ(read_file(dir.file("kept/kept.rdat")), "this run's run.rdat\n");
      EXPECT_EQ(read_file(dir.file("kept/kept.prn")), "this run's run.prn\n");
      continue;
    }
    EXPECT_EQ(message, " FATAL: Cannot replace file " + dir.file(std::string("run/run.") + (c.failing + 5)) + ": " +
                           std::strerror(EIO));
    for (const auto& [name, text] : kept) EXPECT_EQ(read_file(dir.file("kept/" + name)), text) << name;
  }
}

// The name under which the placement keeps the earlier file of run.rdat (a link to the user's
// kept file) is taken when it is tried: a leftover of a killed run whose process had this one's
// number. The placement passes it over for the next name, with a hard link, by moving the file
// aside, and by moving it where the file system cannot refuse to replace in a rename: the kept
// file holds this run's results, the leftover stands untouched, and nothing else is left.
TEST(HeldFiles, ATakenKeptNameIsPassedOver) {
  struct taken_case {
    const char* name;
    int link_error;          // 0: the file system has hard links
    int rename_flags_error;  // EINVAL: it cannot refuse to replace in a rename
  };
  const taken_case cases[] = {
      {"hard links", 0, 0},
      {"no hard links", EPERM, 0},
      {"no hard links, no rename that refuses to replace", EPERM, EINVAL},
  };
  for (const taken_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    fs::create_directory(dir.file("kept"));
    fs::create_directory(dir.file("run"));
    std::ofstream(dir.file("kept/kept.rdat")) << "the user's R data\n";
    fs::create_symlink("../kept/kept.rdat", dir.file("run/run.rdat"));
    test_support::link_error = c.link_error;
    test_support::rename_flags_error = c.rename_flags_error;
    test_support::name_taken_once = "/kept.rdat.earlier-";
    {
      held_files holder;
      text_file file;
      file.open(dir.file("run/run.rdat"), text_file::open_mode::replace_whole, &holder);
      file.a("this run's R data").end_line();
      file.close();
      EXPECT_NO_THROW(holder.place_all());
    }
    const bool taken = test_support::name_taken_once.empty();
    test_support::restore_system_calls();
    EXPECT_TRUE(taken);
    EXPECT_EQ(read_file(dir.file("kept/kept.rdat")), "this run's R data\n");
    EXPECT_EQ(fs::read_symlink(dir.file("run/run.rdat")), "../kept/kept.rdat");
    std::map<std::string, std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.file("kept")))
      left[entry.path().filename().string()] = read_file(entry.path().string());
    ASSERT_EQ(left.size(), 2u);
    const auto leftover = std::next(left.begin());
    EXPECT_TRUE(leftover->first.starts_with("kept.rdat.earlier-")) << leftover->first;
    EXPECT_EQ(leftover->second, "a leftover\n");
  }
}

// On a file system without hard links the earlier file moves aside during the placement. When the
// folder refuses both its rename of this run's file and the move back, the earlier file is not
// removed: it stays under the name it was kept by, and a line after the FATAL one says where.
TEST(HeldFiles, AnEarlierFileThatCannotBePutBackIsKeptAndNamed) {
  temp_dir dir;
  std::ofstream(dir.file("run.prn")) << "the user's table\n";
  test_support::link_error = EPERM;
  test_support::rename_error = EIO;
  test_support::rename_failures = 2;
  test_support::rename_failing_end = "/run.prn";
  std::string message;
  {
    held_files holder;
    text_file file;
    file.open(dir.file("run.prn"), text_file::open_mode::replace_whole, &holder);
    file.a("this run's table").end_line();
    file.close();
    message = stop_message([&] { holder.place_all(); });
  }
  test_support::restore_system_calls();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().string());
  ASSERT_EQ(names.size(), 1u);
  const std::string kept_as = names[0];
  EXPECT_EQ(read_file(kept_as), "the user's table\n");
  EXPECT_EQ(message, " FATAL: Cannot replace file " + dir.file("run.prn") + ": " + std::strerror(EIO) +
                         "\n NOTE: The earlier file " + dir.file("run.prn") + " is kept as " + kept_as + ".");
}

}  // namespace
}  // namespace taven
