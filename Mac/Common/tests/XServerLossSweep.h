#pragma once
// A user of an X connection with its server gone at each of its requests in turn, from the
// opening's first to the closing's last (XServerGoneAtRequest), until a run of its calls
// ends before the server went: each time one line of the log tells the loss and none a
// call that returned into Xlib after it, and the calls answer as without a server unless
// the loss came only after the answer (at the closing). On the live server they answer.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Mac/Common/tests/XServerGoneAtRequest.h"
#include "Platform/log/tests/PlatformLogLines.h"

namespace corv::testing {

// The log's lines at the loss of `display`'s server under `user`.
inline std::vector<std::string> lossLines(const std::string& display, const std::string& user) {
  return {"The X server of " + display + " went away: " + user + " stops using it"};
}

// XCloseDisplay's own requests: the default graphics context's freeing and the sync after it.
inline constexpr int kClosingRequests = 2;

// `user`: the connection's user as the log names it; `calls(display)`: the user's calls on
// `display`, true when they answered as the live server does. `server`: the live server.
// `requestsAfterTheAnswer`: the last requests whose loss the calls cannot see before they
// answer: the closing's, and before them a last request no reply follows (a sent event).
inline void expectEachLossEndsOnlyTheCalls(const std::string& server, const std::string& user,
                                           const std::function<bool(const std::string& display)>& calls,
                                           int requestsAfterTheAnswer = kClosingRequests) {
  SCOPED_TRACE(user);
  constexpr int kMostRequests = 64;
  int end = -1;
  std::vector<int> answeredAtTheLoss;
  for (int at = 0; at < kMostRequests && end < 0; ++at) {
    SCOPED_TRACE("the server gone at request " + std::to_string(at));
    XServerGoneAtRequest gone(server, at);
    ASSERT_FALSE(gone.name().empty()) << "no display number left for the relay";
    platform_log::testing::PlatformLogLines log;
    const bool answered = calls(gone.name());
    if (!gone.gone()) {
      end = at;
      EXPECT_TRUE(answered) << "the calls on the live server";
      EXPECT_TRUE(log.lines().empty());
      continue;
    }
    if (answered) answeredAtTheLoss.push_back(at);
    EXPECT_EQ(log.lines(), lossLines(gone.name(), user));
  }
  ASSERT_GE(end, 0) << "the calls made more than " << kMostRequests << " requests";
  // Only a loss at the last connection's last requests comes after the answer.
  for (int at : answeredAtTheLoss)
    EXPECT_GE(at, end - requestsAfterTheAnswer) << "answered as the live server with the server gone at request " << at;
}

}  // namespace corv::testing
