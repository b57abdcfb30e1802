#pragma once
// One device's gesture-button machinery (feature 0x6501): learns the device's gestures,
// diverts those the agent handles (44, 46, 85 and the buttons assigned the gesture-button
// task), creates the handler each gesture's settings select, and turns the device's
// gesture reports into handler events.
//
// The end of a thumbwheel gesture is held back for 0.5 s, so that a turn that pauses
// briefly stays one gesture:
//
//   none --thumbwheel end--> pending (0.5 s timer holding the end)
//   pending --thumbwheel start--> none (the end is dropped, the gesture goes on)
//   pending --another gesture's start | timer | completion--> none (the end delivered)
//   pending --further ends--> pending (dropped)
//
// Runs on the main run loop (events, settings and the timer).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/buttons/QB6501GestureWatchdog.h"
#include "Mac/Daemon/gestures/GestureFeatureAccess.h"
#include "Mac/Daemon/gestures/QBGestureHandlerBase.h"

class QBGestureHandlerFactory;

class QB6501GestureButton : public QB6501GestureEventsProtocol {
 public:
  static constexpr std::uint32_t kScroll2FingerStateless = 44;
  static constexpr std::uint32_t kThumbwheel = 46;
  static constexpr std::uint32_t kTwoFingersPresent = 85;
  static constexpr std::int32_t kGestureButtonTask = 156;
  static constexpr int kDefaultThumbwheelSpeed = 1000;

  // The thumbwheel's handlers are made from `handlers`, which outlives the button.
  QB6501GestureButton(GestureDevice& device, runloop::RunLoop& loop, const QBGestureHandlerFactory& handlers);
  ~QB6501GestureButton() override;

  // The device's feature; null while it has none.
  void setFeature(GestureFeatureAccess* feature) { feature_ = feature; }
  // The user default "com.corvane.tarsel.ThumbwheelSpeed" (0 or missing: 1000).
  void setThumbwheelSpeed(std::int64_t speed);
  // Asked of the watchdog when a gesture has to be completed at once.
  void setCancelActivityTimer(std::function<void()> cancel) { cancelActivityTimer_ = std::move(cancel); }

  void onConnected(bool settingsRetained);
  void onDisconnected();
  void onDeviceRemoved();
  void setupDevice(const plist::Dictionary& settings, int context);

  // Bridge events (through the watchdog).
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned gestureIndex, unsigned gestureId, int eventType,
                                                        unsigned period, int dx, int dy, int dist,
                                                        int angle) override;
  void requestCancelWithGestureIndex(unsigned gestureIndex) override;

  bool divertDiverted(unsigned index, bool diverted);
  bool enableGestureIndexGroupIndexEnabled(int index, int group, bool enabled);
  int gestureIdFromIndex(int index) const;
  int gestureIndexFromId(std::uint32_t id) const;
  void completeGestureInProgress();

  bool thumbwheelEndPending() const { return thumbwheelEndTimer_ && thumbwheelEndTimer_->active(); }
  int periodUnitMs() const { return periodUnitMs_; }
  int thumbwheelResolution() const { return thumbwheelResolution_; }
  int thumbwheelPeriodUnits() const { return thumbwheelPeriodUnits_; }
  QBGestureHandlerBase* thumbwheelHandler() const { return thumbwheelHandler_.get(); }
  QBGestureHandlerBase* handlerForGestureId(std::uint32_t id) const;
  const std::map<unsigned, bool>& divertCache() const { return divertCache_; }

 private:
  struct PendingEnd {
    unsigned index, id;
    int eventType;
    unsigned period;
    int dx, dy, dist, angle;
  };
  void deliver(unsigned index, unsigned id, int eventType, unsigned period, int dx, int dy, int dist, int angle);
  void killThumbwheelTimer();
  void onThumbwheelEndTimerFired();
  std::optional<int> specValue(std::uint32_t specId);

  GestureDevice& device_;
  runloop::RunLoop& loop_;
  const QBGestureHandlerFactory& handlers_;
  GestureFeatureAccess* feature_ = nullptr;
  std::unique_ptr<QBGestureHandlerBase> thumbwheelHandler_;
  std::int32_t lastActiveThumbwheelGestureHandlerID_ = 0;
  QBGestureHandlerBase* lastActiveGesture_ = nullptr;
  int periodUnitMs_ = 8;
  int thumbwheelResolution_ = 24;
  std::int64_t thumbwheelSpeed_ = kDefaultThumbwheelSpeed;
  int thumbwheelPeriodUnits_ = 8;
  std::vector<GestureFeatureAccess::Gesture> gestures_;
  std::map<unsigned, std::int32_t> gestureIndexToTaskId_;
  std::map<std::uint32_t, std::unique_ptr<QBGestureHandlerBase>> gestureIdToHandler_;
  std::map<unsigned, bool> divertCache_;
  runloop::SourceRef thumbwheelEndTimer_;
  std::optional<PendingEnd> pendingEnd_;
  std::optional<plist::Dictionary> appliedKeys_;
  std::function<void()> cancelActivityTimer_;
};
