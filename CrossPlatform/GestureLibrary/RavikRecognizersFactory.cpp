#include "CrossPlatform/GestureLibrary/ProductFactories.h"
#include "CrossPlatform/GestureLibrary/RecognizerClasses.h"
#include "CrossPlatform/GestureLibrary/RecognizerFactory.h"

namespace gesture {

namespace {
constexpr FactoryStep kSteps[] = {
    {MakeRecognizer<OneFingerCursorRecognizer>},
    {MakeRecognizer<OneFingerTap>},
    {MakeRecognizer<OneFingerDoubleTap>},
    {MakeRecognizer<TwoFingerZoomRecognizer>},
    {MakeRecognizer<TwoFingerScrollRecognizer>},
    {MakeRecognizer<TwoFingerSingleTap>},
    {MakeRecognizer<TwoFingerHorzEdgeSwipeRecognizer>},
    {MakeRecognizer<ThreeFingerVertSwipeRecognizer>},
    {MakeRecognizer<ThreeFingerHorzSwipeRecognizer>},
    {MakeRecognizer<ThreeFingerSingleTap>},
    {MakeRecognizer<FourFingerVertSwipeRecognizer>},
    {MakeRecognizer<FourFingerHorzSwipeRecognizer>},
};
} // namespace

std::vector<RecognizerPtr> RavikRecognizersFactory::CreateRecognizers(GestureEngineImpl* engine) {
    return BuildRecognizers(engine, {kSteps});
}

} // namespace gesture
