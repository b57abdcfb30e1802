#pragma once
// What the Windows-style touch-mouse double taps add around the double-tap
// machine, for the one- and two-finger classes alike: an outside request (the
// touch-mouse flick's) abandons the sequence, a double tap cannot start
// shortly after other touch activity, the end of a click abandons a sequence
// under way, and mouse motion is a bad condition.
//
// The class deriving from it names its properties and its two differences:
//   kRequiresLiftOff, kNoActivityDuration, kMouseFilter   property ids
//   kActivityOnlyAfterEmptyFrame    the activity test waits for a frame after one without points
//   ClickEndAbandons(state)         the states in which the end of a click abandons the sequence

#include <cstdint>

#include "CrossPlatform/GestureLibrary/ActivityDetector.h"
#include "CrossPlatform/GestureLibrary/EndOfMouseClickDetector.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/NFingersDoubleTap.h"

namespace gesture {

template <class Derived, class Base>
class DoubleTapMouseWindows : public Base {
public:
    explicit DoubleTapMouseWindows(GestureEngineImpl* engine) : Base(engine), m_clickDetector(engine) {}

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) override {
        GestureEngineImpl* engine = this->Engine();
        const char* name = this->GetRecognizerClassName();
        if (engine->template GetProperty<bool>(Derived::kRequiresLiftOff)) {
            this->CorvTrace2(1, "%s::ProcessFrame(). Someone requested lifting all fingers.\n", name);
            engine->template SetProperty<bool>(Derived::kRequiresLiftOff, false);
            // Time 0: the swallow time counts as elapsed, only the lift of all fingers is awaited.
            this->ChangeState(NFingersDoubleTap::RequiresLiftOff, 0);
        }
        if (!frame) {
            GestureRecognizer::ProcessFrame(frame, result);
            return;
        }
        const uint64_t t = frame->TimeStamp();
        if (this->State() == NFingersDoubleTap::NoGesture && RecentActivity(frame)) {
            this->CorvTrace2(3, "%s::ProcessFrame(). Activity within the last %d ms. Cannot start double tap.\n", name,
                             static_cast<int>(t - m_activity.timeStamp));
            GestureRecognizer::ProcessFrame(frame, result);
            m_activity.Event(this->RejectFingers(frame));
            return;
        }
        m_activity.Event(this->RejectFingers(frame));
        m_clickDetector.Event(frame->Clicking());
        if (m_clickDetector.EndOfClickDetected() && Derived::ClickEndAbandons(this->State())) {
            this->CorvTrace2(1, "%s::ProcessFrame(). Ending a click. Requesting lifting all fingers.\n", name);
            this->ClearPendingStop();
            this->ChangeState(NFingersDoubleTap::RequiresLiftOff, t);
        }
        NFingersDoubleTap::ProcessFrame(frame, result);
    }

protected:
    bool BadConditions(const TouchFramePtr& frame) override {
        if (this->Engine()->template GetProperty<bool>(Derived::kMouseFilter)) return true;
        if (!frame) return false;
        const auto state = this->State();
        if (frame->Clicking() &&
            (state == NFingersDoubleTap::AllFingersDownFirstTap || state == NFingersDoubleTap::RequiresLiftOff)) {
            return true;
        }
        return frame->Lifted();
    }

    EndOfMouseClickDetector m_clickDetector;
    ActivityDetector m_activity;

private:
    // Touch points seen less than the no-activity duration before this frame.
    bool RecentActivity(const TouchFramePtr& frame) {
        if (m_activity.timeStamp == 0 || frame->TimeStamp() < m_activity.timeStamp) return false;
        if (Derived::kActivityOnlyAfterEmptyFrame) {
            const TouchFramePtr previous = this->Engine()->PreviousFrame();
            const TouchFramePtr filtered = previous ? this->RejectFingers(previous) : TouchFramePtr{};
            if (filtered && filtered->PointCount() != 0) return false;
        }
        const int noActivity = this->Engine()->template GetProperty<int>(Derived::kNoActivityDuration);
        return static_cast<int64_t>(frame->TimeStamp() - m_activity.timeStamp) < noActivity;
    }
};

} // namespace gesture
