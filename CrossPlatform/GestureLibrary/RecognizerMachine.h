#pragma once
// What the state machine of every recognizer carries besides its own handlers: the
// current state and confidence, their accessors, the context a handler reads a frame
// through, and the trace of an event a state does not handle. `Machine` names the
// recognizer's states and events: the enums eRecognizerState (its first state, 0, is
// where the machine starts) and eEvent, their names (StateName, EventName) and the
// recognizer's name for the trace (kName). `Base` is the recognizer's base below the
// machine: GestureRecognizer, or a base that adds bookkeeping of its own (the
// N-finger swipes' NFingerSwipeBase); the engine and any further arguments of the
// constructor go to it.

#include <utility>

#include "CrossPlatform/GestureLibrary/GestureInfo.h"
#include "CrossPlatform/GestureLibrary/GestureRecognizer.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

template <class Machine, class Base = GestureRecognizer>
class RecognizerMachine : public Base, public Machine {
public:
    using eRecognizerState = typename Machine::eRecognizerState;
    using eEvent = typename Machine::eEvent;

    template <class... BaseArguments>
    explicit RecognizerMachine(GestureEngineImpl* engine, BaseArguments&&... arguments)
        : Base(engine, std::forward<BaseArguments>(arguments)...) {}

    eRecognizerState State() const { return m_state; }
    double Confidence() const { return m_confidence; }

protected:
    struct Context {
        const TouchFramePtr& frame;
        GestureInfo* info;
        bool answer = false;
    };

    void Impossible(eEvent event) const {
        this->CorvTrace2(1, "%s: bug: event %s is not handled in state %s\n", TraceName(), Machine::EventName(event),
                         TraceStateName(m_state));
    }

    // The names the trace of an unhandled event prints: the machine's, unless the
    // recognizer's names depend on the instance (a swipe's class and axis).
    virtual const char* TraceName() const { return Machine::kName; }
    virtual const char* TraceStateName(eRecognizerState state) const { return Machine::StateName(state); }

    eRecognizerState m_state{};
    double m_confidence = 0.0;
};

} // namespace gesture
