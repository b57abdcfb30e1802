#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Platform/input/Log.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace input {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

class RefusingSink final : public EventSink {
 public:
  bool available() const override { return false; }
  std::string unavailableReason() const override { return "no device here"; }
  void writeFrame(VirtualDevice, std::span<const InputEvent>) override { ++writes; }
  int writes = 0;
};

// Hands frames on to a recorder that outlives the queue (which owns its sink).
struct Forward final : EventSink {
  explicit Forward(std::shared_ptr<RecordingSink> to) : to(std::move(to)) {}
  bool available() const override { return true; }
  void writeFrame(VirtualDevice d, std::span<const InputEvent> e) override { to->writeFrame(d, e); }
  std::shared_ptr<RecordingSink> to;
};

struct QueueRig {
  QueueRig() {
    auto owned = std::make_unique<RecordingSink>();
    sink = owned.get();
    queue = std::make_unique<OutputQueue>(loop, std::move(owned));
  }
  runloop::ManualRunLoop loop;
  RecordingSink* sink;
  std::unique_ptr<OutputQueue> queue;
};

TEST(OutputQueue, KeyWithChordHoldsTheModifiersAroundIt) {
  QueueRig rig;
  const ModifierSet control = 0b0001;
  rig.queue->key(VirtualDevice::Keyboard, KEY_C, KeyAction::Down, control);
  rig.queue->key(VirtualDevice::Keyboard, KEY_C, KeyAction::Up);
  EXPECT_EQ(rig.sink->size(), 0u) << "nothing leaves before the queue's loop runs";
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.sink->describe(),
            (Lines{"kbd KEY_LEFTCTRL 1", "kbd KEY_C 1", "kbd KEY_C 0", "kbd KEY_LEFTCTRL 0"}));
  const auto events = rig.sink->events();
  ASSERT_EQ(events.size(), 4u);
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].seq, i + 1);
    EXPECT_EQ(events[i].frame, i + 1) << "each change is a frame of its own";
  }
}

TEST(OutputQueue, SendsOnlyChangesOfKeyState) {
  QueueRig rig;
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Up);      // not down: nothing
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Repeat);  // not down: nothing
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Down);
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Down);  // already down
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Repeat);
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Up);
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Up);
  rig.queue->key(VirtualDevice::Keyboard, 0, KeyAction::Down);        // no key
  rig.queue->key(VirtualDevice::Keyboard, KEY_CNT, KeyAction::Down);  // out of range
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.sink->describe(), (Lines{"kbd KEY_A 1", "kbd KEY_A 2", "kbd KEY_A 0"}));
}

// Two holders of one key (two devices' controls): the key goes down with the first press
// and up with the last release only, whatever kind of key it is.
struct SharedKey {
  const char* name;
  VirtualDevice device;
  uint16_t code;
  ModifierSet chord;
  Lines down, up;
};

class OutputQueueSharedKey : public ::testing::TestWithParam<SharedKey> {};

TEST_P(OutputQueueSharedKey, StaysDownUntilItsLastHolderLetsGo) {
  const SharedKey& key = GetParam();
  QueueRig rig;
  rig.queue->key(key.device, key.code, KeyAction::Down, key.chord);
  rig.queue->key(key.device, key.code, KeyAction::Down, key.chord);
  rig.queue->key(key.device, key.code, KeyAction::Up);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.sink->describe(), key.down) << "the first release let go of a key still held";
  rig.queue->key(key.device, key.code, KeyAction::Up);
  rig.queue->key(key.device, key.code, KeyAction::Up);  // one release too many changes nothing
  rig.loop.runUntilIdle();
  Lines all = key.down;
  all.insert(all.end(), key.up.begin(), key.up.end());
  EXPECT_EQ(rig.sink->describe(), all);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OutputQueueSharedKey,
    ::testing::Values(SharedKey{"Key", VirtualDevice::Keyboard, KEY_A, 0, {"kbd KEY_A 1"}, {"kbd KEY_A 0"}},
                      SharedKey{"KeyOfAChord",
                                VirtualDevice::Keyboard,
                                KEY_X,
                                0b0010,
                                {"kbd KEY_LEFTSHIFT 1", "kbd KEY_X 1"},
                                {"kbd KEY_X 0", "kbd KEY_LEFTSHIFT 0"}},
                      SharedKey{"ModifierKey",
                                VirtualDevice::Keyboard,
                                KEY_LEFTCTRL,
                                0,
                                {"kbd KEY_LEFTCTRL 1"},
                                {"kbd KEY_LEFTCTRL 0"}},
                      SharedKey{"Button", VirtualDevice::Pointer, BTN_LEFT, 0, {"ptr BTN_LEFT 1"}, {"ptr BTN_LEFT 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What releaseAll lets go of is not held any more: a later release of it changes nothing,
// and a later press presses it again.
TEST(OutputQueue, ReleaseAllForgetsTheHoldersOfKeys) {
  QueueRig rig;
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Down);
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Down);
  rig.queue->releaseAll();
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Up);
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Down);
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Up);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.sink->describe(), (Lines{"kbd KEY_A 1", "kbd KEY_A 0", "kbd KEY_A 1", "kbd KEY_A 0"}));
}

TEST(OutputQueue, ModifierHoldersAreCounted) {
  QueueRig rig;
  const ModifierSet shift = 0b0010, shiftControl = 0b0011;
  rig.queue->holdModifiers(shift, true);
  rig.queue->holdModifiers(shiftControl, true);
  rig.queue->key(VirtualDevice::Keyboard, KEY_X, KeyAction::Down, shift);  // already held
  rig.queue->key(VirtualDevice::Keyboard, KEY_X, KeyAction::Up);
  rig.queue->holdModifiers(shiftControl, false);  // Shift still held by the first holder
  rig.queue->holdModifiers(shift, false);
  rig.queue->holdModifiers(shift, false);  // one release too many changes nothing
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.sink->describe(),
            (Lines{"kbd KEY_LEFTSHIFT 1", "kbd KEY_LEFTCTRL 1", "kbd KEY_X 1", "kbd KEY_X 0",
                   "kbd KEY_LEFTCTRL 0", "kbd KEY_LEFTSHIFT 0"}));
}

TEST(OutputQueue, ModifierKeyPressedAsAKeyStaysWhileAChordNeedsIt) {
  QueueRig rig;
  const ModifierSet control = 0b0001;
  rig.queue->key(VirtualDevice::Keyboard, KEY_LEFTCTRL, KeyAction::Down);
  rig.queue->key(VirtualDevice::Keyboard, KEY_LEFT, KeyAction::Down, control);
  rig.queue->key(VirtualDevice::Keyboard, KEY_LEFTCTRL, KeyAction::Up);  // the chord keeps it
  rig.queue->key(VirtualDevice::Keyboard, KEY_LEFT, KeyAction::Up);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.sink->describe(),
            (Lines{"kbd KEY_LEFTCTRL 1", "kbd KEY_LEFT 1", "kbd KEY_LEFT 0", "kbd KEY_LEFTCTRL 0"}));
}

TEST(OutputQueue, PointerButtonsMotionAndScroll) {
  QueueRig rig;
  const ModifierSet command = 0b1000;
  rig.queue->key(VirtualDevice::Pointer, BTN_LEFT, KeyAction::Down, command);
  rig.queue->motion(3, -4);
  rig.queue->motion(0, 0);  // an empty frame is not sent
  rig.queue->key(VirtualDevice::Pointer, BTN_LEFT, KeyAction::Up);
  rig.queue->scroll(1, -2, 120, -240);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.sink->describe(),
            (Lines{"kbd KEY_LEFTMETA 1", "ptr BTN_LEFT 1", "ptr REL_X 3", "ptr REL_Y -4", "ptr BTN_LEFT 0",
                   "kbd KEY_LEFTMETA 0", "ptr REL_WHEEL 1", "ptr REL_WHEEL_HI_RES 120", "ptr REL_HWHEEL -2",
                   "ptr REL_HWHEEL_HI_RES -240"}));
  const auto events = rig.sink->events();
  EXPECT_EQ(events[2].frame, events[3].frame) << "one motion is one frame";
  EXPECT_EQ(events[6].frame, events[9].frame) << "one scroll is one frame";
}

TEST(OutputQueue, WaitHoldsBackWhatFollowsOnTheQueuesClock) {
  QueueRig rig;
  const ModifierSet command = 0b1000;
  rig.queue->key(VirtualDevice::Keyboard, KEY_TAB, KeyAction::Down, command);
  rig.queue->wait(100ms);
  rig.queue->key(VirtualDevice::Keyboard, KEY_TAB, KeyAction::Up);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.sink->describe(), (Lines{"kbd KEY_LEFTMETA 1", "kbd KEY_TAB 1"}));
  rig.loop.advance(99ms);
  EXPECT_EQ(rig.sink->size(), 2u);
  // Commands queued during the wait stay behind it, in order.
  rig.queue->key(VirtualDevice::Keyboard, KEY_A, KeyAction::Down);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.sink->size(), 2u);
  rig.loop.advance(1ms);
  EXPECT_EQ(rig.sink->describe(), (Lines{"kbd KEY_LEFTMETA 1", "kbd KEY_TAB 1", "kbd KEY_TAB 0",
                                         "kbd KEY_LEFTMETA 0", "kbd KEY_A 1"}));
}

TEST(OutputQueue, ReleaseAllLetsGoOfKeysButtonsThenModifiers) {
  QueueRig rig;
  rig.queue->holdModifiers(0b0010, true);
  rig.queue->key(VirtualDevice::Keyboard, KEY_B, KeyAction::Down, 0b0001);
  rig.queue->key(VirtualDevice::Pointer, BTN_RIGHT, KeyAction::Down);
  rig.queue->releaseAll();
  rig.queue->holdModifiers(0b0010, false);  // the holder is gone already: nothing
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.sink->describe(),
            (Lines{"kbd KEY_LEFTSHIFT 1", "kbd KEY_LEFTCTRL 1", "kbd KEY_B 1", "ptr BTN_RIGHT 1", "kbd KEY_B 0",
                   "ptr BTN_RIGHT 0", "kbd KEY_LEFTCTRL 0", "kbd KEY_LEFTSHIFT 0"}));
}

TEST(OutputQueue, StoppingRunsWhatIsQueuedWithoutWaitsThenReleasesEverything) {
  runloop::ManualRunLoop loop;
  auto recorder = std::make_shared<RecordingSink>();
  {
    OutputQueue queue(loop, std::make_unique<Forward>(recorder));
    queue.key(VirtualDevice::Keyboard, KEY_A, KeyAction::Down, 0b0100);
    queue.wait(10s);
    queue.key(VirtualDevice::Pointer, BTN_MIDDLE, KeyAction::Down);
    loop.runUntilIdle();
  }
  EXPECT_EQ(recorder->describe(), (Lines{"kbd KEY_LEFTALT 1", "kbd KEY_A 1", "ptr BTN_MIDDLE 1", "kbd KEY_A 0",
                                         "ptr BTN_MIDDLE 0", "kbd KEY_LEFTALT 0"}));
  loop.advance(20s);  // the stopped queue's timer and blocks add nothing
  EXPECT_EQ(recorder->size(), 6u);
}

TEST(OutputQueue, UnavailableSinkRefusesEverything) {
  runloop::ManualRunLoop loop;
  std::vector<std::string> logged;
  setLogSink([&](LogLevel level, std::string_view, std::string_view message) {
    if (level <= LogLevel::Warning) logged.emplace_back(message);
  });
  auto owned = std::make_unique<RefusingSink>();
  RefusingSink* sink = owned.get();
  OutputQueue queue(loop, std::move(owned));
  EXPECT_FALSE(queue.available());
  EXPECT_FALSE(queue.key(VirtualDevice::Keyboard, KEY_A, KeyAction::Down));
  EXPECT_FALSE(queue.holdModifiers(1, true));
  EXPECT_FALSE(queue.motion(1, 1));
  EXPECT_FALSE(queue.wait(1ms));
  EXPECT_FALSE(queue.releaseAll());
  loop.runUntilIdle();
  EXPECT_EQ(sink->writes, 0);
  setLogSink(nullptr);
  EXPECT_EQ(logged, (std::vector<std::string>{"event injection is unavailable: no device here"}));
}

TEST(OutputQueue, OnItsOwnThreadKeepsTheOrderOfTheCalls) {
  auto recorder = std::make_shared<RecordingSink>();
  auto queue = OutputQueue::onOwnThread(std::make_unique<Forward>(recorder));
  constexpr int kPresses = 500;
  for (int i = 0; i < kPresses; ++i) {
    queue->key(VirtualDevice::Keyboard, KEY_A + (i % 2), KeyAction::Down);
    queue->key(VirtualDevice::Keyboard, KEY_A + (i % 2), KeyAction::Up);
  }
  ASSERT_TRUE(recorder->waitForCount(2 * kPresses));
  const auto events = recorder->events();
  for (int i = 0; i < kPresses; ++i) {
    EXPECT_EQ(events[2 * i].event, (InputEvent{EV_KEY, uint16_t(KEY_A + (i % 2)), 1}));
    EXPECT_EQ(events[2 * i + 1].event, (InputEvent{EV_KEY, uint16_t(KEY_A + (i % 2)), 0}));
  }
}

}  // namespace
}  // namespace input
