#include "Platform/input/OutputQueue.h"

#include <deque>
#include <mutex>
#include <variant>

#include "Platform/input/KeyboardLayout.h"
#include "Platform/input/Log.h"
#include "Platform/runloop/SerialQueue.h"

namespace input {
namespace {

struct KeyCommand {
  VirtualDevice device;
  uint16_t code;
  KeyAction action;
  ModifierSet chord;
};
struct HoldCommand {
  ModifierSet modifiers;
  bool press;
};
struct MotionCommand {
  int32_t dx, dy;
};
struct ScrollCommand {
  int32_t wheel, hwheel, wheelHiRes, hwheelHiRes;
};
struct WaitCommand {
  runloop::Duration duration;
};
struct ReleaseAllCommand {};

using Command =
    std::variant<KeyCommand, HoldCommand, MotionCommand, ScrollCommand, WaitCommand, ReleaseAllCommand>;

}  // namespace

struct OutputQueue::Core : std::enable_shared_from_this<Core> {
  Core(runloop::RunLoop& loop, std::unique_ptr<EventSink> sink)
      : loop(loop), sink(std::move(sink)), input(*this->sink) {}

  bool enqueue(Command command);
  void drain();
  void waitEnded();
  void shutdown();
  void apply(const Command& command);

  runloop::RunLoop& loop;
  const std::unique_ptr<EventSink> sink;

  // Lock order: inputMutex, then pendingMutex.
  std::mutex inputMutex;
  VirtualInput input;  // under inputMutex

  std::mutex pendingMutex;
  std::deque<Command> pending;  // all below under pendingMutex
  bool drainScheduled = false;
  bool waiting = false;
  bool stopped = false;
  runloop::SourceRef waitTimer;

  const bool available = sink->available();

  mutable std::mutex layoutMutex;
  std::shared_ptr<KeyboardLayout> layout;
};

bool OutputQueue::Core::enqueue(Command command) {
  if (!available) return false;
  bool schedule = false;
  {
    std::lock_guard lock(pendingMutex);
    if (stopped) return false;
    pending.push_back(std::move(command));
    if (!drainScheduled && !waiting) {
      drainScheduled = true;
      schedule = true;
    }
  }
  if (schedule) loop.perform([self = shared_from_this()] { self->drain(); });
  return true;
}

void OutputQueue::Core::drain() {
  std::lock_guard inputLock(inputMutex);
  for (;;) {
    Command command;
    {
      std::lock_guard lock(pendingMutex);
      drainScheduled = false;
      if (stopped || waiting || pending.empty()) return;
      command = std::move(pending.front());
      pending.pop_front();
      if (auto* wait = std::get_if<WaitCommand>(&command)) {
        waiting = true;
        waitTimer = loop.addTimer(wait->duration, [self = shared_from_this()] { self->waitEnded(); });
        return;
      }
    }
    apply(command);
  }
}

void OutputQueue::Core::waitEnded() {
  {
    std::lock_guard lock(pendingMutex);
    waiting = false;
    waitTimer.reset();
  }
  drain();
}

void OutputQueue::Core::shutdown() {
  std::lock_guard inputLock(inputMutex);
  std::deque<Command> rest;
  {
    std::lock_guard lock(pendingMutex);
    stopped = true;
    if (waitTimer) waitTimer->cancel();
    waitTimer.reset();
    rest.swap(pending);
  }
  for (const auto& command : rest) apply(command);
  input.releaseAll();
}

void OutputQueue::Core::apply(const Command& command) {
  struct Visitor {
    VirtualInput& input;
    void operator()(const KeyCommand& c) { input.key(c.device, c.code, c.action, c.chord); }
    void operator()(const HoldCommand& c) { input.holdModifiers(c.modifiers, c.press); }
    void operator()(const MotionCommand& c) { input.motion(c.dx, c.dy); }
    void operator()(const ScrollCommand& c) {
      input.scroll(c.wheel, c.hwheel, c.wheelHiRes, c.hwheelHiRes);
    }
    void operator()(const WaitCommand&) {}  // a wait left at shutdown is skipped
    void operator()(const ReleaseAllCommand&) { input.releaseAll(); }
  };
  std::visit(Visitor{input}, command);
}

OutputQueue::OutputQueue(runloop::RunLoop& loop, std::unique_ptr<EventSink> sink)
    : core_(std::make_shared<Core>(loop, std::move(sink))) {
  reportUnavailable();
}

OutputQueue::OutputQueue(std::unique_ptr<runloop::SerialQueue> thread, std::unique_ptr<EventSink> sink)
    : thread_(std::move(thread)), core_(std::make_shared<Core>(thread_->loop(), std::move(sink))) {
  reportUnavailable();
}

void OutputQueue::reportUnavailable() const {
  if (core_->available) return;
  const std::string reason = core_->sink->unavailableReason();
  log(LogLevel::Error, "QBInjector",
      "event injection is unavailable: " + (reason.empty() ? std::string("no virtual input device") : reason));
}

std::unique_ptr<OutputQueue> OutputQueue::onOwnThread(std::unique_ptr<EventSink> sink) {
  return std::unique_ptr<OutputQueue>(
      new OutputQueue(std::make_unique<runloop::SerialQueue>("corv-inject"), std::move(sink)));
}

OutputQueue::~OutputQueue() {
  core_->shutdown();
  // The thread (when the queue has one) ends after this; blocks still queued for it
  // find the core stopped.
}

bool OutputQueue::available() const { return core_->available; }

ModifierSet OutputQueue::heldModifiers() const {
  std::lock_guard lock(core_->inputMutex);
  return core_->input.modifiersDown();
}

bool OutputQueue::key(VirtualDevice device, uint16_t code, KeyAction action, ModifierSet chord) {
  return core_->enqueue(KeyCommand{device, code, action, chord});
}

bool OutputQueue::holdModifiers(ModifierSet modifiers, bool press) {
  return core_->enqueue(HoldCommand{modifiers, press});
}

bool OutputQueue::motion(int32_t dx, int32_t dy) { return core_->enqueue(MotionCommand{dx, dy}); }

bool OutputQueue::scroll(int32_t wheel, int32_t hwheel, int32_t wheelHiRes, int32_t hwheelHiRes) {
  return core_->enqueue(ScrollCommand{wheel, hwheel, wheelHiRes, hwheelHiRes});
}

bool OutputQueue::wait(runloop::Duration duration) { return core_->enqueue(WaitCommand{duration}); }

bool OutputQueue::releaseAll() { return core_->enqueue(ReleaseAllCommand{}); }

void OutputQueue::setKeyboardLayout(std::shared_ptr<KeyboardLayout> layout) {
  std::lock_guard lock(core_->layoutMutex);
  core_->layout = std::move(layout);
}

std::shared_ptr<KeyboardLayout> OutputQueue::keyboardLayout() const {
  std::lock_guard lock(core_->layoutMutex);
  return core_->layout;
}

}  // namespace input
