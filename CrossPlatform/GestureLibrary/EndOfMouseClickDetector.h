#pragma once
// Turns a touch mouse's per-frame button state into one event: the frame in
// which a click ends.
//
//   ClickOff --click--> ClickOn --no click--> ClickOffDetected --no click--> ClickOff
//                          ^                        |
//                          +--------click-----------+

#include "CrossPlatform/GestureLibrary/Logger.h"

namespace gesture {

class EndOfMouseClickDetector : public Logger {
public:
    enum State { ClickOff = 0, ClickOn = 1, ClickOffDetected = 2 };

    explicit EndOfMouseClickDetector(GestureEngineImpl* engine);
    void Event(bool click);
    bool EndOfClickDetected() const;
    State CurrentState() const { return m_state; }

    static const char* StateName(State state);

private:
    void ChangeState(State next, bool click);

    State m_state = ClickOff;
};

} // namespace gesture
