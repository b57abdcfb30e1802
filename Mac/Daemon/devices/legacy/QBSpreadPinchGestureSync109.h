#pragma once
// Keeps the desktop's own four-finger spread (show desktop) and pinch (Launchpad) gestures
// out of the way while the agent recognises its own on a touch device: switches them to the
// values the agent needs, remembers the user's, and puts the user's back, at once or after a
// delay. The desktop's gesture settings are reached through GesturePreferences; on Linux no
// desktop offers them, so its back end records the calls and changes nothing.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/runloop/RunLoop.h"

inline constexpr const char* kShowDesktopGestureKey = "showDesktopGestureEnabled";
inline constexpr const char* kLaunchpadGestureKey = "showLaunchpadGestureEnabled";

class GesturePreferences {
 public:
  virtual ~GesturePreferences() = default;
  // The values of the keys; nullopt when they cannot be read.
  virtual std::optional<std::map<std::string, bool>> copy(const std::vector<std::string>& keys) = 0;
  virtual void set(const std::map<std::string, bool>& values) = 0;
};

// The Linux back end: nothing to switch; each call is logged and recorded as a no-op.
class RecordedGesturePreferences final : public GesturePreferences {
 public:
  std::optional<std::map<std::string, bool>> copy(const std::vector<std::string>& keys) override;
  void set(const std::map<std::string, bool>& values) override;
};

class QBSpreadPinchGestureSync109 {
 public:
  QBSpreadPinchGestureSync109(runloop::RunLoop& loop, GesturePreferences& preferences)
      : loop_(loop), preferences_(preferences) {}
  ~QBSpreadPinchGestureSync109();
  QBSpreadPinchGestureSync109(const QBSpreadPinchGestureSync109&) = delete;
  QBSpreadPinchGestureSync109& operator=(const QBSpreadPinchGestureSync109&) = delete;

  void UpdateWithSpreadWithPinch(bool spread, bool pinch);
  void RestoreAfter(double seconds);
  void timerFired();
  void cleanupTimer();
  void deInit();

  bool spreadChanged() const { return spreadChanged_; }
  bool pinchChanged() const { return pinchChanged_; }
  bool restorePending() const { return timer_ && timer_->active(); }

 private:
  runloop::RunLoop& loop_;
  GesturePreferences& preferences_;
  bool spreadEnabled_ = true;
  bool pinchEnabled_ = true;
  bool spreadChanged_ = false;
  bool pinchChanged_ = false;
  runloop::SourceRef timer_;
};
