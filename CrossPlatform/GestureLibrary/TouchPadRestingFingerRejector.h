#pragma once
// Rejects resting fingers of a touchpad while enabled through its property,
// except the fingers named in its finger mask.

#include "CrossPlatform/GestureLibrary/FingerRejector.h"
#include "CrossPlatform/GestureLibrary/PropertyChangeSink.h"

namespace gesture {

class TouchPadRestingFingerRejector : public FingerRejector, public PropertyChangeSink {
public:
    static constexpr uint32_t kEnabledId = 32000;
    static constexpr uint32_t kFingerMaskId = 32001;

    explicit TouchPadRestingFingerRejector(GestureEngineImpl* engine);
    void TagRejectedFingers(const TouchFramePtr& frame) override;
    void OnPropertyChange(const SEngineProperty& property) override;

private:
    bool enabled = false;
};

} // namespace gesture
