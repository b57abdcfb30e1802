#include "CrossPlatform/GestureLibrary/DirectionChangeStateMachine.h"

#include "CrossPlatform/GestureLibrary/GestureNames.h"

namespace gesture {

namespace {
bool Vertical(eGestureDirection d) { return d == directionUp || d == directionDown; }
bool Horizontal(eGestureDirection d) { return d == directionLeft || d == directionRight; }
} // namespace

bool DirectionChangeStateMachine::IsOrthogonal(eGestureDirection a, eGestureDirection b) {
    return (Vertical(a) && Horizontal(b)) || (Horizontal(a) && Vertical(b));
}

void DirectionChangeStateMachine::SetConfirmedDirection(eGestureDirection direction) {
    CorvTrace2(3, "DirectionChangeStateMachine::SetConfirmedDirection(%s). New state = ConfirmedDirection.\n",
               GestureDirectionNameOf(direction));
    m_confirmed = direction;
    m_state = ConfirmedDirection;
}

void DirectionChangeStateMachine::TouchEvent(double dx, double dy, eGestureDirection direction) {
    CorvTrace2(3, "DirectionChangeStateMachine::TouchEvent(%f, %f, %s)\n", dx, dy, GestureDirectionNameOf(direction));
    switch (m_state) {
    case ConfirmedDirection:
        OnConfirmed(direction);
        return;
    case TentativeDirection:
        OnTentative(dx, dy, direction);
        return;
    }
}

void DirectionChangeStateMachine::OnConfirmed(eGestureDirection direction) {
    if (direction == directionNone || direction == m_confirmed) return;
    if (IsOrthogonal(direction, m_confirmed)) {
        CorvTrace2(3, "-- changing direction to %s. New state = TentativeDirection.\n", GestureDirectionNameOf(direction));
        m_tentative = direction;
        m_travelX = m_travelY = 0.0;
        m_state = TentativeDirection;
        return;
    }
    CorvTrace2(3, "-- new confirmed direction: %s\n", GestureDirectionNameOf(direction));
    m_confirmed = direction;
}

bool DirectionChangeStateMachine::EnoughTravel() const {
    switch (m_tentative) {
    case directionUp:
        return m_travelY >= m_minimumTravel;
    case directionDown:
        return m_travelY <= -m_minimumTravel;
    case directionLeft:
        return m_travelX <= -m_minimumTravel;
    case directionRight:
        return m_travelX >= m_minimumTravel;
    default:
        return false;
    }
}

void DirectionChangeStateMachine::OnTentative(double dx, double dy, eGestureDirection direction) {
    if (direction == directionNone) {
        CorvTrace2(3, "-- outside of angle snapping range. New state = ConfirmedDirection.\n");
        m_state = ConfirmedDirection;
    } else if (direction == m_confirmed) {
        CorvTrace2(3, "-- back to confirmed direction. New state = ConfirmedDirection.\n");
        m_state = ConfirmedDirection;
    } else if (direction == m_tentative) {
        m_travelX += dx;
        m_travelY += dy;
        if (EnoughTravel()) {
            CorvTrace2(3, "-- accumulated travel = (%f, %f) enough. New state = ConfirmedDirection.\n", m_travelX,
                       m_travelY);
            CorvTrace2(3, "-- new confirmed direction: %s\n", GestureDirectionNameOf(m_tentative));
            m_confirmed = m_tentative;
            m_state = ConfirmedDirection;
        } else {
            CorvTrace2(3, "-- accumulated travel = (%f, %f) not enough yet.\n", m_travelX, m_travelY);
        }
    } else {
        CorvTrace2(3, "-- changing direction to %s, remaining tentative.\n", GestureDirectionNameOf(direction));
        m_tentative = direction;
        m_travelX = m_travelY = 0.0;
    }
}

} // namespace gesture
