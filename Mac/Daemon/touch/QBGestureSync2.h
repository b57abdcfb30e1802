#pragma once
// Bends the system's swipe-between-pages preference to what a touch device's gesture needs
// and puts it back at the gesture's end; reads the system's pointer preferences for the
// rest of the suite. One instance per process.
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

  static QBGestureSync2& instance();

  // The preferences the instance and the Setting reads use (not owned; null: an empty
  // source that keeps nothing).
  static void setSource(SystemPreferenceSource* source);

  void setEnable(bool enable);
  bool isEnabled();
  void setAppCurtainSwipe(bool wanted);
  void Restore();
  State state();

  static int SettingSwapLeftRightButton();
  static int SettingDoubleClickSpeed(double* value);
  static int SettingTrackpadScrollingSpeed(double* value);
  static int SettingMouseScrollingSpeed(double* value);
  static int SettingScrollBehavior();
  static int SettingMomentumScroll();
  static int SettingCurtainSwipe();
  static int SettingTapBehavior();
  static int SettingSecondaryClick();
  static int SettingSecondaryClickBehavior(int* value);
  static int SettingLookUp();
  static int Setting3FDrag();
  static int SettingTrackingSpeed(double* value);
  static int SettingScrollingDirection();
  static int SettingScreenZoom();
  static int SettingSmartZoom();
  static int SettingRotate();
  static int SettingTwoFingerHorizSwipe();
  static int SettingThreeFingerHorizSwipe(int* value);
  static int SettingFourFingerHorizSwipe(int* value);
  static int SettingThreeFingerVertSwipe(int* value);
  static int SettingFourFingerVertSwipe(int* value);
  static int SettingTwoFingerLrEdgeSwipe();

 private:
  QBGestureSync2() = default;
  bool systemValueDiffers(bool wanted);
  void writeValue(bool value);

  std::mutex mutex_;
  bool mEnable_ = false;
  bool mAppCurtainSwipeValue_ = false;
  State mAppCurtainSwipeState_ = StateIdle;
};

}  // namespace touch
