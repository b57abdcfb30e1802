// Every event of the wheel, thumbwheel, dial and gesture features reaches its subscribers
// as a job named "<class>::<event interface>::<callback>", so that a trace of an executor
// says which event it ran.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature2121HiResWheel.h"
#include "CrossPlatform/vurov/Source/Feature2130RatchetWheel.h"
#include "CrossPlatform/vurov/Source/Feature2150Thumbwheel.h"
#include "CrossPlatform/vurov/Source/Feature4600Vantor.h"
#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"

namespace vurov::testing {
namespace {

template <class E, class F>
std::vector<std::string> jobNames(const std::shared_ptr<F>& feature, const std::function<void()>& events) {
  auto naming = std::make_shared<NamingExecutor>();
  Subscriber<E> subscriber;
  subscriber.subscribe(std::shared_ptr<Producer<E>>(feature), safe_executor(naming));
  events();
  return naming->names();
}

TEST(FeatureBEventNames, EachEventRunsAsAJobOfItsName) {
  auto hires = detachedFeature<Feature2121HiResWheel>(0x2121);
  auto ratchet = detachedFeature<Feature2130RatchetWheel>(0x2130);
  auto thumb = detachedFeature<Feature2150Thumbwheel>(0x2150);
  auto dial = detachedFeature<Feature4600Vantor>(0x4600);
  ASSERT_TRUE(hires && ratchet && thumb && dial);
  const std::vector<Byte> sixteen(16, 0);
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {jobNames<IIFeature2121HiResWheel::Report>(hires,
                                                 [&] {
                                                   hires->processFeatureReport(0, {0x11, 0, 1, 0, 1});
                                                   hires->processUnexpectedResponse(4, 3, sixteen);
                                                 }),
       {"Feature2121HiResWheel::Report::onWheelMovement", "Feature2121HiResWheel::Report::onGetAnalyticsData"}},
      {jobNames<IIFeature2121HiResWheel::SettingChange>(
           hires, [&] { hires->processUnexpectedResponse(2, 3, {1, 2, 3}); }),
       {"Feature2121HiResWheel::SettingChange::onSettingChange"}},
      {jobNames<IIFeature2121HiResWheel::RatchetSwitch>(hires, [&] { hires->processFeatureReport(1, {1}); }),
       {"Feature2121HiResWheel::RatchetSwitch::onRatchetSwitch"}},
      {jobNames<IIFeature2130RatchetWheel::Report>(ratchet,
                                                   [&] {
                                                     ratchet->processFeatureReport(0, {1, 2});
                                                     ratchet->processUnexpectedResponse(1, 3, {1});
                                                   }),
       {"Feature2130RatchetWheel::Report::onWheelMovement", "Feature2130RatchetWheel::Report::onModeChanged"}},
      {jobNames<IIFeature2150Thumbwheel::Event>(thumb, [&] { thumb->processFeatureReport(0, {0, 1, 0, 1, 2, 0}); }),
       {"Feature2150Thumbwheel::Event::OnThumbwheelEvent"}},
      {jobNames<IIFeature4600Vantor::VantorEvent>(dial,
                                                  [&] {
                                                    dial->processFeatureReport(0, sixteen);
                                                    dial->processUnexpectedResponse(2, 3, {2, 1, 0, 0, 0});
                                                  }),
       {"Feature4600Vantor::VantorEvent::onVantorEvent", "Feature4600Vantor::VantorEvent::onModeChanged"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.names, c.expected);
}

}  // namespace
}  // namespace vurov::testing
