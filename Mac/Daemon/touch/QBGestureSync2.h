#pragma once
// Bends the system's swipe-between-pages preference to what a touch device's gesture needs
// and puts it back at the gesture's end; reads the system's pointer preferences for the
// rest of the suite. The agent's composition makes one over the desktop's preferences and
// hands it to every gesture device (GestureDeviceEnvironment).
//
//   StateIdle --setAppCurtainSwipe (value differs, system value known and different)--> StateModified
//   StateIdle --setAppCurtainSwipe (value differs, system value unknown)--> StateSynchronized
//   StateModified --Restore (system value written back)--> StateIdle
#include <mutex>

#include "Mac/Daemon/touch/SystemPreferenceSource.h"

namespace touch {

inline constexpr const char* kCfsKeyAppCurtainSwipe = "AppleEnableSwipeNavigateWithScrolls";
inline constexpr const char* kAppCurtainSwipeDidChangeNotification =
    "AppleEnableSwipeNavigateWithScrollsDidChangeNotification";

class QBGestureSync2 {
 public:
  enum State { StateIdle = 0, StateSynchronized = 1, StateModified = 2 };

  // The preferences it bends and the Setting reads read (not owned; outlives it).
  explicit QBGestureSync2(SystemPreferenceSource& source) : source_(source) {}
  QBGestureSync2(const QBGestureSync2&) = delete;
  QBGestureSync2& operator=(const QBGestureSync2&) = delete;

  void setEnable(bool enable);
  bool isEnabled();
  void setAppCurtainSwipe(bool wanted);
  void Restore();
  State state();

  int SettingSwapLeftRightButton() const;
  int SettingDoubleClickSpeed(double* value) const;
  int SettingTrackpadScrollingSpeed(double* value) const;
  int SettingMouseScrollingSpeed(double* value) const;
  int SettingScrollBehavior() const;
  int SettingMomentumScroll() const;
  int SettingCurtainSwipe() const;
  int SettingTapBehavior() const;
  int SettingSecondaryClick() const;
  int SettingSecondaryClickBehavior(int* value) const;
  int SettingLookUp() const;
  int Setting3FDrag() const;
  int SettingTrackingSpeed(double* value) const;
  int SettingScrollingDirection() const;
  int SettingScreenZoom() const;
  int SettingSmartZoom() const;
  int SettingRotate() const;
  int SettingTwoFingerHorizSwipe() const;
  int SettingThreeFingerHorizSwipe(int* value) const;
  int SettingFourFingerHorizSwipe(int* value) const;
  int SettingThreeFingerVertSwipe(int* value) const;
  int SettingFourFingerVertSwipe(int* value) const;
  int SettingTwoFingerLrEdgeSwipe() const;

 private:
  bool systemValueDiffers(bool wanted);
  void writeValue(bool value);

  SystemPreferenceSource& source_;
  std::mutex mutex_;
  bool mEnable_ = false;
  bool mAppCurtainSwipeValue_ = false;
  State mAppCurtainSwipeState_ = StateIdle;
};

}  // namespace touch
