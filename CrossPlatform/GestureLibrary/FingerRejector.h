#pragma once
// Base of the finger rejectors: each tags the points of a frame that must not
// take part in gesture recognition. Tagging never adds or removes points.

#include "CrossPlatform/GestureLibrary/Logger.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

class FingerRejector : public Logger {
public:
    explicit FingerRejector(GestureEngineImpl* engine) : Logger(engine), engine(engine) {}
    virtual void TagRejectedFingers(const TouchFramePtr& frame) = 0;

protected:
    GestureEngineImpl* engine;
};

} // namespace gesture
