#pragma once
// Decides whether a change of scrolling direction is real: a reversal on the
// same axis is taken at once, a turn onto the other axis only after the
// minimum travel in the new direction.
//
//   ConfirmedDirection --orthogonal direction--> TentativeDirection
//   TentativeDirection --none / confirmed / enough travel--> ConfirmedDirection

#include "CrossPlatform/GestureLibrary/GestureEnums.h"
#include "CrossPlatform/GestureLibrary/Logger.h"

namespace gesture {

class DirectionChangeStateMachine : public Logger {
public:
    enum State { ConfirmedDirection = 0, TentativeDirection = 1 };

    explicit DirectionChangeStateMachine(GestureEngineImpl* engine) : Logger(engine) {}

    void TouchEvent(double dx, double dy, eGestureDirection direction);
    void SetConfirmedDirection(eGestureDirection direction);
    eGestureDirection GetConfirmedDirection() const { return m_confirmed; }
    bool IsDirectionChanging() const { return m_state == TentativeDirection; }
    void SetMinimumTravel(double travel) { m_minimumTravel = travel; }
    static bool IsOrthogonal(eGestureDirection a, eGestureDirection b);

private:
    void OnConfirmed(eGestureDirection direction);
    void OnTentative(double dx, double dy, eGestureDirection direction);
    bool EnoughTravel() const;

    eGestureDirection m_confirmed = directionNone;
    eGestureDirection m_tentative = directionNone;
    double m_minimumTravel = 0.0;
    State m_state = ConfirmedDirection;
    double m_travelX = 0.0;
    double m_travelY = 0.0;
};

} // namespace gesture
