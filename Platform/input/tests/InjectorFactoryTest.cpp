// The injectors of a factory: made by its maker, over the one state the factory holds; the
// injectors of another factory keep theirs apart.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "Platform/input/InjectorSharedState.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace input {
namespace {

class InjectorFactory : public ::testing::Test {
 protected:
  InjectorFactory() {
    queue = std::make_unique<OutputQueue>(loop, std::make_unique<RecordingSink>());
    scope = std::make_unique<OutputQueue::SharedScope>(*queue);
  }
  // Begins a phased scroll through `injector`.
  static void beginPhasedScroll(QBInjector& injector) {
    injector.InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(0, 5, 0, 0, 1, 0, 1,
                                                                                             true, false);
  }

  runloop::ManualRunLoop loop;
  std::unique_ptr<OutputQueue> queue;
  std::unique_ptr<OutputQueue::SharedScope> scope;
};

TEST_F(InjectorFactory, ItsMakerMakesEachInjectorOverTheFactorysState) {
  struct Call {
    double unit, width, height;
    QBGestureLogger* logger;
    InjectorSharedState* shared;
  };
  std::vector<Call> calls;
  auto shared = std::make_shared<InjectorSharedState>([this] { return loop.now(); });
  const QBInjectorFactory factory(shared, [&calls](double unit, double width, double height, QBGestureLogger* logger,
                                                   std::shared_ptr<InjectorSharedState> state) {
    calls.push_back({unit, width, height, logger, state.get()});
    return std::make_unique<QBInjector>(unit, width, height, logger, std::move(state));
  });
  const auto first = factory.newInjectorWithUnitWidthHeightLogger(1, 4, 3, nullptr);
  const auto second = factory.newInjectorWithUnitWidthHeightLogger(0, 3, 3, nullptr);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].unit, 1);
  EXPECT_EQ(calls[0].width, 4);
  EXPECT_EQ(calls[0].height, 3);
  EXPECT_EQ(calls[1].unit, 0);
  for (const Call& call : calls) EXPECT_EQ(call.shared, shared.get());
  // A phased scroll begun through one is the other's too.
  beginPhasedScroll(*first);
  EXPECT_TRUE(shared->phasedScrollActive);
  second->InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(0, 0, 0, 0, 4, 0, 2, true,
                                                                                          false);
  EXPECT_FALSE(shared->phasedScrollActive);
}

TEST_F(InjectorFactory, TwoFactoriesKeepTheirStatesApart) {
  const PlainInjectorFactory one, other;
  ASSERT_NE(one.sharedState(), other.sharedState());
  beginPhasedScroll(*one.newInjectorWithUnitWidthHeightLogger(0, 3, 3, nullptr));
  EXPECT_TRUE(one.sharedState()->phasedScrollActive);
  EXPECT_FALSE(other.sharedState()->phasedScrollActive);
}

TEST_F(InjectorFactory, IsNeverMadeWithoutItsStateOrItsMaker) {
  auto shared = std::make_shared<InjectorSharedState>([this] { return loop.now(); });
  EXPECT_THROW(QBInjectorFactory(nullptr), std::invalid_argument);
  EXPECT_THROW(QBInjectorFactory(shared, QBInjectorFactory::Maker()), std::invalid_argument);
}

}  // namespace
}  // namespace input
