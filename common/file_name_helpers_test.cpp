#include "common/file_name_helpers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace taven {
namespace {

namespace fs = std::filesystem;

// A temporary tree: <root>/work/run.inp and <root>/data/run.inp, with the current directory
// set to <root>/work for the test and restored afterwards.
class FullPathName : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::canonical(fs::temp_directory_path()) / ("taven_fnh_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "data");
    std::ofstream(root_ / "work" / "run.inp") << "x\n";
    std::ofstream(root_ / "data" / "run.inp") << "x\n";
    old_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::permissions(root_ / "data", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }
  fs::path root_, old_;
};

TEST_F(FullPathName, ResolvesNamesWithEitherSeparator) {
  std::string full;
  EXPECT_EQ(full_path_name("run.inp", full), path_ok);
  EXPECT_EQ(full, (root_ / "work" / "run.inp").string());
  EXPECT_EQ(full_path_name("..\\data\\run.inp  ", full), path_ok);
  EXPECT_EQ(full, (root_ / "data" / "run.inp").string());
  EXPECT_EQ(full_path_name("../data/run.inp", full), path_ok);
  EXPECT_EQ(full, (root_ / "data" / "run.inp").string());
  EXPECT_EQ(fs::current_path(), root_ / "work");  // never changed
}

TEST_F(FullPathName, StatusesOfNamesThatCannotBeResolved) {
  std::string full = "previous";
  EXPECT_EQ(full_path_name("..\\data\\none.inp", full), path_missing);
  EXPECT_EQ(full, "..\\data\\none.inp");
  EXPECT_EQ(full_path_name("   ", full), path_blank);
  EXPECT_EQ(full, "");
  // Too long, as given or once made absolute: the name comes back whole, never cut.
  const std::string long_name(513, 'a');
  EXPECT_EQ(full_path_name(long_name, full), path_too_long);
  EXPECT_EQ(full, long_name);
  // A relative name whose absolute path has `length` characters: folders of 100 characters, then
  // a file name that fills the rest.
  auto deep_file = [&](std::size_t length) {
    std::string name;
    const std::size_t base = (root_ / "work").string().size() + 1;
    while (base + name.size() + 101 + 10 < length) name += std::string(100, 'd') + "/";
    fs::create_directories(root_ / "work" / name);
    name += std::string(length - base - name.size() - 4, 'f') + ".inp";
    std::ofstream(root_ / "work" / name) << "x";
    return name;
  };
  const std::string deep = deep_file(513);
  EXPECT_EQ(full_path_name(deep, full), path_too_long);
  EXPECT_EQ(full, deep);
  EXPECT_EQ(full_path_name(deep_file(512), full), path_ok);  // one character less fits exactly
  EXPECT_EQ(full.size(), 512u);
  EXPECT_EQ(full_path_name(root_.string(), full), path_is_directory);  // a directory is not an input file
  EXPECT_EQ(full, root_.string());
  if (::geteuid() != 0) {  // root may enter any directory
    fs::permissions(root_ / "data", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::remove);
    EXPECT_EQ(full_path_name("../data/run.inp", full), path_missing);  // cannot even be seen
  }
}

TEST(SplitFileName, DirectoryStemAndExtension) {
  struct split_case {
    const char* path;
    const char* directory;
    const char* stem;
    const char* extension;
  };
  const split_case cases[] = {
      {"C:/a.b/run", "C:/a.b", "C:/a.b/run", ""},
      {"C:/work/run.old.inp", "C:/work", "C:/work/run.old", "inp"},
      {"run.inp", "", "run", "inp"},
      {"C:\\work\\run.inp", "C:\\work", "C:\\work\\run", "inp"},
      {"/run.inp  ", "", "/run", "inp"},
  };
  for (const auto& c : cases) {
    std::string directory = "x", stem, extension;
    split_file_name(c.path, directory, stem, extension);
    EXPECT_EQ(directory, c.directory) << c.path;
    EXPECT_EQ(stem, c.stem) << c.path;
    EXPECT_EQ(extension, c.extension) << c.path;
  }
  std::string directory = "kept", stem = "s", extension = "e";
  split_file_name("   ", directory, stem, extension);
  EXPECT_EQ(directory, "kept");
  EXPECT_EQ(stem, "");
  EXPECT_EQ(extension, "");
  split_file_name("run.abcdefgh", directory, stem, extension, 3);
  EXPECT_EQ(extension, "abc");
}

}  // namespace
}  // namespace taven
