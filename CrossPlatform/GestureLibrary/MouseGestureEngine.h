#pragma once
// Common layer of the touch-mouse engines: smoothing of frames, motion filters
// that mark the mouse as moving, three finger rejectors, and raised
// confidence thresholds while conditions are bad (moving, clicking, lifted).

#include "CrossPlatform/GestureLibrary/CMouseMotionFilter.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/MouseMotionSink.h"

namespace gesture {

class MouseGestureEngine : public GestureEngineImpl, public MouseMotionSink {
public:
    ~MouseGestureEngine() override = default;

    void OnMouseMove(int dx, int dy, uint64_t time) override;
    // Refreshes the two double-tap filters and publishes them as properties.
    void ApplyMouseFilter(uint64_t time);
    bool BadConditions() const { return m_badConditions; }

protected:
    // defaultAmountId/defaultDurationId: the engine's own default-filter properties.
    MouseGestureEngine(const char* amountName, uint32_t amountId, const char* durationName, uint32_t durationId);

    // Registers the default-filter properties, copies the filter thresholds and
    // settles the per-finger travel factor; run once the recognizers exist.
    void FinishConstruction();
    // Builds the product frame and the recognizers and installs the rejectors.
    template <class Frame, class Factory>
    void Build();

    bool ProcessCompleteFramePreRejection(const TouchFramePtr& frame) override;
    void ProcessCompleteFramePostRejection(const TouchFramePtr& frame) override;
    void ProcessCompleteFramePreRecognition(const TouchFramePtr& frame) override;
    // Recomputes the moving state on a report that completed no frame.
    void UpdateMoving(uint64_t time);

    CMouseMotionFilter m_oneFingerDoubleTapFilter{"motion filter 1 finger dbl tap"};
    CMouseMotionFilter m_twoFingerDoubleTapFilter{"motion filter 2 finger dbl tap"};
    CMouseMotionFilter m_defaultFilter{"default motion filter"};

private:
    void InstallRejectors();

    bool m_badConditions = false;
    const char* m_amountName;
    uint32_t m_amountId;
    const char* m_durationName;
    uint32_t m_durationId;
};

template <class Frame, class Factory>
void MouseGestureEngine::Build() {
    SetPool(std::make_shared<Pool>(sizeof(Frame), 64));
    SetWorkingFrame(MakePooledFrame<Frame>(FrameCounterRef(), this, static_cast<MouseMotionSink*>(this)));
    AddRecognizers(Factory::CreateRecognizers(this));
    InstallRejectors();
    FinishConstruction();
}

} // namespace gesture
