#include "window/answer_queue.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "common/line_reader.hpp"
#include "common/stop_course.hpp"
#include "testing/test_support.hpp"
#include "window/worker_thread.hpp"

namespace taven {
namespace {

TEST(AnswerQueue, ServesLinesInOrderThenEndOfInputOnceClosed) {
  answer_queue answers;
  answers.push("first");
  answers.push("");
  const std::string pasted = std::string(max_line_length, 'a') + "bc";
  answers.push(pasted);
  std::string got[6];
  bool ok[6] = {};
  // The worker reads the lines typed ahead, a long one in two pieces, then blocks until the next
  // line, then until the queue is closed.
  worker_thread reader([&] {
    for (int i = 0; i < 6; ++i) ok[i] = answers.pop(got[i]);
  });
  answers.push("n");
  answers.close();
  answers.push("after close");
  reader.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_EQ(got[0], "first");
  EXPECT_TRUE(ok[1]);
  EXPECT_EQ(got[1], "");
  EXPECT_TRUE(ok[2]);
  EXPECT_EQ(got[2], pasted.substr(0, max_line_length));
  EXPECT_TRUE(ok[3]);
  EXPECT_EQ(got[3], "bc");
  EXPECT_TRUE(ok[4]);
  EXPECT_EQ(got[4], "n");
  EXPECT_FALSE(ok[5]);
}

// A signal that asked the program to stop ends a read that waits for a line, although nobody
// closes the queue (the window's thread may be held in the toolkit); lines typed ahead are served
// first. In a child process, which an alarm (SIGALRM) ends when the read waits for ever.
TEST(AnswerQueue, ASignalEndsTheWaitForALine) {
  const int raw = test_support::in_child([] {
    ::alarm(10);
    answer_queue answers;
    answers.push("typed ahead");
    ask_stop(SIGTERM);
    std::string line;
    const bool typed = answers.pop(line) && line == "typed ahead";
    const bool ended = !answers.pop(line);
    ::_exit(typed && ended ? 0 : 3);
  });
  EXPECT_EQ(WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw), 0);
}

}  // namespace
}  // namespace taven
