// The injectors of a factory: made by its maker, over the one state the factory holds; the
// injectors of another factory keep theirs apart.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/input/InjectorSharedState.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace input {
namespace {

// Gives each test a queue over a recording sink. The loop is declared before the queue and so
// outlives it.
class InjectorFactory : public ::testing::Test {
 protected:
  InjectorFactory() {
    auto owned = std::make_unique<RecordingSink>();
    sink = owned.get();
    queue = std::make_unique<OutputQueue>(loop, std::move(owned));
  }
  // Begins a phased scroll through `injector`.
  static void beginPhasedScroll(QBInjector& injector) {
    // The fifth argument is the scroll phase: 1 begins a phased scroll here, and the first test
    // ends it with 4.
    injector.InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(0, 5, 0, 0, 1, 0, 1,
                                                                                             true, false);
  }

  runloop::ManualRunLoop loop;
  RecordingSink* sink = nullptr;
  std::unique_ptr<OutputQueue> queue;
};

TEST_F(InjectorFactory, ItsMakerMakesEachInjectorOverTheFactorysStateAndQueue) {
  // What the maker was given in one call. The pointers are kept to compare identities, not to use
  // the objects.
  struct Call {
    double unit, width, height;
    QBGestureLogger* logger;
    InjectorSharedState* shared;
    OutputQueue* queue;
  };
  std::vector<Call> calls;
  auto shared = std::make_shared<InjectorSharedState>([this] { return loop.now(); });
  const QBInjectorFactory factory(*queue, shared,
                                  [&calls](double unit, double width, double height, QBGestureLogger* logger,
                                           std::shared_ptr<InjectorSharedState> state, OutputQueue& output) {
                                    // The state's address has to be read before the next statement
                                    // moves the pointer away.
                                    calls.push_back({unit, width, height, logger, state.get(), &output});
                                    return std::make_unique<QBInjector>(unit, width, height, logger,
                                                                        std::move(state), output);
                                  });
  // Unit, width and height are 1, 4 and 3, so arguments passed in the wrong order would show.
  const auto first = factory.newInjectorWithUnitWidthHeightLogger(1, 4, 3, nullptr);
  const auto second = factory.newInjectorWithUnitWidthHeightLogger(0, 3, 3, nullptr);
  // Stops the test here if a call is missing, because the lines below index both entries.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].unit, 1);
  EXPECT_EQ(calls[0].width, 4);
  EXPECT_EQ(calls[0].height, 3);
  EXPECT_EQ(calls[1].unit, 0);
  for (const Call& call : calls) {
    EXPECT_EQ(call.shared, shared.get());
    EXPECT_EQ(call.queue, queue.get());
  }
  // A phased scroll begun through one is the other's too.
  beginPhasedScroll(*first);
  EXPECT_TRUE(shared->phasedScrollActive);
  // The second injector ends the scroll that the first one began, which works only if both use the
  // same state object.
  second->InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(0, 0, 0, 0, 4, 0, 2, true,
                                                                                          false);
  EXPECT_FALSE(shared->phasedScrollActive);
}

// Pointer motion, scrolls and the dictionary look-up of an injector made here reach the
// factory's queue.
TEST_F(InjectorFactory, ItsInjectorsPostToTheQueueItIsHanded) {
  const PlainInjectorFactory factory(*queue);
  EXPECT_EQ(&factory.queue(), queue.get());
  const auto injector = factory.newInjectorWithUnitWidthHeightLogger(0, 3, 3, nullptr);
  // The one call carries both a motion and event type 3, and is expected to give the two axis
  // moves followed by a press of the right button.
  injector->InjectMouseRelativeEventXYEventType(2, -1, 3);
  // Here 0.1 inches of scroll without a phase is expected to give one wheel step and its 120
  // high-resolution units.
  injector->InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(0, 10, 0, 0.1, 0, 0, 1,
                                                                                            false, false);
  EXPECT_TRUE(injector->InjectDictionaryLookup());
  loop.runUntilIdle();
  std::vector<std::string> posted;
  // Lines that contain SYN or MSC are left out, so the comparison covers just the motion, buttons,
  // wheel and keys in the order they were posted.
  for (const std::string& line : sink->describe())
    if (line.find("SYN") == std::string::npos && line.find("MSC") == std::string::npos) posted.push_back(line);
  EXPECT_EQ(posted, (std::vector<std::string>{"ptr REL_X 2", "ptr REL_Y -1", "ptr BTN_RIGHT 1", "ptr REL_WHEEL 1",
                                              "ptr REL_WHEEL_HI_RES 120", "kbd KEY_LEFTCTRL 1", "kbd KEY_LEFTMETA 1",
                                              "kbd KEY_D 1", "kbd KEY_D 0", "kbd KEY_LEFTCTRL 0",
                                              "kbd KEY_LEFTMETA 0"}));
}

TEST_F(InjectorFactory, TwoFactoriesKeepTheirStatesApart) {
  // Both factories post to the same queue, so sharing a queue must not make them share a state.
  const PlainInjectorFactory one(*queue), other(*queue);
  ASSERT_NE(one.sharedState(), other.sharedState());
  // The injector is a temporary that is gone after this statement. The flag is still set on the
  // next line because it lives in the factory's state.
  beginPhasedScroll(*one.newInjectorWithUnitWidthHeightLogger(0, 3, 3, nullptr));
  EXPECT_TRUE(one.sharedState()->phasedScrollActive);
  EXPECT_FALSE(other.sharedState()->phasedScrollActive);
}

TEST_F(InjectorFactory, IsNeverMadeWithoutItsStateOrItsMaker) {
  auto shared = std::make_shared<InjectorSharedState>([this] { return loop.now(); });
  // A null state and an empty maker are both refused in the constructor, so the error comes when
  // the factory is built and not at its first injector.
  EXPECT_THROW(QBInjectorFactory(*queue, nullptr), std::invalid_argument);
  EXPECT_THROW(QBInjectorFactory(*queue, shared, QBInjectorFactory::Maker()), std::invalid_argument);
}

}  // namespace
}  // namespace input
