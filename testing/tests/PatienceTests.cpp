/*
 * Checks the helpers that decide how long a test waits and what it reports when the wait fails.
 * Tables of inputs pin the parsing of the slowdown and the cutting of a log's tail, while the
 * other tests set the environment variable, count a poll's questions or read what it prints.
 */
#include "testing/Patience.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both bounds are accepted: 1 and 100 count as given, while 0.5 and 101 fall back to 1. The whole
// text must be a number, so "4x" gives 1 rather than 4.
TEST(Patience, GrowsOnlyByAFactorFromOneToAHundred) {
  struct Case {
    const char* text;
    double factor;
  } cases[] = {
      {nullptr, 1.0}, {"", 1.0},    {"3", 3.0},     {"2.5", 2.5}, {"1", 1.0},    {"100", 100.0},
      {"0.5", 1.0},   {"-4", 1.0},  {"101", 1.0},   {"abc", 1.0}, {"4x", 1.0},   {"nan", 1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(corv::testing::slowdownOf(c.text), c.factor) << (c.text ? c.text : "(unset)");
}

TEST(Patience, TheCeilingIsMinutesTimesTheRunsSlowdown) {
  ::setenv("CORV_TEST_SLOWDOWN", "3", 1);
  EXPECT_EQ(corv::testing::patience(), 3 * corv::testing::kPatienceOnAPlainBuild);
  ::unsetenv("CORV_TEST_SLOWDOWN");
  // The variable is read anew on each call, or the earlier 3 would still count here.
  EXPECT_EQ(corv::testing::patience(), corv::testing::kPatienceOnAPlainBuild);
}

// A final line feed ends the last line and opens no empty one: two lines of "a\nb\nc\n" are
// "b\nc\n".
TEST(Patience, AFailureShowsTheLogsLastLines) {
  struct Case {
    std::string text;
    int lines;
    std::string tail;
  } cases[] = {
      {"", 3, ""},
      {"one", 3, "one"},
      {"a\nb\nc\n", 2, "b\nc\n"},
      {"a\nb\nc", 2, "b\nc"},
      {"a\nb\nc\n", 5, "a\nb\nc\n"},
      {"a\nb\nc\n", 3, "a\nb\nc\n"},
      {"\n\nx\n", 1, "x\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(corv::testing::tailOf(c.text, c.lines), c.tail) << c.text;
}

TEST(Patience, APollAsksAgainUntilItsConditionHolds) {
  int asked = 0;
  EXPECT_TRUE(corv::testing::pollUntil([&] { return ++asked == 3; }, "the third question", nullptr,
                                       std::chrono::milliseconds(1)));
  // Exactly three, so polling stops at the first true answer.
  EXPECT_EQ(asked, 3);
}

TEST(Patience, APollThatGivesUpSaysWhatItWaitedForAndWhatItSaw) {
  ::testing::internal::CaptureStderr();
  // A ceiling of zero makes the poll give up without a real wait.
  const bool held = corv::testing::pollUntil([] { return false; }, "a flag nobody sets",
                                             [] { return std::string("the flag still down"); },
                                             std::chrono::milliseconds(1), std::chrono::milliseconds(0));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(held);
  EXPECT_NE(said.find("waiting for a flag nobody sets"), std::string::npos) << said;
  EXPECT_NE(said.find("the flag still down"), std::string::npos) << said;
}

}  // namespace
