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
    {MakeRecognizer<OneFingerHorizontalSwipe>},
    {MakeRecognizer<OneFingerDoubleTapMouseWindows>},
    {MakeRecognizer<OneFingerLeftEdgeRecognizerMouse>},
    {MakeRecognizer<OneFingerRightEdgeRecognizerMouse>},
    {MakeRecognizer<TwoFingerHorzSwipeRecognizer>},
    {MakeRecognizer<TwoFingerVertSwipeRecognizer>, kContinuousMode},
    {MakeRecognizer<TwoFingerDoubleTapMouseWindows>, kOneFingerFlicks},
    {MakeRecognizer<TwoFingerBackPlateRecognizer>},
};

constexpr PropertySetting kSettings[] = {
    SetInt(3000, 0),
    SetInt(3001, 320),
    SetInt(3002, 32),
    SetInt(3003, 498),
    SetReal(3005, 4.0 / 67),
    SetInt(1200, 10),
    SetInt(1201, 500),
    SetInt(1202, 32),
    SetInt(1203, 498),
    SetReal(1205, 15.0 / 67),
    SetReal(1230, 15.0 / 67),
    NameReal("ONE_FINGER_PANSCROLL_CONFIDENCE_THRESHOLD_VALUE", 3.0 / 67),
    NameReal("ONE_FINGER_HORIZONTAL_SWIPE_CONFIDENCE_THRESHOLD_VALUE", 6.0 / 67),
    NameReal("2_FINGER_HORZ_SWIPE_CONFIDENCE_THRESHOLD", 5.0 / 67),
    NameReal("2_FINGER_VERT_SWIPE_CONFIDENCE_THRESHOLD", 3.0 / 67),
    NameReal("2_FINGER_HORZ_SWIPE_MINIMUM_FINGER_DISPLACEMENT", 1.0 / 67),
    NameBool("2_FINGER_HORZ_SWIPE_RESET_IF_RESTING", true),
    NameBool("2_FINGER_VERT_SWIPE_RESET_IF_RESTING", true),
    NameReal("GESTURE_ENGINE_RESTING_FINGERS_CONFIDENCE_INCREMENT", 0.4),
    NameReal("GESTURE_ENGINE_RESTING_FINGERS_CONFIDENCE_DECREMENT", 0.6),
    NameReal("GESTURE_ENGINE_RESTING_FINGERS_MAXIMUM_TRAVEL", 0.0012),
    SetReal(1305, 3.0 / 67),
    SetReal(1300, 25.4 / 67),
    SetReal(1306, 45.0),
};
} // namespace

std::vector<RecognizerPtr> KeshoRecognizersFactory::CreateRecognizers(GestureEngineImpl* engine) {
    return BuildRecognizers(engine, {kSteps, kSettings});
}

} // namespace gesture
