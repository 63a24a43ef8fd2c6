#include "common/signal_handlers.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/text_file.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;
using test_support::in_child;
using test_support::temp_dir;

// A second signal ends the program at once, by that signal, and removes the temporary files
// still registered.
TEST(SignalHandlers, SecondSignalEndsAtOnceWithoutTemporaryFiles) {
  temp_dir dir;
  const std::string target = dir.file("data.rdat");
  const int raw = in_child([&] {
    text_file side;
    side.open(target, text_file::open_mode::replace_whole);
    side.a("a line").end_line();
    raise(SIGINT);  // the first: only asks
    raise(SIGINT);  // the second: ends here
    _exit(3);
  });
  ASSERT_TRUE(WIFSIGNALED(raw)) << raw;
  EXPECT_EQ(WTERMSIG(raw), SIGINT);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

}  // namespace
}  // namespace taven
