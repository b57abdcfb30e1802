#pragma once
// The recognizer factories of the five products.

#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

struct RavikRecognizersFactory {
    static std::vector<RecognizerPtr> CreateRecognizers(GestureEngineImpl* engine);
};
struct DoltraRecognizersFactory {
    static std::vector<RecognizerPtr> CreateRecognizers(GestureEngineImpl* engine);
};
struct KeshoRecognizersFactory {
    static std::vector<RecognizerPtr> CreateRecognizers(GestureEngineImpl* engine);
};
struct VunelRecognizersFactory {
    static std::vector<RecognizerPtr> CreateRecognizers(GestureEngineImpl* engine);
};
struct QuiborRecognizersFactory {
    static std::vector<RecognizerPtr> CreateRecognizers(GestureEngineImpl* engine);
};

} // namespace gesture
