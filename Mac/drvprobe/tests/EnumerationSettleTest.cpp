/*
 * Checks EnumerationSettle against a table of event sequences on a made-up clock, with a fresh
 * object, a 250 ms quiet spell and a 1000 ms limit for each case.
 */
#include <gtest/gtest.h>

#include "Mac/drvprobe/EnumerationSettle.h"

namespace drvprobe {
namespace {

using namespace std::chrono_literals;
using Clock = EnumerationSettle::Clock;

TEST(EnumerationSettle, SettlesAQuietSpellAfterTheFirstListOrAtTheLimit) {
  const Clock::time_point t0{};
  struct Case {
    const char* what;
    std::vector<std::pair<char, int>> events;  // 'l' listed, 'a' arrival, at ms
    int check;                                 // ms
    bool settled;
  };
  const Case cases[] = {
      {"nothing listed yet", {}, 900, false},
      {"the limit passed without a list", {}, 1000, true},
      {"listed, quiet long enough", {{'l', 100}}, 350, true},
      {"listed, not quiet long enough", {{'l', 100}}, 349, false},
      {"an arrival after the list restarts the spell", {{'l', 100}, {'a', 300}}, 500, false},
      {"quiet after the last arrival", {{'l', 100}, {'a', 300}}, 550, true},
      {"arrivals go on: the limit ends it", {{'l', 100}, {'a', 800}, {'a', 990}}, 1000, true},
      {"an arrival before the list", {{'a', 200}, {'l', 100}}, 449, false},
  };
  for (const Case& c : cases) {
    EnumerationSettle settle(t0, 250ms, 1000ms);
    // Events go in as the table orders them, not by time. In the last case the arrival at 200 is
    // followed by a list stamped 100, and the spell still runs from 200: 200 + 250 = 450, so 449
    // is too early.
    for (auto [kind, at] : c.events) {
      if (kind == 'l') settle.listed(t0 + std::chrono::milliseconds(at));
      else settle.arrival(t0 + std::chrono::milliseconds(at));
    }
    EXPECT_EQ(settle.settled(t0 + std::chrono::milliseconds(c.check)), c.settled) << c.what;
    // Whoever sleeps until the next check must not sleep past the limit.
    EXPECT_LE(settle.next_check(), t0 + 1000ms) << c.what;
  }
}

}  // namespace
}  // namespace drvprobe
