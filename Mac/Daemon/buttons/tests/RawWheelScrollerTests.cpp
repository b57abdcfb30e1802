// Horizontal scrolling with a held control and the wheel, down to the injector's events.

#include <gtest/gtest.h>

#include <memory>

#include "Mac/Daemon/buttons/QB1B04ControlConfiguration.h"
#include "Mac/Daemon/buttons/RawWheelScroller.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

const double kDefaultSpeed = QB1B04ControlConfiguration::scrollingSpeedFactor(nullptr);

TEST(RawWheelScroller, OneNotchIsOneLineAtTheDefaultSpeed) {
  struct Row {
    bool natural;
    double speed;
    unsigned multiplier;
    int dy;
    double pixels;
  } rows[] = {
      {false, kDefaultSpeed, 1, 1, -10.0},
      {true, kDefaultSpeed, 1, 1, 10.0},
      {false, kDefaultSpeed, 15, 15, -10.0},
      {false, kDefaultSpeed, 15, -30, 20.0},
      {false, kDefaultSpeed * 2, 1, 1, -20.0},
      {false, kDefaultSpeed, 0, 1, -10.0},  // no multiplier: as 1
      {false, kDefaultSpeed, 1, 0, 0.0},
  };
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(RawWheelScroller::stepPixels(row.natural, row.speed, row.multiplier, row.dy), row.pixels)
        << row.natural << " " << row.multiplier << " " << row.dy;
  }
}

TEST(RawWheelScroller, ScrollsSidewaysOnTheVirtualPointer) {
  runloop::ManualRunLoop loop;
  auto ownedSink = std::make_unique<input::RecordingSink>();
  input::RecordingSink* sink = ownedSink.get();
  input::OutputQueue queue(loop, std::move(ownedSink));
  const input::PlainInjectorFactory injectors(queue);
  RawWheelScroller scroller(injectors);
  scroller.scroll(false, kDefaultSpeed, 1, 1);
  scroller.scroll(true, kDefaultSpeed, 1, 1);
  loop.runUntilIdle();
  const auto lines = sink->describe();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ptr REL_HWHEEL -1"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ptr REL_HWHEEL_HI_RES -120"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ptr REL_HWHEEL 1"), lines.end());
  for (const auto& line : lines) EXPECT_EQ(line.find("REL_WHEEL"), std::string::npos) << line;
}

}  // namespace
