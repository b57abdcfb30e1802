// The agent's wheel services post each output through an injector of the factory they are
// handed, over that factory's scroll state.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Mac/Daemon/features/wheel/DesktopWheelServices.h"
#include "Platform/input/InjectorSharedState.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

TEST(DesktopWheelServices, EachOutputPostsThroughAnInjectorOfTheHandedFactory) {
  runloop::ManualRunLoop loop;
  auto owned = std::make_unique<input::RecordingSink>();
  input::RecordingSink* sink = owned.get();
  input::OutputQueue queue(loop, std::move(owned));
  auto shared = std::make_shared<input::InjectorSharedState>([&loop] { return loop.now(); });
  int made = 0;
  const input::QBInjectorFactory injectors(
      queue, shared,
      [&made](double unit, double width, double height, input::QBGestureLogger* logger,
              std::shared_ptr<input::InjectorSharedState> state, input::OutputQueue& output) {
        ++made;
        return std::make_unique<input::QBInjector>(unit, width, height, logger, std::move(state), output);
      });
  const SystemWheelClock clock;
  DesktopWheelServices services(injectors, clock);
  const WheelScrollSink first = services.newScrollOutput();
  const WheelScrollSink second = services.newScrollOutput();
  EXPECT_EQ(made, 2);
  WheelScrollPost post;
  post.y = 10;
  post.yInches = 0.1;
  post.timestamp = 1;
  first(post);
  loop.runUntilIdle();
  const auto lines = sink->describe();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ptr REL_WHEEL_HI_RES 120"), lines.end())
      << ::testing::PrintToString(lines);
  // The wheel's evidence went to the factory's state, where the other injectors of the
  // factory arbitrate with it.
  EXPECT_GT(shared->hysteresisSwitchPhasedUnphased.second(), 0);
}

}  // namespace
