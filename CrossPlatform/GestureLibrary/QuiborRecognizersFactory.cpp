#include "CrossPlatform/GestureLibrary/ProductFactories.h"
#include "CrossPlatform/GestureLibrary/RecognizerClasses.h"
#include "CrossPlatform/GestureLibrary/RecognizerFactory.h"

namespace gesture {

namespace {
RecognizerPtr MakePanScroll(GestureEngineImpl* engine) {
    return std::make_shared<OneFingerPanScroll>(engine, Gesture1FingerPanScroll, "PANSCROLL", 3300);
}

constexpr PropertySetting kContinuousMode[] = {RecordTrue("2_FINGER_VERT_SWIPE_CONTINUOUS_MODE")};
constexpr PropertySetting kOneFingerFlicks[] = {RecordTrue("FLICK_ONE_FINGER_ENABLED")};

constexpr FactoryStep kSteps[] = {
    {MakeRecognizer<FlickRecognizerMouse>},
    {MakePanScroll},
    {MakeRecognizer<OneFingerDoubleTapMouseWindows>},
    {MakeRecognizer<TwoFingerHorzSwipeRecognizer>},
    {MakeRecognizer<TwoFingerVertSwipeRecognizer>, kContinuousMode},
    {MakeRecognizer<TwoFingerDoubleTapMouseWindows>, kOneFingerFlicks},
};

// The tap-area heights (the full sensor height) lie above their registered
// maximum; the library's own sets store them all the same.
constexpr PropertySetting kSettings[] = {
    SetInt(3000, 0),
    SetInt(3001, 320),
    SetInt(3002, 32),
    SetInt(3003, 320),
    SetReal(3005, 0.05),
    SetInt(1200, 10),
    SetInt(1201, 500),
    SetInt(1202, 32),
    SetInt(1203, 498),
    SetReal(1205, 4.0 / 60),
    SetReal(1230, 0.25),
    SetInt(3030, 1428),
    SetInt(1231, 1428),
    NameReal("ONE_FINGER_PANSCROLL_CONFIDENCE_THRESHOLD_VALUE", 0.05),
    NameReal("2_FINGER_HORZ_SWIPE_CONFIDENCE_THRESHOLD", 5.0 / 60),
    NameReal("2_FINGER_VERT_SWIPE_CONFIDENCE_THRESHOLD", 0.05),
    NameReal("2_FINGER_HORZ_SWIPE_MINIMUM_FINGER_DISPLACEMENT", 1.0 / 60),
    NameBool("2_FINGER_HORZ_SWIPE_RESET_IF_RESTING", true),
    NameBool("2_FINGER_VERT_SWIPE_RESET_IF_RESTING", true),
    NameReal("GESTURE_ENGINE_RESTING_FINGERS_CONFIDENCE_INCREMENT", 0.4),
    NameReal("GESTURE_ENGINE_RESTING_FINGERS_CONFIDENCE_DECREMENT", 0.6),
    NameReal("GESTURE_ENGINE_RESTING_FINGERS_MAXIMUM_TRAVEL", 0.0012),
    SetReal(1305, 0.05),
    SetReal(1300, 25.4 / 60),
    SetReal(1306, 30.0),
    NameReal("ONE_FINGER_PANSCROLL_ANGLE_SNAPPING", 30.0),
    NameReal("ONE_FINGER_PANSCROLL_THRESHOLD_FILTER", 0.0005),
    NameReal("TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER", 0.0005),
};
} // namespace

std::vector<RecognizerPtr> QuiborRecognizersFactory::CreateRecognizers(GestureEngineImpl* engine) {
    return BuildRecognizers(engine, {kSteps, kSettings});
}

} // namespace gesture
