#include "CrossPlatform/GestureLibrary/ProductFactories.h"
#include "CrossPlatform/GestureLibrary/RecognizerClasses.h"
#include "CrossPlatform/GestureLibrary/RecognizerFactory.h"

namespace gesture {

namespace {
constexpr FactoryStep kSteps[] = {
    {MakeRecognizer<FourFingerCursorScrollRecognizer>},
    {MakeRecognizer<FlickRecognizer>},
    {MakeRecognizer<OneFingerCursorRecognizer>},
    {MakeRecognizer<OneFingerTap>},
    {MakeRecognizer<OneFingerTapDrag>},
    {MakeRecognizer<OneFingerDoubleTap>},
    {MakeRecognizer<TwoFingerGestureThirdFingerTap>},
    {MakeRecognizer<ThreeFingerGestureFourthFingerTap>},
    {MakeRecognizer<TwoFingerZoomRecognizer>},
    {MakeRecognizer<TwoFingerRotateRecognizer>},
    {MakeRecognizer<TwoFingerScrollRecognizer>},
    {MakeRecognizer<TwoFingerSingleTap>},
    {MakeRecognizer<TwoFingerDoubleTap>},
    {MakeRecognizer<TwoFingerHorzEdgeSwipeRecognizer>},
    {MakeRecognizer<ThreeFingerVertSwipeRecognizer>},
    {MakeRecognizer<ThreeFingerHorzSwipeRecognizer>},
    {MakeRecognizer<ThreeFingerSingleTap>},
    {MakeRecognizer<ThreeFingerDoubleTap>},
    {MakeRecognizer<ThreeFingerDrag>},
    {MakeRecognizer<FourFingerVertSwipeRecognizerTouchPad>},
    {MakeRecognizer<FourFingerHorzSwipeRecognizerTouchPad>},
    {MakeRecognizer<FourFingerSpreadPinchRecognizer>},
};

constexpr PropertySetting kSettings[] = {
    SetInt(900, 30),   SetInt(901, 200),  SetReal(902, 0.02),  SetInt(1900, 0),    SetInt(1901, 200),
    SetInt(1902, 220), SetReal(1904, 0.02), SetInt(1200, 0),   SetInt(1201, 200),  SetInt(1202, 30),
    SetInt(1203, 200), SetReal(1205, 0.02), SetInt(1400, 30),  SetInt(1401, 200),  SetInt(1402, 220),
    SetReal(1404, 0.02), SetInt(800, 0),  SetInt(801, 200),   SetInt(802, 30),    SetInt(803, 200),
    SetReal(805, 0.02), SetReal(324, 30.0), SetReal(311, 30.0), SetReal(1306, 30.0),
};
} // namespace

std::vector<RecognizerPtr> DoltraRecognizersFactory::CreateRecognizers(GestureEngineImpl* engine) {
    return BuildRecognizers(engine, {kSteps, kSettings});
}

} // namespace gesture
