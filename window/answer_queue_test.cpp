#include "window/answer_queue.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/line_reader.hpp"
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

}  // namespace
}  // namespace taven
