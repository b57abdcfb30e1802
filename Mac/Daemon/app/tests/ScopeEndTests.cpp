// What the composition undoes at the end of its scope runs once each, the later-made first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mac/Daemon/app/ScopeEnd.h"

namespace {

TEST(ScopeEnd, UndoesEachOnceInTheReverseOrderOfMaking) {
  std::vector<std::string> undone;
  {
    const agent::ScopeEnd first([&] { undone.push_back("first"); });
    const agent::ScopeEnd nothing({});
    const agent::ScopeEnd second([&] { undone.push_back("second"); });
    EXPECT_TRUE(undone.empty());
  }
  EXPECT_EQ(undone, (std::vector<std::string>{"second", "first"}));
}

}  // namespace
