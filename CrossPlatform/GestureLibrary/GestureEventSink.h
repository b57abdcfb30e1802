#pragma once
// Receives the gesture records of the gestures it registered for.

#include <memory>

#include "CrossPlatform/GestureLibrary/GestureInfo.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

class GestureEventSink {
public:
    virtual ~GestureEventSink() = default;
    // A sink may fill extra with one more record for the frame's results.
    virtual void OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& info,
                                std::shared_ptr<GestureInfo>& extra) = 0;
};

} // namespace gesture
