// The trace lines of the wheel, thumbwheel, dial and gesture features for input they drop
// or only note: their tag, level and text.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature2130RatchetWheel.h"
#include "CrossPlatform/vurov/Source/Feature2150Thumbwheel.h"
#include "CrossPlatform/vurov/Source/Feature4600Vantor.h"
#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"

namespace vurov::testing {
namespace {

// The lines logged under `tag` while `input` runs, as "<level> <text>".
std::vector<std::string> linesOf(const std::string& tag, const std::function<void()>& input) {
  // Guards the vector against records logged from another thread while the input runs.
  std::mutex mutex;
  std::vector<std::string> lines;
  // set_sink hands back the sink it replaces, which is kept so that it can be put back afterwards.
  auto previous = runtime_log::set_sink([&](const runtime_log::Record& r) {
    std::lock_guard lock(mutex);
    if (r.tag == tag) lines.push_back(std::to_string(r.level) + " " + r.message);
  });
  input();
  // The sink refers to this function's locals, so it has to be removed before they go out of
  // scope.
  runtime_log::set_sink(previous);
  std::lock_guard lock(mutex);
  return lines;
}

TEST(FeatureBLogTexts, DroppedAndNotedInput) {
  auto ratchet = detachedFeature<Feature2130RatchetWheel>(0x2130);
  auto thumb = detachedFeature<Feature2150Thumbwheel>(0x2150);
  auto dial = detachedFeature<Feature4600Vantor>(0x4600);
  auto gestures = detachedFeature<Feature6501Gestures>(0x6501);
  // The cases below dereference all four pointers, so a failed creation must end the test here.
  ASSERT_TRUE(ratchet && thumb && dial && gestures);
  struct Case {
    const char* tag;
    std::function<void()> input;
    std::vector<std::string> lines;
  };
  // An empty list means the input must log nothing under that tag, as for thumbwheel function 1.
  // In the bad length case the text reports 5, the low digit of 0x35, while only two bytes follow
  // that byte.
  const Case cases[] = {
      {"Feature2150Thumbwheel",
       [&] { thumb->processFeatureReport(0, {0xFF, 0xFF, 0, 1, 2}); },
       {"0 Feature2150Thumbwheel::Event::OnThumbwheelEvent, invalid event packet size 5 bytes"}},
      {"Feature2150Thumbwheel", [&] { thumb->processFeatureReport(1, {1}); }, {}},
      {"Feature2150Thumbwheel", [&] { thumb->processUnexpectedResponse(1, 5, {}); }, {"2 func=1, swid=0x5"}},
      {"Feature2130RatchetWheel",
       [&] { ratchet->processUnexpectedResponse(0, 4, {}); },
       {"2 Feature2130RatchetWheel::onUnexpectedResponse(func=0, swid=0x4)"}},
      {"Feature4600Vantor",
       [&] { dial->processUnexpectedResponse(1, 0xA, {}); },
       {"2 Feature4600Vantor::onUnexpectedResponse(func=1, swid=0xa)"}},
      {"Feature6501Gestures",
       [&] { gestures->processFeatureReport(0, {0x35, 1, 2}); },
       {"1 device sent 6501 packet with bad length 5 (2 bytes left in report)"}},
      {"Feature6501Gestures",
       [&] { gestures->processUnexpectedResponse(2, 6, {0, 1, 1, 1}); },
       {"2 Feature6501Gestures::onUnexpectedResponse(func=2, swid=0x6)", "2 offset exceeds list size (0 < 0 fail)"}},
  };
  // Whole vectors are compared, so an extra line, a changed level or a different order fails too.
  // The last case needs both of its lines, in that order.
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.tag, c.input), c.lines);
}

}  // namespace
}  // namespace vurov::testing
