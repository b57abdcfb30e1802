#include "CrossPlatform/GestureLibrary/ProductFactories.h"
#include "CrossPlatform/GestureLibrary/RecognizerClasses.h"
#include "CrossPlatform/GestureLibrary/RecognizerFactory.h"

namespace gesture {

namespace {
constexpr PropertySetting kAfterTap[] = {SetInt(7, 0)};
// The tap-drag and double-tap switches and the tap's reporting delay are off
// while the rest of the set is built, and set again at the end.
constexpr PropertySetting kAfterTapDrag[] = {SetBool(1006, false), SetInt(906, 0)};
constexpr PropertySetting kAfterDoubleTap[] = {SetBool(3004, false)};
constexpr PropertySetting kAfterTwoFingerTap[] = {SetInt(321, 0), SetInt(114, 0), SetReal(110, 0.0125)};

constexpr FactoryStep kSteps[] = {
    {MakeRecognizer<FourFingerCursorScrollRecognizer>},
    {MakeRecognizer<FlickRecognizerTouchPad>},
    {MakeRecognizer<OneFingerCursorRecognizer>},
    {MakeRecognizer<OneFingerTap>, kAfterTap},
    {MakeRecognizer<OneFingerTapDrag>, kAfterTapDrag},
    {MakeRecognizer<OneFingerDoubleTapTouchPad>, kAfterDoubleTap},
    {MakeRecognizer<TwoFingerZoomRecognizer>},
    {MakeRecognizer<TwoFingerScrollRecognizer>},
    {MakeRecognizer<TwoFingerSingleTap>, kAfterTwoFingerTap},
    {MakeRecognizer<ThreeFingerVertSwipeRecognizerWindows>},
    {MakeRecognizer<ThreeFingerHorzSwipeRecognizerWindows>},
    {MakeRecognizer<ThreeFingerSingleTap>},
    {MakeRecognizer<FourFingerVertSwipeRecognizer>},
    {MakeRecognizer<FourFingerHorzSwipeRecognizer>},
    {MakeRecognizer<OneFingerEdgeRecognizerTouchPad>},
};

constexpr PropertySetting kSettings[] = {
    SetInt(900, 0),
    SetInt(901, 200),
    SetReal(902, 1.0 / 48),
    NameReal("ONE_FINGER_EDGE_MINIMUM_VELOCITY", 0.2),
    NameReal("ONE_FINGER_EDGE_TOP_MINIMUM_VELOCITY", 0.0),
    NameReal("ONE_FINGER_EDGE_LEFT_WIDTH", 1.0 / 30),
    NameReal("ONE_FINGER_EDGE_RIGHT_WIDTH", 1.0 / 30),
    NameReal("ONE_FINGER_EDGE_TOP_WIDTH", 1.0 / 30),
    NameReal("ONE_FINGER_EDGE_DISTANCE_TO_RISE_CONFIDENCE", 1.0 / 60),
    NameReal("ONE_FINGER_EDGE_TOP_DISTANCE_TO_RISE_CONFIDENCE", 0.0),
    SetInt(3000, 0),
    SetInt(3001, 200),
    SetInt(3002, 30),
    SetInt(3003, 200),
    SetReal(3005, 1.0 / 48),
    SetInt(3007, 32),
    SetInt(1900, 0),
    SetInt(1901, 200),
    SetInt(1902, 0),
    SetReal(1904, 1.0 / 48),
    SetInt(1400, 0),
    SetInt(1401, 200),
    SetInt(1402, 0),
    SetReal(1404, 1.0 / 48),
    NameBool("3_FINGER_VERT_SWIPE_STOP_TRACKING_IF_ANY_RESTING", true),
    NameBool("4_FINGER_VERT_SWIPE_STOP_TRACKING_IF_ANY_RESTING", true),
    NameReal("3_FINGER_VERT_SWIPE_MINIMUM_FINGER_DISPLACEMENT", 0.025),
    NameReal("4_FINGER_VERT_SWIPE_MINIMUM_FINGER_DISPLACEMENT", 0.025),
    SetInt(551, 0),
    SetInt(651, 0),
    NameReal("3_FINGER_HORZ_WORST_ANGLE_BETWEEN_MOTION_VECTORS", -1.0),
    NameReal("3_FINGER_VERT_WORST_ANGLE_BETWEEN_MOTION_VECTORS", -1.0),
    NameReal("4_FINGER_HORZ_WORST_ANGLE_BETWEEN_MOTION_VECTORS", -1.0),
    NameReal("4_FINGER_VERT_WORST_ANGLE_BETWEEN_MOTION_VECTORS", -1.0),
    SetInt(319, 0),
    SetReal(324, 45.0),
    SetBool(1006, true),
    SetInt(906, 150),
    SetBool(3004, true),
};
} // namespace

std::vector<RecognizerPtr> VunelRecognizersFactory::CreateRecognizers(GestureEngineImpl* engine) {
    return BuildRecognizers(engine, {kSteps, kSettings});
}

} // namespace gesture
