#pragma once
// How widely the fingers' directions of travel spread since reference points
// taken when the fingers came down: the smallest arc holding every direction.

#include <map>

#include "CrossPlatform/GestureLibrary/Logger.h"
#include "CrossPlatform/GestureLibrary/MathUtils.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

class FingerDisplacementAngleTracker : public Logger {
public:
    explicit FingerDisplacementAngleTracker(GestureEngineImpl* engine) : Logger(engine), m_engine(engine) {}

    void Reset();
    void SetMinimumDisplacement(double displacement) { m_minimumDisplacement = displacement; }
    void OnTouchFrame(const TouchFramePtr& frame);
    double GetBiggestAngleBetweenDisplacementVectors(const TouchFramePtr& frame);

private:
    std::map<int, TouchPoint> m_references;
    double m_minimumDisplacement = 0.0;
    double m_lastAngle = kPi;
    GestureEngineImpl* m_engine;
};

} // namespace gesture
