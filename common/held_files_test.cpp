#include "common/held_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/stop.hpp"
#include "common/text_file.hpp"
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

}  // namespace
}  // namespace taven
