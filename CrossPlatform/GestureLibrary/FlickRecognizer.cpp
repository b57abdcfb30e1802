/*
 * Turns successive touch frames into flick starts and stops. ProcessFrame passes the current and
 * the previous frame through RejectFingers, packs both with their finger counts into a Context and
 * dispatches it to the handler of the current state. While the count is steady the handlers gather
 * travel and velocity; when it drops, those last measures decide whether a flick is reported.
 * Results leave through the GestureInfo passed in. Stops and timeouts are checked only when a
 * frame arrives, so a running flick needs further frames to end.
 */
#include "CrossPlatform/GestureLibrary/FlickRecognizer.h"

#include <algorithm>
#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"

namespace gesture {

namespace {
constexpr double kDegreesPerRadian = 180.0 / kPi;
// Length of the grace period after a fast but undecided lift. Set on frame k, it permits a
// one-finger flick on frames k+1 to k+4.
constexpr int kFramesForOneFingerFlick = 4;
} // namespace

FlickRecognizer::FlickRecognizer(GestureEngineImpl* engine) : RecognizerMachine(engine) {
    CorvTrace2(3, "FlickRecognizer::FlickRecognizer() initial state = NoGesture\n");
    RegisterProperties(engine, GestureFlick, kProperties);
}

const char* FlickRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoFingers: return "NoFingers";
    case FingersDown: return "FingersDown";
    }
    return "unknown state";
}

// Drops the travel and velocity per finger but keeps the state, the direction filter and the
// highest velocity. With no velocities left, LiftedFingerWasFastest returns false until they are
// measured again.
void FlickRecognizer::ClearMaps() {
    m_distances.clear();
    m_velocities.clear();
}

// ---- frames ----

void FlickRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    GestureRecognizer::ProcessFrame(frame, info);
    GestureEngineImpl* engine = Engine();
    if (!engine->GetProperty<bool>(FLICK_GESTURE_ENABLE) || !frame) return;
    if (engine->GetProperty<bool>(FLICK_TEMPORARY_DISABLE)) {
        CorvTrace2(3, "FlickRecognizer::ProcessFrame(): temporarily disabled.\n");
        // Travel from before the pause must not count towards a flick after it.
        ClearMaps();
        return;
    }
    CorvTrace2(3, "FlickRecognizer::ProcessFrame() before rejecting: %d\n", frame->PointCount());
    Context context{frame, &info, {}, {}};
    context.current = RejectFingers(frame);
    if (!context.current) return;
    const TouchFramePtr rawPrevious = engine->PreviousFrame();
    // The previous frame is filtered again now rather than remembered, so both counts come from
    // the same rejection mode even if a subclass has just switched it.
    if (rawPrevious) context.previous = RejectFingers(rawPrevious);
    CorvTrace2(3, "FlickRecognizer::ProcessFrame() after rejecting: %d\n", context.current->PointCount());
    context.n = context.current->PointCount();
    // Without a previous frame the count is 0, so fingers on the very first frame are treated as a
    // landing.
    context.m = context.previous ? context.previous->PointCount() : 0;
    context.rawN = frame->PointCount();
    context.rawM = rawPrevious ? rawPrevious->PointCount() : 0;

    context.oneFingerAllowed = engine->GetProperty<bool>(FLICK_ONE_FINGER_ENABLED);
    // Counts down the grace period opened by FingersStillDown. It overrides
    // FLICK_ONE_FINGER_ENABLED for this frame, and the last frame (1 to 0) still allows the flick
    // while it takes one-finger scrolling back.
    if (m_nNumberOfFramesToAllowOneFingerFlick > 0) {
        --m_nNumberOfFramesToAllowOneFingerFlick;
        CorvTrace2(3, "FlickRecognizer::ProcessFrame(): m_nNumberOfFramesToAllowOneFingerFlick = %d\n",
                   m_nNumberOfFramesToAllowOneFingerFlick);
        context.oneFingerAllowed = true;
        if (m_nNumberOfFramesToAllowOneFingerFlick == 0) AllowOneFingerScrolling(false);
    }
    Dispatch(FrameEvent, context);
}

void FlickRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoFingers: HandleNoFingers(event, context); return;
    case FingersDown: HandleFingersDown(event, context); return;
    }
    CorvTrace2(1, "FlickRecognizer: bug: event %u in unknown state %u\n", static_cast<unsigned>(event),
               static_cast<unsigned>(m_state));
}

void FlickRecognizer::HandleNoFingers(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent:
        // Only a landing on an empty surface starts a stroke. If fingers were already counted in
        // the previous frame, the machine stays in NoFingers until they have lifted.
        if (context.n > 0 && context.m == 0) {
            CorvTrace2(3, "FlickRecognizer::ProcessFrame(NoFingers, %d fingers): New state = FingersDown\n", context.n);
            m_state = FingersDown;
            m_distances.clear();
            // The average direction must come from this stroke alone, so the samples of the last
            // one go.
            m_directionFilter.Clear();
            if (m_flickOngoing) {
                CorvTrace2(3, "  FlickRecognizer::ProcessFrame(NoFingers, 0 => %d points). Flick ongoing, stopping "
                              "it.\n",
                           context.n);
                // Keeps the time of the first landing. The flag is cleared by an empty frame in
                // NoFingers, not by the lifting frame itself, so a finger that returns on the very
                // next frame continues the same stop period.
                if (!m_flickStopTriggered) {
                    CorvTrace2(3, "  Flick stop was triggered.\n");
                    m_flickStopTriggered = true;
                    m_flickStopTime = context.current->TimeStamp();
                }
            }
        } else if (context.n == 0) {
            FlickTimeoutCheck(context.current, *context.info);
            m_flickStopTriggered = false;
        }
        return;
    case StartEvent: return;
    }
}

void FlickRecognizer::HandleFingersDown(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent:
        if (context.n == 0) {
            FingersLifted(context);
        } else {
            FingersStillDown(context);
        }
        return;
    case StartEvent: return;
    }
}

// Decides the case where no counted finger is left. Each path ends in NoFingers, and a path that
// reports no new flick checks the timeout of a running one.
void FlickRecognizer::FingersLifted(Context& c) {
    const double minimumVelocity = Engine()->GetProperty<double>(MINIMUM_FLICK_VELOCITY);
    // The raw count must drop by as many fingers as were counted, or the fingers were merely
    // rejected. With m = 2, raw 3 to 1 is a real lift beside a rejected finger, while raw 3 to 3
    // is not a lift. A single finger also needs permission from the property or the grace period.
    if (((c.m == 2 || c.m == 3) || (c.m == 1 && c.oneFingerAllowed)) && c.rawM - c.rawN == c.m) {
        CorvTrace2(3, "  - highest finger velocity: %f\n", m_highestVelocity);
        // The velocity dates from the last frame pair with equal counts, since lifting frames do
        // not update it.
        if (std::fabs(m_highestVelocity) >= minimumVelocity && CanPerformALiftingFlick()) {
            CorvTrace2(3, "FlickRecognizer::ProcessFrame(FingersDown, no fingers). New state = NoFingers\n");
            m_state = NoFingers;
            ReportAFlick(c.current, *c.info, c.m);
        } else {
            CorvTrace2(3, "FlickRecognizer::ProcessFrame(FingersDown, no fingers). Flick criteria not met. New state "
                          "= NoFingers\n");
            m_state = NoFingers;
            FlickTimeoutCheck(c.current, *c.info);
        }
        CorvTrace2(3, "  setting m_nNumberOfFramesToAllowOneFingerFlick to 0.\n");
        // The stroke is decided either way, so the rest of the grace period and the scrolling
        // permission end with it.
        m_nNumberOfFramesToAllowOneFingerFlick = 0;
        AllowOneFingerScrolling(false);
        return;
    }
    CorvTrace2(3, "FlickRecognizer::ProcessFrame(FingersDown, no fingers). %d to %d fingers. New state = NoFingers\n",
               c.m, 0);
    m_state = NoFingers;
    FlickTimeoutCheck(c.current, *c.info);
}

void FlickRecognizer::FingersStillDown(Context& c) {
    GestureEngineImpl* engine = Engine();
    const uint64_t t = c.current->TimeStamp();
    if (m_flickStopTriggered && m_flickOngoing) {
        CorvTrace2(3, "FlickRecognizer::ProcessFrame(FingersDown, %d points): flick stop in progress...\n", c.n);
        // Strictly longer: with a stop time of 30, a landing at 1000 stops the flick at 1031 but
        // not at 1030. The max keeps a negative setting from turning into a huge unsigned limit.
        if (t - m_flickStopTime > static_cast<uint64_t>(std::max(0, engine->GetProperty<int>(FLICK_STOP_TIME)))) {
            CorvTrace2(3, "  FlickRecognizer::ProcessFrame(FingersDown, %d points). Flick stop long enough, stopping "
                          "it.\n",
                       c.n);
            ReportGesture(c.current, *c.info, gestureStopped);
            m_flickOngoing = false;
        }
    }
    CorvTrace2(3, "FlickRecognizer::ProcessFrame(FingersDown, %d points).\n", c.n);
    // Travel is updated before the lift is judged below. On a lift it adds nothing, but it may
    // clear the map if the finger ids changed.
    AccumulateDistances(c.current, c.previous);
    if (c.n == c.m) {
        CalculateVelocities(c.current, c.previous);
        return;
    }
    // Both counts must fall by exactly one, as in 3 to 2. If only the filtered count falls, a
    // finger was rejected, not lifted.
    const bool oneLifted = c.rawM - c.rawN == 1 && c.m == c.n + 1;
    if (!oneLifted) {
        // Going from 1 to 2 fingers ends a running flick at once, without waiting for
        // FLICK_STOP_TIME. Other count changes that are not a clean lift of one finger do nothing.
        if (c.m > 0 && c.m < c.n && m_flickOngoing) {
            CorvTrace2(3, "FlickRecognizer::ProcessFrame(FingersDown, %d => %d points): fingers added, stopping flick.\n",
                       c.m, c.n);
            ReportGesture(c.current, *c.info, gestureStopped);
            m_flickOngoing = false;
        }
        return;
    }
    const double minimumVelocity = engine->GetProperty<double>(MINIMUM_FLICK_VELOCITY);
    if (std::fabs(m_highestVelocity) < minimumVelocity) {
        CorvTrace2(3, "  %d => %d finger flick detected, but velocity %g not at threshold %g.\n", c.m, c.n,
                   m_highestVelocity, minimumVelocity);
        return;
    }
    for (const auto& [id, velocity] : m_velocities) {
        const auto travelled = m_distances.find(id);
        CorvTrace2(3, "  finger %d velocity: %g traveled distance: %g\n", id, velocity,
                   travelled != m_distances.end() ? travelled->second : 0.0);
    }
    // The state stays FingersDown after this report because fingers remain. Their later lift is
    // then judged by FingersLifted.
    if (LiftedFingerWasFastest(c.current, c.previous) && CanPerformAFlick(c.current)) {
        ReportAFlick(c.current, *c.info, c.m);
        return;
    }
    CorvTrace2(3, "  possible flick detected, but not enough distance difference.\n");
    // Reached when the lifted finger was not the fastest, its direction is disabled or the travel
    // was too alike. The fingers may be leaving one after the other, so the last one gets a few
    // frames to complete the flick by itself.
    m_nNumberOfFramesToAllowOneFingerFlick = kFramesForOneFingerFlick;
    CorvTrace2(3, "  set m_nNumberOfFramesToAllowOneFingerFlick to %d\n", kFramesForOneFingerFlick);
    AllowOneFingerScrolling(true);
}

// ---- measures ----

void FlickRecognizer::DirectionFilter(vector2f& v) const {
    if (!Engine()->GetProperty<bool>(FLICK_HORZ_ENABLE)) v.x = 0.0;
    if (!Engine()->GetProperty<bool>(FLICK_VERT_ENABLE)) v.y = 0.0;
}

// Adds this frame's movement to each finger's travel. This is path length, not net displacement,
// so moving out and back counts twice. The caller passes at least one current finger, so equal
// counts also mean that previous is not null.
void FlickRecognizer::AccumulateDistances(const TouchFramePtr& current, const TouchFramePtr& previous) {
    const int n = current->PointCount();
    const int m = previous ? previous->PointCount() : 0;
    if (n != m) {
        // A new finger restarts the measurement for all, so that every finger's travel covers the
        // same span.
        if (n > m) {
            m_distances.clear();
        } else if (n > 0) {
            for (int i = 0; i < n; ++i) {
                // After a lift the travel is kept for the flick decision, but only if each
                // remaining finger was there before. Ids 1 and 2 followed by 3 alone is a new
                // touch, and the map is cleared.
                if (!previous->HasFingerId(current->Point(i).fingerId)) {
                    m_distances.clear();
                    break;
                }
            }
        }
        return;
    }
    if (current->AllFingersResting()) {
        CorvTrace2(3, "FlickRecognizer::AccumulateDistances(). All %d fingers are resting. Clearing distance map.\n", n);
        // Movement before a rest does not count, so a flick has to build its distance after the
        // pause.
        m_distances.clear();
        return;
    }
    if (!current->FingerIdsMatch(previous)) {
        m_distances.clear();
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int id = current->Point(i).fingerId;
        vector2f d;
        if (!current->DisplacementVectorFromId(id, d)) continue;
        // Filtered before the length is taken, so a disabled axis adds no travel: (0.03, 0.04)
        // adds 0.05, but only 0.03 with vertical flicks off.
        DirectionFilter(d);
        m_distances[id] += d.length();
    }
}

// Measures the fastest finger and derives the flick's velocity and angles from it. Called only
// with equal counts, which leaves the values of the last steady frame in place when a finger
// lifts.
void FlickRecognizer::CalculateVelocities(const TouchFramePtr& current, const TouchFramePtr& previous) {
    if (!previous) return;
    int fastest = -1;
    // With no fastest finger, the highest velocity, flick velocity and angles keep their earlier
    // values.
    if (!current->CalculateVelocities(previous, m_velocities, fastest) || fastest == -1) return;
    m_fastestFinger = fastest;
    m_highestVelocity = m_velocities[fastest];
    const TouchPoint now = current->PointFromId(fastest);
    const TouchPoint before = previous->PointFromId(fastest);
    m_flickVelocity = {now.x - before.x, now.y - before.y};
    // The filter and both angles use the full movement, before disabled axes are zeroed below.
    // Otherwise a vertical stroke would no longer look vertical to DirectionAllowed.
    const vector2f filtered = m_directionFilter.Filter(m_flickVelocity);
    m_instantAngle = m_flickVelocity.vectorAngle() * kDegreesPerRadian;
    m_filteredAngle = filtered.vectorAngle() * kDegreesPerRadian;
    CorvTrace2(3, "... highest velocity for frame %d: %g (vx=%f, vy=%f), instant angle = %f, filtered angle = %f\n",
               static_cast<int>(current->FrameNumber()), m_highestVelocity, m_flickVelocity.x, m_flickVelocity.y,
               m_instantAngle, m_filteredAngle);
    DirectionFilter(m_flickVelocity);
    // Scales the movement from per frame to per second: 0.02 in 8 ms becomes 2.5. Equal time
    // stamps would divide by zero, so the movement then stays unscaled.
    if (current->TimeStamp() != previous->TimeStamp()) {
        const double dt = static_cast<double>(current->TimeStamp()) - static_cast<double>(previous->TimeStamp());
        m_flickVelocity = m_flickVelocity * (1000.0 / dt);
    }
}

// Checks the averaged direction against the enabled axes. Only a result of left, right, up or down
// can be refused; an angle that snaps to none of them passes even with an axis disabled.
bool FlickRecognizer::DirectionAllowed() {
    const eGestureDirection d = SnapAngle(m_filteredAngle, Engine()->GetProperty<double>(FLICK_ANGLE_SNAPPING));
    if ((d == directionLeft || d == directionRight) && !Engine()->GetProperty<bool>(FLICK_HORZ_ENABLE)) {
        CorvTrace2(3, "FlickRecognizer::CanPerformAFlick(). Horizontal flicks disabled. Direction %s not allowed. Not "
                      "reporting flick.\n",
                   GestureDirectionNameOf(d));
        return false;
    }
    if ((d == directionUp || d == directionDown) && !Engine()->GetProperty<bool>(FLICK_VERT_ENABLE)) {
        CorvTrace2(3, "FlickRecognizer::CanPerformAFlick(). Vertical flicks disabled. Direction %s not allowed. Not "
                      "reporting flick.\n",
                   GestureDirectionNameOf(d));
        return false;
    }
    return true;
}

bool FlickRecognizer::LiftedFingerWasFastest(const TouchFramePtr& current, const TouchFramePtr& previous) const {
    if (!previous) return false;
    int lifted = -1;
    int missing = 0;
    for (int i = 0; i < previous->PointCount(); ++i) {
        const int id = previous->Point(i).fingerId;
        if (!current->HasFingerId(id)) {
            lifted = id;
            ++missing;
        }
    }
    // With two fingers gone there is no single finger to compare, so the answer is no.
    if (missing != 1) return false;
    const auto it = m_velocities.find(lifted);
    // Exact comparison works because m_highestVelocity is a copy of an entry in this map and the
    // lifting frame changes neither. A finger tied for fastest passes too.
    return it != m_velocities.end() && it->second == m_highestVelocity;
}

// Judges a lift that leaves fingers behind, by how far the longest travel exceeds the second
// longest. With a minimum of 0.05, travels of 0.12 and 0.04 pass (0.08), while 0.12 and 0.09 do
// not (0.03), as fingers moving together are not a flick here.
bool FlickRecognizer::CanPerformAFlick(const TouchFramePtr&) {
    if (!DirectionAllowed()) return false;
    int highestId = -1;
    double highest = 0.0;
    for (const auto& [id, distance] : m_distances) {
        if (distance > highest) {
            highest = distance;
            highestId = id;
        }
    }
    // A lone finger has no rival, so next stays 0 and its whole travel counts. An empty map gives
    // a difference of 0.
    double next = 0.0;
    for (const auto& [id, distance] : m_distances) {
        if (id != highestId) next = std::max(next, distance);
    }
    const double difference = highest - next;
    CorvTrace2(3, "FlickRecognizer::CanPerformAFlick() highest distance=%f, next highest=%f, difference=%f\n", highest,
               next, difference);
    if (difference >= Engine()->GetProperty<double>(FLICK_MINIMUM_DISTANCE)) {
        CorvTrace2(3, "  relative distance (%f) is good enough.\n", difference);
        return true;
    }
    CorvTrace2(3, "  relative distance (%f) is too little. Ignoring flick.\n", difference);
    return false;
}

// With all fingers gone, the longest travel alone must reach the minimum. Travels of 0.12 and
// 0.09, refused by CanPerformAFlick at 0.05, pass here.
bool FlickRecognizer::CanPerformALiftingFlick() {
    if (!DirectionAllowed()) return false;
    double largest = 0.0;
    for (const auto& [id, distance] : m_distances) {
        CorvTrace2(3, "  finger %d traveled distance: %g\n", id, distance);
        largest = std::max(largest, distance);
    }
    const double minimum = Engine()->GetProperty<double>(FLICK_MINIMUM_DISTANCE);
    if (largest >= minimum) {
        CorvTrace2(3, "  traveled distance (%f) is good enough.\n", largest);
        return true;
    }
    CorvTrace2(3, "  traveled distance (%f) is too little (minimum: %f). Ignoring flick.\n", largest, minimum);
    return false;
}

// ---- reports ----

void FlickRecognizer::ReportAFlick(const TouchFramePtr& current, GestureInfo& info, int previousCount) {
    CorvTrace2(3, "  %d => %d finger flick, fastest finger velocity = %f, finger id = %d, velocity = (%g, %g)\n",
               previousCount, current->PointCount(), m_highestVelocity, m_fastestFinger, m_flickVelocity.x,
               m_flickVelocity.y);
    ReportGesture(current, info, gestureTracking);
    m_flickOngoing = true;
    m_flickStartTime = current->TimeStamp();
    // After a 2 to 1 flick the remaining finger must not stop it through an older landing. Only a
    // landing on an empty surface arms the stop again.
    m_flickStopTriggered = false;
}

// Fills info for both starts and stops. A stop carries the velocity and direction measured last,
// which may belong to movement after the flick began.
void FlickRecognizer::ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) {
    info.gestureId = GestureId();
    info.velocityX = m_flickVelocity.x;
    info.velocityY = m_flickVelocity.y;
    const vector2f centroid = frame->Centroid();
    info.x = centroid.x;
    info.y = centroid.y;
    info.confidence = kNonExclusiveConfidence;
    info.status = status;
    const double tolerance = Engine()->GetProperty<double>(FLICK_ANGLE_SNAPPING);
    info.initialDirection = SnapAngle(m_filteredAngle, tolerance);
    if (status == gestureTracking) {
        // Only a start has its velocity adjusted to the snapped direction; a stop reports it as
        // measured.
        SnapCoordinates(info.initialDirection, info.velocityX, info.velocityY);
        CorvTrace2(3, "  flick started, fastest finger angle: %f - direction = %s, reported velocity = (%f, %f)\n",
                   m_filteredAngle, GestureDirectionNameOf(info.initialDirection), info.velocityX, info.velocityY);
    }
}

// Ends a flick that has run for FLICK_TIMEOUT. It is called only on frames without counted
// fingers: with a timeout of 10000, a flick begun at 5000 ends on the first such frame from 15000
// on.
void FlickRecognizer::FlickTimeoutCheck(const TouchFramePtr& frame, GestureInfo& info) {
    if (!m_flickOngoing) return;
    const uint64_t elapsed = frame->TimeStamp() - m_flickStartTime;
    if (elapsed < static_cast<uint64_t>(std::max(0, Engine()->GetProperty<int>(FLICK_TIMEOUT)))) return;
    CorvTrace2(3, "FlickRecognizer::ProcessGestureTimeout(NoFingers, %d fingers): %d elapsed. Stopping gesture.\n",
               frame->PointCount(), static_cast<int>(elapsed));
    m_flickOngoing = false;
    ReportGesture(frame, info, gestureStopped);
}

void FlickRecognizer::AllowOneFingerScrolling(bool allow) {
    CorvTrace2(3, "FlickRecognizer::AllowOneFingerScrolling(%d)\n", allow ? 1 : 0);
    std::vector<eGestureId> gestures;
    Engine()->GetGestures(gestures);
    // The scroll property is touched only if the engine lists the pan gesture; otherwise the
    // request is dropped.
    if (std::find(gestures.begin(), gestures.end(), GesturePanScroll) == gestures.end()) return;
    Engine()->SetProperty<bool>(std::string("SCROLL_GESTURE_ONE_FINGER_MODE"), allow);
}

// Accepts all fingers. An override may return a reduced frame; a null result for the current frame
// makes ProcessFrame skip it.
TouchFramePtr FlickRecognizer::RejectFingers(const TouchFramePtr& frame) { return frame; }

} // namespace gesture
