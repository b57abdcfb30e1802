/*
 * Declares the state that carries a thumb decision from one touch frame to the next. Frames come
 * in through TagRejectedFingers, gesture status and property changes through the two sink methods,
 * and all of them act on the same members. Thumb ids use -1 for none. gestureInProgress selects
 * between holding a known thumb and looking for a new one.
 */
#pragma once
// Finds a thumb resting near the lower edge of a touchpad and tags it as
// rejected and as thumb; keeps rejecting it while a gesture runs, can be
// locked onto it, and announces a rejected lone thumb through a property.

#include <vector>

#include "CrossPlatform/GestureLibrary/FingerRejector.h"
#include "CrossPlatform/GestureLibrary/FingerTimeTracker.h"
#include "CrossPlatform/GestureLibrary/GestureEventSink.h"
#include "CrossPlatform/GestureLibrary/PropertyChangeSink.h"

namespace gesture {

class TouchPadThumbRejector : public FingerRejector, public GestureEventSink, public PropertyChangeSink {
public:
    // OnPropertyChange switches on these ids and the engine is queried by them, so they must stay
    // distinct.
    enum PropertyId : uint32_t {
        MaximumYRange = 10005,
        MinimumXRange = 10006,
        MaximumYRange4Fingers = 10007,
        VerticalDistanceThumbFingers = 10008,
        MotionThreshold = 10009,
        Enabled = 10010,
        Locked = 10011,
        MinimumTime = 10012,
        ThumbAloneRejectedEvent = 10013,
        RightHandedOnly = 10014,
    };

    TouchPadThumbRejector(GestureEngineImpl* engine, double scale);
    void TagRejectedFingers(const TouchFramePtr& frame) override;
    void OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& info,
                        std::shared_ptr<GestureInfo>& extra) override;
    void OnPropertyChange(const SEngineProperty& property) override;

    void Reset(bool clicking);
    void Lock(bool lock);
    // Expects x from 0 to 1 and y from 0 at the lower edge up to Aspect().
    double GetMinimumThumbHeight(double x, double y);

private:
    void QueryTouchDeviceInfo();
    void AccumulateThumbMotion(const TouchFramePtr& frame, int fingerId);
    bool IsValidThumbAndFingersConfiguration(const TouchFramePtr& frame, const TouchPoint& thumb, double size,
                                             double minimumHeight, const std::vector<int>& idsX);
    bool IsThumbBiggerThanOtherFingers(const TouchPoint& thumb, const TouchFramePtr& frame, double minimumHeight,
                                       double margin) const;
    void CalculateFingerParameters(const TouchFramePtr& frame, int thumbId, const std::vector<int>& idsX,
                                   double& span, double& spread, double& thumbDistance) const;
    bool LongEnough(uint64_t duration) const;
    double Aspect() const;
    void Reject(const TouchFramePtr& frame, int fingerId, bool asThumb);

    bool clickingInLastFrame = false;
    // Finger rejected in the latest tagged frame; rewritten by each non-empty frame while enabled.
    int lastThumbId = -1;
    TouchDeviceInfo deviceInfo;
    bool enabled = true;
    // Thumb held through a gesture or lock, even if it would no longer pass the tests.
    int keptThumbId = -1;
    bool gestureInProgress = false;
    bool locked = false;
    vector2f accumulatedMotion;
    FingerTimeTracker fingerTimes;
};

} // namespace gesture
