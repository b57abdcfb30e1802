// A slot's connection passes: which notifications start a pass, what work a pass takes
// in, and that one ending with work recorded meanwhile asks for the next.

#include "CrossPlatform/vurov/Source/TavrinConnectionPasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vurov {
namespace {

using Passes = TavrinConnectionPasses;

Passes::Arrival arrival(int32_t pid, bool connected, bool duringEnumeration = false, bool answersAsk = false) {
  return {pid, DeviceType::Mouse, ProtocolType::Vantrel2, connected, duringEnumeration, answersAsk};
}

// What a pass was given, as a text: "remove", "arrive <pid> up|down [enumeration]".
std::string describe(const Passes::Work& work) {
  std::string text;
  if (work.removal) text = "remove";
  if (work.arrival) {
    if (!text.empty()) text += ", ";
    text += "arrive " + std::to_string(work.arrival->pid) + (work.arrival->connected ? " up" : " down");
    if (work.arrival->duringEnumeration) text += " enumeration";
    if (work.arrival->answersAsk) text += " answer";
  }
  return text;
}

// Steps: 'a'/'d' arrival of the device with its link up/down ('e' up, during the
// enumeration; 'o' another product, up; 'A'/'D' up/down in answer to a request for the
// links), 'E' that request ended, 'r' removal, 'b' a pass begins, 'x' it ends.
// Expected: for each step whether a pass is to start ("s") or not ("-"), and what each
// begun pass took in.
struct Case {
  const char* steps;
  const char* starts;
  std::vector<std::string> passes;
};

TEST(TavrinConnectionPasses, NotificationsStartOnePassPerSlotAndCoalesceInOrder) {
  const Case cases[] = {
      {"abx", "s-", {"arrive 1 up"}},
      {"adadabx", "s-----", {"arrive 1 up"}},  // a flood: one pass, the last state
      {"adadadbx", "s------", {"arrive 1 down"}},
      {"arbx", "s--", {"remove"}},               // a removal drops the arrival before it
      {"rabx", "s--", {"remove, arrive 1 up"}},  // an arrival after it stays
      {"araobx", "s----", {"remove, arrive 2 up"}},
      {"eabx", "s--", {"arrive 1 up enumeration"}},          // once in the window, no plug event
      {"abdaxbx", "s--s-", {"arrive 1 up", "arrive 1 up"}},  // while it runs: run again after
      {"abxdbx", "s-s-", {"arrive 1 up", "arrive 1 down"}},
      // Answers wait for their request's end and come out as what they amount to.
      {"DAEbx", "--s-", {"arrive 1 up answer"}},
      {"DAE", "--s", {}},
      {"E", "-", {}},                      // no answer: nothing to start
      {"DaEbx", "-s--", {"arrive 1 up"}},  // a device's own notice among them
      {"AdEbx", "-s--", {"arrive 1 down"}},
      {"aDbxE", "s---", {"arrive 1 down"}},  // a pass queued takes the answer in
      {"abDxbxE", "s-s--", {"arrive 1 up", "arrive 1 down answer"}},
      {"DrEbx", "-s--", {"remove"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    Passes passes(6);
    std::string starts;
    std::vector<std::string> begun;
    for (const char* step = c.steps; *step; ++step) {
      bool start = false;
      switch (*step) {
        case 'a': start = passes.recordArrival(3, arrival(1, true)); break;
        case 'd': start = passes.recordArrival(3, arrival(1, false)); break;
        case 'e': start = passes.recordArrival(3, arrival(1, true, true)); break;
        case 'o': start = passes.recordArrival(3, arrival(2, true)); break;
        case 'A':
          start = passes.recordArrival(3, arrival(1, true, false, true));
          break;
        case 'D':
          start = passes.recordArrival(3, arrival(1, false, false, true));
          break;
        case 'E':
          start = passes.answersEnded() == std::vector<int32_t>{3};
          break;
        case 'r': start = passes.recordRemoval(3); break;
        case 'b': begun.push_back(describe(passes.begin(3))); break;
        case 'x': start = passes.end(3); break;
      }
      if (*step != 'b') starts += start ? 's' : '-';
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(begun, c.passes);
    EXPECT_EQ(passes.passesRun(), c.passes.size());
  }
}

TEST(TavrinConnectionPasses, SlotsAreApartAndThoseOutsideRecordNothing) {
  Passes passes(2);
  EXPECT_TRUE(passes.recordArrival(0, arrival(1, true)));
  EXPECT_TRUE(passes.recordArrival(1, arrival(2, true)));
  EXPECT_FALSE(passes.recordArrival(2, arrival(3, true)));
  EXPECT_FALSE(passes.recordRemoval(-1));
  EXPECT_EQ(describe(passes.begin(1)), "arrive 2 up");
  EXPECT_EQ(describe(passes.begin(0)), "arrive 1 up");
  EXPECT_EQ(describe(passes.begin(2)), "");
}

}  // namespace
}  // namespace vurov
