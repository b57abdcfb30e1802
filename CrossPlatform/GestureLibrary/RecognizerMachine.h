#pragma once
// What the state machine of every recognizer carries besides its own handlers: the
// current state and confidence, their accessors, the context a handler reads a frame
// through, and the trace of an event a state does not handle. `Machine` names the
// recognizer's states and events: the enums eRecognizerState (its first state, 0, is
// where the machine starts) and eEvent, their names (StateName, EventName) and the
// recognizer's name for the trace (kName).

#include "CrossPlatform/GestureLibrary/GestureInfo.h"
#include "CrossPlatform/GestureLibrary/GestureRecognizer.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

template <class Machine>
class RecognizerMachine : public GestureRecognizer, public Machine {
public:
    using eRecognizerState = typename Machine::eRecognizerState;
    using eEvent = typename Machine::eEvent;

    explicit RecognizerMachine(GestureEngineImpl* engine) : GestureRecognizer(engine) {}

    eRecognizerState State() const { return m_state; }
    double Confidence() const { return m_confidence; }

protected:
    struct Context {
        const TouchFramePtr& frame;
        GestureInfo* info;
        bool answer = false;
    };

    void Impossible(eEvent event) const {
        CorvTrace2(1, "%s: bug: event %s is not handled in state %s\n", Machine::kName, Machine::EventName(event),
                   Machine::StateName(m_state));
    }

    eRecognizerState m_state{};
    double m_confidence = 0.0;
};

} // namespace gesture
