#include "Mac/Daemon/gestures/QB6501Enums.h"

namespace {

struct GestureName {
  unsigned id;
  const char* name;
};

constexpr GestureName kNames[] = {
    {0, "None"}, {1, "Tap1Finger"}, {2, "Tap2Finger"}, {3, "Tap3Finger"}, {4, "Click1Finger"},
    {5, "Click2Finger"}, {6, "Click3Finger"}, {10, "DoubleTap1Finger"}, {11, "DoubleTap2Finger"},
    {12, "DoubleTap3Finger"}, {20, "Track1Finger"}, {21, "TrackingAcceleration"}, {30, "TapDrag1Finger"},
    {31, "TapDrag2Finger"}, {32, "Drag3Finger"}, {33, "TapGestures"}, {34, "FnClickGestureSuppression"},
    {40, "Scroll1Finger"}, {41, "Scroll2Finger"}, {42, "Scroll2FingerHoriz"}, {43, "Scroll2FingerVert"},
    {44, "Scroll2FingerStateless"}, {45, "NaturalScrolling"}, {46, "Thumbwheel"}, {48, "VScrollInertia"},
    {49, "VScrollBallistics"}, {50, "Swipe2FingerHoriz"}, {51, "Swipe3FingerHoriz"}, {52, "Swipe4FingerHoriz"},
    {53, "Swipe3FingerVert"}, {54, "Swipe4FingerVert"}, {60, "LeftEdgeSwipe1Finger"},
    {61, "RightEdgeSwipe1Finger"}, {62, "BottomEdgeSwipe1Finger"}, {63, "TopEdgeSwipe1Finger"},
    {64, "LeftEdgeSwipe1FingerTrigger"}, {65, "RightEdgeSwipe1FingerTrigger"},
    {66, "BottomEdgeSwipe1FingerTrigger"}, {67, "TopEdgeSwipe1FingerTrigger"}, {70, "LeftEdgeSwipe2Finger"},
    {71, "RightEdgeSwipe2Finger"}, {72, "BottomEdgeSwipe2Finger"}, {73, "TopEdgeSwipe2Finger"},
    {80, "Zoom2Finger"}, {81, "Zoom2FingerPinchTrigger"}, {82, "Zoom2FingerSpreadTrigger"}, {83, "Zoom3Finger"},
    {84, "Zoom2FingerStateless"}, {85, "TwoFingersPresent"}, {87, "Rotate2Finger"}, {90, "Finger1"},
    {91, "Finger2"}, {92, "Finger3"}, {93, "Finger4"}, {94, "Finger5"}, {95, "Finger6"}, {96, "Finger7"},
    {97, "Finger8"}, {98, "Finger9"}, {99, "Finger10"}, {100, "DeviceSpecificRawData"}, {10000, "GestureButton"},
    {10082, "MiddleButton"}, {10195, "AppSwitchButton"}, {10196, "PivexButton"},
};

}  // namespace

const char* QB6501Enums::getGestureNameFromId(unsigned gestureId) {
  for (const GestureName& entry : kNames) {
    if (entry.id == gestureId) return entry.name;
  }
  return "UnknownGesture";
}
