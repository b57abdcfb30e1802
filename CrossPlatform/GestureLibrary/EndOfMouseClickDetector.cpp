#include "CrossPlatform/GestureLibrary/EndOfMouseClickDetector.h"

namespace gesture {

EndOfMouseClickDetector::EndOfMouseClickDetector(GestureEngineImpl* engine) : Logger(engine) {
    CorvTrace2(3, "EndOfMouseClickDetector::EndOfMouseClickDetector(). Initial state = ClickOff");
}

const char* EndOfMouseClickDetector::StateName(State state) {
    switch (state) {
    case ClickOff:
        return "ClickOff";
    case ClickOn:
        return "ClickOn";
    case ClickOffDetected:
        return "ClickOffDetected";
    }
    return "unknown";
}

void EndOfMouseClickDetector::ChangeState(State next, bool click) {
    CorvTrace2(4, "EndOfMouseClickDetector::Event(%s, click=%d). New state = %s", StateName(m_state), click ? 1 : 0,
               StateName(next));
    m_state = next;
}

void EndOfMouseClickDetector::Event(bool click) {
    switch (m_state) {
    case ClickOff:
        if (click) ChangeState(ClickOn, click);
        return;
    case ClickOn:
        if (!click) ChangeState(ClickOffDetected, click);
        return;
    case ClickOffDetected:
        ChangeState(click ? ClickOn : ClickOff, click);
        return;
    }
}

bool EndOfMouseClickDetector::EndOfClickDetected() const {
    if (m_state != ClickOffDetected) return false;
    CorvTrace2(2, "EndOfMouseClickDetector::EndOfClickDetected() end of click.");
    return true;
}

} // namespace gesture
