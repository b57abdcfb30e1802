/*
 * Declares a two-state recognizer driven by one call of ProcessFrame per touch frame, together
 * with its tunable properties. The private handlers own the state changes and the measuring, while
 * the virtual methods are the points where a subclass changes which fingers count, when a flick is
 * accepted and what is reported. The measures persist between frames because a flick is judged on
 * the lifting frame from movement seen earlier.
 */
#pragma once
// A quick stroke that ends with the fingers leaving the surface. Watches one
// to three fingers: their travel, the fastest finger's velocity and direction;
// when fingers lift it decides whether they flicked. A flick is reported as a
// non-exclusive candidate (started at once) and stopped later by a finger
// resting on the surface, more fingers landing, or a timeout.
//
//   NoFingers --fingers land--> FingersDown --all lifted--> NoFingers (flick or not)
//   flick ongoing --finger down > FLICK_STOP_TIME / more fingers / FLICK_TIMEOUT--> stopped

#include <cstdint>
#include <map>
#include <vector>

#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of FlickRecognizer's machine.
struct FlickRecognizerMachine {
    static constexpr const char* kName = "FlickRecognizer";
    enum eRecognizerState : uint32_t { NoFingers = 0, FingersDown = 1 };
    // ProcessFrame sends FrameEvent only, and both states ignore StartEvent.
    enum eEvent : uint32_t { FrameEvent, StartEvent };
    static const char* StateName(eRecognizerState state);
};

class FlickRecognizer : public RecognizerMachine<FlickRecognizerMachine> {
public:
    enum ePropertyId : uint32_t {
        MINIMUM_FLICK_VELOCITY = 1300,
        FLICK_TIMEOUT = 1301,
        FLICK_GESTURE_ENABLE = 1302,
        FLICK_STOP_TIME = 1303,
        FLICK_ONE_FINGER_ENABLED = 1304,
        FLICK_MINIMUM_DISTANCE = 1305,
        FLICK_ANGLE_SNAPPING = 1306,
        FLICK_HORZ_ENABLE = 1307,
        FLICK_VERT_ENABLE = 1308,
        FLICK_TEMPORARY_DISABLE = 1309,
    };
    // One row per property id, handed to the engine by the constructor. A new id needs a row here
    // before it can be read through GetProperty.
    static constexpr PropertySpec kProperties[] = {
        {MINIMUM_FLICK_VELOCITY, "MINIMUM_FLICK_VELOCITY", PropertyReal, 0.1, 0.0, 1.0, false, true,
         "Minimum velocity to consider a flick."},
        {FLICK_TIMEOUT, "FLICK_TIMEOUT", PropertyInteger, 10000, 0, 100000, false, true,
         "Time in milliseconds after which a flick gesture stops."},
        {FLICK_GESTURE_ENABLE, "FLICK_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, true,
         "Enables the flick gesture."},
        {FLICK_STOP_TIME, "FLICK_STOP_TIME", PropertyInteger, 30, 0, 1000, false, true,
         "Time in milliseconds a finger must be down to stop a flick."},
        {FLICK_ONE_FINGER_ENABLED, "FLICK_ONE_FINGER_ENABLED", PropertyBoolean, 0, 0, 1, true, false,
         "Enables one finger flicks."},
        {FLICK_MINIMUM_DISTANCE, "FLICK_MINIMUM_DISTANCE", PropertyReal, 0.05, 0.0, 1.0, false, true,
         "Minimum difference in distance traveled to trigger a flick"},
        {FLICK_ANGLE_SNAPPING, "FLICK_ANGLE_SNAPPING", PropertyReal, 15.0, 0.0, 45.0, false, true,
         "Max angle in degrees deviation from orthogonal to report direction."},
        {FLICK_HORZ_ENABLE, "FLICK_HORZ_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
         "Enables flicks on the horizontal axis."},
        {FLICK_VERT_ENABLE, "FLICK_VERT_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
         "Enables flicks on the vertical axis."},
        {FLICK_TEMPORARY_DISABLE, "FLICK_TEMPORARY_DISABLE", PropertyBoolean, 0, 0, 1, false, true,
         "Temporarily disables the flick gesture."},
    };

    explicit FlickRecognizer(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    // Sets no condition of its own; the decision has been made by the time a flick is reported.
    bool StartGesture(const TouchFramePtr&) override { return true; }
    eGestureId GestureId() const override { return GestureFlick; }
    bool IsExclusive(std::vector<eGestureId>&) override { return false; }

    // Called for the current and the previous frame, so an override must treat both alike or the
    // finger counts cannot be compared.
    virtual TouchFramePtr RejectFingers(const TouchFramePtr& frame);
    // Asked when one finger lifts and others stay; CanPerformALiftingFlick is asked when none
    // stay.
    virtual bool CanPerformAFlick(const TouchFramePtr& current);
    virtual bool CanPerformALiftingFlick();
    // An override that refuses the flick must not call the base version, which marks the flick as
    // ongoing.
    virtual void ReportAFlick(const TouchFramePtr& current, GestureInfo& info, int previousCount);
    virtual void ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status);

    bool FlickOngoing() const { return m_flickOngoing; }

protected:
    // Used by a variant that stops looking at frames for a while.
    void ClearMaps();
    // Both angles are in degrees and describe the fastest finger, before disabled axes are
    // removed. The instant one covers a single frame step, the filtered one the smoothed movement.
    double InstantAngle() const { return m_instantAngle; }
    double FilteredAngle() const { return m_filteredAngle; }

private:
    // What one ProcessFrame call passes to the handlers. It holds a reference to the caller's
    // frame and a pointer to its info, so it must not outlive that call.
    struct Context {
        const TouchFramePtr& frame;
        GestureInfo* info = nullptr;
        TouchFramePtr current;
        TouchFramePtr previous;
        // Counted fingers in the current (n) and previous (m) frame after rejection; rawN and rawM
        // are the same before it. Comparing the two pairs tells a lifted finger from one that was
        // merely rejected.
        int n = 0;
        int m = 0;
        int rawN = 0;
        int rawM = 0;
        bool oneFingerAllowed = false;
    };

    void Dispatch(eEvent event, Context& context);
    void HandleNoFingers(eEvent event, Context& context);
    void HandleFingersDown(eEvent event, Context& context);
    void FingersLifted(Context& context);
    void FingersStillDown(Context& context);

    void AccumulateDistances(const TouchFramePtr& current, const TouchFramePtr& previous);
    void CalculateVelocities(const TouchFramePtr& current, const TouchFramePtr& previous);
    void DirectionFilter(vector2f& v) const;
    bool DirectionAllowed();
    bool LiftedFingerWasFastest(const TouchFramePtr& current, const TouchFramePtr& previous) const;
    void FlickTimeoutCheck(const TouchFramePtr& frame, GestureInfo& info);
    void AllowOneFingerScrolling(bool allow);

    // Path length per finger id. A lifted finger's entry survives the lifting frame, because the
    // flick decision needs it.
    std::map<int, double> m_distances;
    // Refreshed only while the finger count is steady, so it still holds the finger that has just
    // lifted.
    std::map<int, double> m_velocities;
    int m_fastestFinger = -1;
    double m_highestVelocity = 0.0;
    // Movement of the fastest finger per second, with disabled axes set to 0.
    vector2f m_flickVelocity;
    // Fed with unscaled movement, and cleared when fingers land on an empty surface.
    LowPassFilter<vector2f, 6, Identity<vector2f>, WeightConstant> m_directionFilter;
    double m_filteredAngle = 0.0;
    double m_instantAngle = 0.0;
    // True from an accepted flick until its stop is reported, which may be long after the fingers
    // have left.
    bool m_flickOngoing = false;
    uint64_t m_flickStartTime = 0;
    // Set when fingers land during a flick; m_flickStopTime is meaningful only while this is true.
    bool m_flickStopTriggered = false;
    uint64_t m_flickStopTime = 0;
    // Frames left in which a single finger may complete a flick; 0 means no grace period is
    // running.
    int m_nNumberOfFramesToAllowOneFingerFlick = 0;
};

} // namespace gesture
