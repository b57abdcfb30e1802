#pragma once
// Base of every gesture recognizer: a small state machine for one gesture id
// that the engine runs once per frame, starts, blocks and resumes.

#include <cstdint>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEnums.h"
#include "CrossPlatform/GestureLibrary/GestureInfo.h"
#include "CrossPlatform/GestureLibrary/Logger.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

class GestureRecognizer : public Logger {
public:
    explicit GestureRecognizer(GestureEngineImpl* engine) : Logger(engine), m_engine(engine) {}

    // Fills info with a fresh record carrying the engine's surface size.
    virtual void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info);
    virtual void Block();
    virtual void Resume(const TouchFramePtr& frame);
    virtual bool StartGesture(const TouchFramePtr& frame) = 0;
    virtual bool RequestStopGesture() { return false; }
    virtual eGestureId GestureId() const = 0;
    virtual bool IsPrivate() const { return false; }
    // Whether the recognizer, being active, claims the surface; fills allowed
    // with the gestures that may run beside it.
    virtual bool IsExclusive(std::vector<eGestureId>& allowed) = 0;
    virtual void Reset() {}
    virtual bool IsActive() const { return false; }

    GestureEngineImpl* Engine() const { return m_engine; }
    bool IsBlocked() const { return m_blocked; }
    void SetLastStartedGestureFrameNumber(uint64_t frameNumber) { m_lastStartedGestureFrameNumber = frameNumber; }
    uint64_t LastStartedGestureFrameNumber() const { return m_lastStartedGestureFrameNumber; }

    // Counts remaining milliseconds down by the time between the two frames.
    void ManageCountdown(const TouchFramePtr& current, const TouchFramePtr& previous, uint32_t& remaining) const;
    // Angle in degrees (90 up) to a direction within the tolerance; strict bounds.
    static eGestureDirection SnapAngle(double angle, double tolerance);
    static void SnapCoordinates(eGestureDirection direction, double& x, double& y);

private:
    uint64_t m_lastStartedGestureFrameNumber = 0;
    GestureEngineImpl* m_engine;
    bool m_blocked = false;
};

} // namespace gesture
