#pragma once
// Common base of the touch mouse's left and right one-finger edge swipes: each
// watches one edge, drops rejected points on the far half of the surface, and
// resets its confidence while the mouse is clicked or lifted; a change of the
// total finger count while tracking starts over.

#include <string>

#include "CrossPlatform/GestureLibrary/OneFingerEdgeRecognizer.h"

namespace gesture {

class OneFingerSingleEdgeRecognizerMouse : public OneFingerEdgeRecognizer {
public:
    OneFingerSingleEdgeRecognizerMouse(GestureEngineImpl* engine, eGestureId gesture, uint32_t idBase,
                                       const std::string& prefix);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    bool ShouldStopGesture(const TouchFramePtr& frame, const TouchFramePtr& previous,
                           const TouchFramePtr& filtered) override;
    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;

    // Half the surface's x extent, computed at the first use.
    double Midline();

protected:
    // A clone without the rejected points strictly on the far side of the
    // midline: right of it for the left edge, left of it for the right edge.
    TouchFramePtr RejectFingersInternal(const TouchFramePtr& frame, bool left);

private:
    double m_midline = 0.0;  // 0: not computed yet
};

} // namespace gesture
