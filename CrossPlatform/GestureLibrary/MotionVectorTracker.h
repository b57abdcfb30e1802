#pragma once
// Whether every finger has travelled far enough since a reference snapshot.

#include "CrossPlatform/GestureLibrary/Logger.h"
#include "CrossPlatform/GestureLibrary/TouchFrameNoDevice.h"

namespace gesture {

class MotionVectorTracker : public Logger {
public:
    explicit MotionVectorTracker(GestureEngineImpl* engine);

    void Reset() { m_snapshotNeeded = true; }
    void SetMinimumDisplacement(double displacement) { m_minimumDisplacement = displacement; }
    // The previous reference when every finger moved the minimum displacement
    // (valid until the next call that finds enough motion), else none.
    const TouchFrame* EnoughMotion(const TouchFramePtr& frame, const char* caller);
    void TakeSnapShot(const TouchFramePtr& frame);

private:
    double m_minimumDisplacement = 0.0;
    TouchFrameNoDevice m_reference;
    TouchFrameNoDevice m_previousReference;
    bool m_snapshotNeeded = true;
};

} // namespace gesture
