#pragma once
// Between a special-keys device's reports and the key-change handling: decides per held
// control whether its press runs at once or waits for a short press, and turns wheel
// movement during a hold into wheel events.
//
// A control with the raw-wheel capability whose task allows raw wheel reporting makes
// the device report the wheel to the agent while it is held. Such a press is held back:
//
//   (none) --press--> PendingShort --1.75 s or wheel moved--> PendingLong
//      ^                   |                                      |
//      +---- release: the task runs (press and release) ----------+---- release: nothing
//
// so a click released within 1.75 s without turning the wheel runs the task on release,
// and a long hold or a turn of the wheel runs nothing, the wheel turning being scrolling
// instead. Horizontal scrolling tasks (63, 64) run on the press at once and end as soon as
// the wheel turns; they get no second run on release. Every other control takes the
// ordinary road at once.
//
// Wheel use while held is measured (travel each way, time held) and reported once per
// release that follows it.
//
// Reports, wheel reports and the long-press timers all run on the main run loop.

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "Platform/runloop/RunLoop.h"

// What the manager needs of the key-change handling it feeds.
class QB1B04V5OnKeyChangeEventsManagerProtocol {
 public:
  using ControlIds = std::vector<std::uint32_t>;

  struct RawWheelUsage {
    std::uint32_t positiveRotation = 0;
    std::uint32_t negativeRotation = 0;
    std::int64_t usageDurationSeconds = 0;
  };

  virtual ~QB1B04V5OnKeyChangeEventsManagerProtocol() = default;
  virtual bool isControlIDHasRawWheel(std::uint32_t controlId) = 0;
  virtual bool isRawWheelTaskIDForControlID(std::uint32_t controlId) = 0;
  virtual bool isScrollForControlID(std::uint32_t controlId) = 0;
  virtual ControlIds lastKeyChangeControlIds() = 0;
  virtual void onKeyChangePressButtonHandler(std::uint32_t controlId) = 0;
  virtual void onKeyChangeReleaseButtonHandler(std::uint32_t controlId) = 0;
  virtual void onKeyChangeHandlerEnd(const ControlIds& report) = 0;
  virtual void onRawWheelPeriodDy(bool highResolution, unsigned period, std::int32_t dy) = 0;
  virtual void sendRawWheelUsageAnalytics(const RawWheelUsage& usage) = 0;
};

class QB1B04V5OnKeyChangeEventsManager {
 public:
  using ControlIds = QB1B04V5OnKeyChangeEventsManagerProtocol::ControlIds;

  enum class PressState { None, PendingShort, PendingLong };
  enum class PressEvent { Press, LongPressTimer, WheelMoved, Release };

  static constexpr std::chrono::milliseconds kLongPress{1750};

  QB1B04V5OnKeyChangeEventsManager(QB1B04V5OnKeyChangeEventsManagerProtocol* delegate, runloop::RunLoop& loop);
  ~QB1B04V5OnKeyChangeEventsManager();
  QB1B04V5OnKeyChangeEventsManager(const QB1B04V5OnKeyChangeEventsManager&) = delete;
  QB1B04V5OnKeyChangeEventsManager& operator=(const QB1B04V5OnKeyChangeEventsManager&) = delete;

  void onKeyChange(const ControlIds& report);
  void onRawWheel(bool highResolution, unsigned period, std::int32_t dy);
  // Drops every pending press (device gone).
  void reset();

  PressState pressState(std::uint32_t controlId) const;
  static const char* stateToStr(PressState state);
  static const char* eventToStr(PressEvent event);

 private:
  struct PendingPress {
    PressState state = PressState::None;
    runloop::SourceRef timer;
  };

  bool holdsPressBack(std::uint32_t controlId);
  // Runs one event of a control's pending press; answers whether the release runs the
  // deferred press.
  bool handlePressEvent(std::uint32_t controlId, PressEvent event);
  void endWheelUse();

  QB1B04V5OnKeyChangeEventsManagerProtocol* delegate_;
  runloop::RunLoop& loop_;
  std::map<std::uint32_t, PendingPress> pendingPresses_;
  // Wheel use while held.
  runloop::TimePoint wheelUseStart_{};
  bool wheelUsed_ = false;
  std::uint32_t positiveMileage_ = 0;
  std::uint32_t negativeMileage_ = 0;
};
