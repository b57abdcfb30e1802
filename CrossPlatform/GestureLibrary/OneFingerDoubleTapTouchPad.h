#pragma once
// The one-finger double tap of a touchpad: the first tap must begin with a
// finger really added, not with a rejected or resting finger becoming
// accepted, and rejected fingers in the tap zone are left alone.

#include "CrossPlatform/GestureLibrary/OneFingerDoubleTap.h"

namespace gesture {

class OneFingerDoubleTapTouchPad : public OneFingerDoubleTap {
public:
    using OneFingerDoubleTap::OneFingerDoubleTap;

protected:
    bool ValidTransition(bool flag, const TouchFramePtr& previousFiltered, const TouchFramePtr& current) override;
    bool HandleRejectedFingersInTapZone(GestureInfo&, const TouchFramePtr&) override { return false; }
};

} // namespace gesture
