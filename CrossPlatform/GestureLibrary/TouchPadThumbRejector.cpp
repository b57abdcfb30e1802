/*
 * Decides for each touch frame which contact, if any, is a thumb to be ignored, and marks it in
 * the frame. TagRejectedFingers is the hub: it updates the finger times, handles clicks, then a
 * thumb held over from a gesture, then fresh detection by position, contact size, time down and
 * movement. It leaves its choice in lastThumbId, which the next frame's click handling,
 * OnGestureEvent and Lock read. Those last two freeze the choice through keptThumbId and
 * gestureInProgress, which switches fresh detection off. Gesture events and locks thus act on the
 * result of the latest tagged frame.
 */
#include "CrossPlatform/GestureLibrary/TouchPadThumbRejector.h"

#include <algorithm>
#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"

namespace gesture {

namespace {

constexpr char kEnabledName[] = "TOUCHPAD_THUMB_REJECTOR_ENABLED";
constexpr char kLockedName[] = "TOUCHPAD_THUMB_REJECTOR_LOCKED";

// Smallest contact size of a lone or lower thumb: row r at y = aspect (1 - r/20)
// (row 0 the top edge), column c at x = c/10.
constexpr double gMinimumHeight[21][11] = {
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    {4, 11, 11, 11, 11, 11, 11, 11, 11, 11, 4},
    {4, 11, 11, 11, 11, 11, 11, 11, 11, 11, 4},
    {4, 11, 11, 11, 11, 11, 11, 11, 11, 11, 4},
    {4, 11, 11, 11, 11, 11, 11, 11, 11, 11, 4},
    {4, 11, 11, 11, 11, 11, 11, 11, 11, 11, 4},
    {3.5, 10.5, 10.5, 10.5, 10.5, 10.5, 10.5, 10.5, 10.5, 10.5, 3.5},
    {3, 8, 10, 10, 10, 10, 10, 10, 10, 8, 3},
    {2.5, 5, 6.5, 6.5, 6.5, 6.5, 6.5, 6.5, 6.5, 5, 2.5},
    {2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

struct LengthPropertyRow {
    TouchPadThumbRejector::PropertyId id;
    const char* name;
    double numerator;  // default = numerator / scale
    const char* description;
};

// The numerators are divided by the constructor's scale, which must not be 0, so that they can be
// compared with frame coordinates, where x runs from 0 to 1. With a scale of 100, the y range
// limit of 20 becomes 0.2.
constexpr LengthPropertyRow kLengthProperties[] = {
    {TouchPadThumbRejector::MaximumYRange, "TOUCHPAD_THUMB_REJECTOR_MAXIMUM_Y_RANGE", 20,
     "maximum y range of points other than thumb"},
    {TouchPadThumbRejector::MinimumXRange, "TOUCHPAD_THUMB_REJECTOR_MINIMUM_X_RANGE", 10,
     "minimum x range of points other than thumb"},
    {TouchPadThumbRejector::MaximumYRange4Fingers, "TOUCHPAD_THUMB_REJECTOR_MAXIMUM_Y_RANGE_4FINGERS", 25,
     "maximum y range of points other than thumb, when performing 4 fingers gesture + thumb"},
    {TouchPadThumbRejector::VerticalDistanceThumbFingers, "TOUCHPAD_THUMB_REJECTOR_VERTICAL_DISTANCE_THUMB_FINGERS", 20,
     "minimum vertical distance between the thumb and other fingers"},
    {TouchPadThumbRejector::MotionThreshold, "TOUCHPAD_THUMB_REJECTOR_MOTION_THRESHOLD", 1,
     "if accumulated thumb motion goes beyond this threshold, thumb rejection will not occur"},
};

// A NaN width leaves only the height to go by. The test must come first, because std::max(NaN,
// height) returns its first argument, and ordered comparisons with NaN are false.
double SizeOf(const TouchPoint& p) { return std::isnan(p.width) ? p.height : std::max(p.width, p.height); }

} // namespace

TouchPadThumbRejector::TouchPadThumbRejector(GestureEngineImpl* engine, double scale)
    : FingerRejector(engine), fingerTimes(engine) {
    // A width of 0 marks the device info as not fetched yet; QueryTouchDeviceInfo tests for
    // exactly this value.
    deviceInfo.width = 0;
    for (const auto& row : kLengthProperties) {
        engine->RegisterProperty<double>(row.name, row.id, row.numerator / scale, 0.0, scale, row.description,
                                         GestureEngineEvent, false, true);
    }
    engine->RegisterProperty<bool>(kEnabledName, Enabled, true, false, true, "enables the touchpad thumb rejector",
                                   GestureEngineEvent, false, true);
    engine->RegisterProperty<bool>(kLockedName, Locked, false, false, true, "locks or unlocks the thumb rejector",
                                   GestureEngineEvent, false, true);
    engine->RegisterProperty<int>("TOUCHPAD_THUMB_REJECTOR_MINIMUM_TIME", MinimumTime, 320, 0, 1000,
                                  "amount of time thumb has to remain down before rejection occurs",
                                  GestureEngineEvent, false, true);
    engine->RegisterProperty<int>(
        "TOUCHPAD_THUMB_REJECTOR_THUMB_ALONE_REJECTED_EVENT", ThumbAloneRejectedEvent, 0, 0, 10,
        "property which, when it changes, signals an event that there was a lone thumb that became rejected",
        GestureEngineEvent, false, true);
    engine->RegisterProperty<int>("TOUCHPAD_THUMB_REJECTOR_RIGHT_HANDED_ONLY", RightHandedOnly, 0, 0, 1,
                                  "thumb rejection for right handed people only", GestureEngineEvent, false, true);
    engine->RegisterForGestureEvent(GestureEngineEvent, this);
    // These two properties need action at the moment they change, a reset or a freeze. The
    // thresholds have no subscription, as they are read from the engine when used, so a new value
    // counts from the next frame on.
    engine->RegisterForPropertyChangeEvent(kEnabledName, this);
    engine->RegisterForPropertyChangeEvent(kLockedName, this);
}

// Height over width, which is also the largest y, since y is measured in units of the pad's width:
// 100 wide and 60 high gives 0.6. An unknown width gives 0 instead of a division by zero.
// GetMinimumThumbHeight then uses the top row of its table, and no y of 0 or more passes the
// lower-half test for several fingers.
double TouchPadThumbRejector::Aspect() const {
    const double maxX = static_cast<uint32_t>(deviceInfo.width);
    const double maxY = static_cast<uint32_t>(deviceInfo.height);
    return maxX > 0 ? maxY / maxX : 0.0;
}

// An unset time counts as not long enough. A negative property value is raised to 0 before the
// cast, which would otherwise turn it into a huge unsigned limit. With the default of 320, a
// duration of 319 fails and 320 passes.
bool TouchPadThumbRejector::LongEnough(uint64_t duration) const {
    return duration != FingerTimeTracker::kUnset &&
           duration >= static_cast<uint64_t>(std::max(0, engine->GetProperty<int>(MinimumTime)));
}

// Click handling passes false for asThumb, so its finger is marked as rejected but not as thumb; a
// held thumb and a freshly detected one get both marks.
void TouchPadThumbRejector::Reject(const TouchFramePtr& frame, int fingerId, bool asThumb) {
    frame->SetRejectedFinger(fingerId, true);
    if (asThumb) frame->SetThumbFinger(fingerId, true);
}

// Asks the engine on first need, and again on later calls for as long as the width is still 0.
void TouchPadThumbRejector::QueryTouchDeviceInfo() {
    if (deviceInfo.width == 0) engine->GetTouchDeviceInfo(deviceInfo);
}

void TouchPadThumbRejector::TagRejectedFingers(const TouchFramePtr& frame) {
    // While disabled, neither the finger times nor the last result are updated. They go stale,
    // which is why OnPropertyChange resets everything before enabling again.
    if (!enabled) return;
    int result = -1;
    // A stopped gesture or a released lock only clears gestureInProgress. The held thumb is let go
    // here, at the next frame, before fresh detection runs.
    if (!gestureInProgress && keptThumbId != -1) {
        CorvTrace2(3, "  -- stopped an ongoing gesture.");
        keptThumbId = -1;
    }
    // The tracker has to see this frame before any down duration is asked of it below.
    fingerTimes.OnTouchFrame(frame);
    if (frame->PointCount() == 0) {
        // Without contacts all state starts over. The return also protects front() and back()
        // below, which need a non-empty list.
        Reset(frame->Clicking());
        return;
    }
    QueryTouchDeviceInfo();
    // The two ends of the x order are the only thumb candidates, for clicks as well as for fresh
    // detection.
    const std::vector<int> idsX = frame->SortedPoints(true);
    const int leftId = idsX.front();
    const int rightId = idsX.back();
    const int n = frame->PointCount();
    const bool clicking = frame->Clicking();
    const double motionThreshold = engine->GetProperty<double>(MotionThreshold);
    bool keepMotion = false;

    if (clicking) {
        // While the button stays down, the finger chosen earlier stays rejected without new tests,
        // so a change in its size or position cannot flip the choice in mid-click.
        if (clickingInLastFrame && lastThumbId != -1) {
            Reject(frame, lastThumbId, false);
            CorvTrace2(4, "TouchPadThumbRejector::TagRejectedFingers(). Finger id: %d rejected.", lastThumbId);
            result = lastThumbId;
        } else {
            TouchPoint candidate = frame->PointFromId(leftId);
            if (n >= 2) {
                const TouchPoint left = frame->PointFromId(leftId);
                const TouchPoint right = frame->PointFromId(rightId);
                // Takes the end contact nearer to its own side edge. With left.x = 0.1 and right.x
                // = 0.7 the distances are 0.1 and 0.3, so the left one is chosen; equal distances
                // give the right one.
                candidate = (1 - right.x) > left.x ? left : right;
            }
            bool keep = true;
            if (n == 2) {
                keep = SizeOf(candidate) >= 3 * frame->Point(1).height;
            } else if (n >= 3) {
                // A minimum height of 20 rules out the small-contact shortcut in
                // IsThumbBiggerThanOtherFingers, so here the size comparison cannot be skipped.
                keep = IsValidThumbAndFingersConfiguration(frame, candidate, SizeOf(candidate), 20.0, idsX);
            }
            if (keep && LongEnough(fingerTimes.GetPointDownDuration(candidate.fingerId, frame))) {
                Reject(frame, candidate.fingerId, false);
                CorvTrace2(4, "TouchPadThumbRejector::TagRejectedFingers(). Finger id: %d rejected.", candidate.fingerId);
                result = candidate.fingerId;
            }
        }
    }

    // A held thumb wins over the choice made for a click: it is rejected whatever its size or
    // movement, and result is overwritten so that lastThumbId follows it. If it has left the pad
    // its id is dropped, but gestureInProgress stays set, and no new thumb is sought while it
    // does.
    if (gestureInProgress && keptThumbId != -1) {
        if (frame->HasFingerId(keptThumbId)) {
            CorvTrace2(3, "TouchPadThumbRejector::TagRejectedFingers(). Continuing to reject thumb id: %d", keptThumbId);
            Reject(frame, keptThumbId, true);
            result = keptThumbId;
        } else {
            keptThumbId = -1;
        }
    }

    if (!gestureInProgress && n == 1) {
        const TouchPoint p = frame->Point(0);
        const int id = p.fingerId;
        AccumulateThumbMotion(frame, id);
        const uint64_t duration = fingerTimes.GetPointDownDuration(id, frame);
        if (accumulatedMotion.length() > motionThreshold) {
            CorvTrace2(3, "TouchPadThumbRejector::TagRejectedFingers(%d F). Too much thumb motion (accumulated: %f).", 1,
                       accumulatedMotion.length());
            // Without this the sum would be cleared at the end of the call, and the same finger
            // could be rejected on the next frame after a small movement.
            keepMotion = true;
        } else if (!LongEnough(duration)) {
            CorvTrace2(3, "TouchPadThumbRejector::TagRejectedFingers(%d F). Thumb has not been down long enough (%d [ms]).",
                       1, static_cast<int>(duration));
        } else {
            const double minH = GetMinimumThumbHeight(p.x, p.y);
            const double size = SizeOf(p);
            if (size >= minH) {
                CorvTrace2(3,
                           "TouchPadThumbRejector::TagRejectedFingers(%d F). Rejecting single thick (actual = %f, required = %f) thumb id: %d.",
                           1, size, minH, id);
                Reject(frame, id, true);
                result = id;
                // The value stays at 1 until Reset writes 0, on an empty frame or on enabling.
                // Within one touch sequence this code therefore raises it from 0 to 1 at most
                // once.
                engine->SetProperty<int>(ThumbAloneRejectedEvent, 1);
            }
        }
    } else if (!gestureInProgress && n >= 2 && result == -1 && n <= 5) {
        // Reached only if click handling rejected nothing. The candidate is the lowest contact, as
        // y grows upward from the lower edge, and it must also be the leftmost or rightmost one; a
        // low finger between two others is left alone.
        const std::vector<int> idsY = frame->SortedPoints(false);
        const int c = idsY.front();
        const TouchPoint p = frame->PointFromId(c);
        // RightHandedOnly moves the limit from 0.5 to 1.0. A leftmost contact at x = 0.6 is
        // refused with 0.5 and accepted with 1.0, while a rightmost one at 0.8 is accepted with
        // 0.5 and refused with 1.0.
        const double xlim = engine->GetProperty<int>(RightHandedOnly) != 0 ? 1.0 : 0.5;
        bool thumbPossible = false;
        if (c == leftId) {
            thumbPossible = p.x < xlim;
        } else if (c == rightId) {
            thumbPossible = p.x >= xlim;
        }
        // Limits the search to the lower half of the pad: with an aspect of 0.6, y must be below
        // 0.3.
        if (thumbPossible && p.y < 0.5 * Aspect()) {
            const double minH = GetMinimumThumbHeight(p.x, p.y);
            const double size = SizeOf(p);
            const uint64_t duration = fingerTimes.GetPointDownDuration(c, frame);
            // Has a side effect: it sets keepMotion, so its place in a condition matters. With
            // three or more fingers it runs only after the configuration has passed, so a contact
            // in an unsuitable layout does not keep its motion.
            const auto tooMuchMotion = [&](int fingers) {
                if (accumulatedMotion.length() <= motionThreshold) return false;
                CorvTrace2(3, "TouchPadThumbRejector::TagRejectedFingers(%d F). Too much thumb motion (accumulated: %f).",
                           fingers, accumulatedMotion.length());
                keepMotion = true;
                return true;
            };
            const auto notLongEnough = [&]() {
                CorvTrace2(3,
                           "TouchPadThumbRejector::TagRejectedFingers(%d F). Thumb has not been down long enough (%d [ms]).",
                           2, static_cast<int>(duration));
            };
            // Two contacts leave no line of fingers to measure the thumb against. One that is as
            // large as the table demands needs no comparison with the other.
            if (n == 2 && size >= minH) {
                AccumulateThumbMotion(frame, c);
                if (!tooMuchMotion(2)) {
                    if (LongEnough(duration)) {
                        CorvTrace2(3, "TouchPadThumbRejector::TagRejectedFingers(%d F). Rejecting thick (%f) thumb id: %d", 2,
                                   size, c);
                        Reject(frame, c, true);
                        result = c;
                    } else {
                        notLongEnough();
                    }
                }
            } else if (n == 2) {
                AccumulateThumbMotion(frame, c);
                if (!tooMuchMotion(2) && size >= 3 * frame->Point(1).height) {
                    if (LongEnough(duration)) {
                        CorvTrace2(3, "TouchPadThumbRejector::TagRejectedFingers(). Thumb and 1 finger. Rejecting thick (%f) thumb id: %d",
                                   size, c);
                        Reject(frame, c, true);
                        result = c;
                    } else {
                        notLongEnough();
                    }
                }
            } else {
                // For three to five contacts the layout and the relative size decide. MinimumTime
                // is not consulted, so a thumb that lands together with the fingers can be
                // rejected at once.
                AccumulateThumbMotion(frame, c);
                if (IsValidThumbAndFingersConfiguration(frame, p, size, minH, idsX) && !tooMuchMotion(n)) {
                    CorvTrace2(3, "TouchPadThumbRejector::TagRejectedFingers(). Rejecting thumb id: %d", c);
                    Reject(frame, c, true);
                    result = c;
                }
            }
        }
    }

    // The sum survives only while a thumb is rejected or has moved too far. Otherwise it starts
    // again with each frame, so small movements made before MinimumTime has passed do not add up.
    if (!keepMotion && result == -1) accumulatedMotion = {};
    lastThumbId = result;
    clickingInLastFrame = clicking;
}

void TouchPadThumbRejector::AccumulateThumbMotion(const TouchFramePtr& frame, int fingerId) {
    vector2f d;
    if (!frame->DisplacementVectorFromId(fingerId, d)) return;
    if (frame->PointFromId(fingerId).resting) accumulatedMotion = {};
    accumulatedMotion += d;
    CorvTrace2(3, "   -- accumulated thumb motion: %f", accumulatedMotion.length());
}

// Interpolates between the four table entries around the position. Rows count down from the top
// edge while y grows upward, hence aspect - y. At x = 0.05 and y = 0.25 with an aspect of 0.5, u
// is 0.5 and v is 10, so the result lies midway between 4 and 11, at 7.5. With an unknown aspect v
// is 0, and the top row gives 20.
double TouchPadThumbRejector::GetMinimumThumbHeight(double x, double y) {
    QueryTouchDeviceInfo();
    const double aspect = Aspect();
    const double u = 10 * x;
    const double v = aspect > 0 ? 20 * (aspect - y) / aspect : 0.0;
    // Guard the truncation against values no int can hold.
    const int i = std::isfinite(u) ? static_cast<int>(std::clamp(u, -1.0, 11.0)) : -1;
    const int j = std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0, 21.0)) : -1;
    int col, row;
    double fu = 0, fv = 0;
    // An index of -1 or 11 stands for a position well off the table or not finite. It takes the
    // border column with fu left at 0; the rows below work the same way with -1 and 21.
    if (i < 0) {
        col = 0;
    } else if (i > 10) {
        col = 10;
    } else {
        col = i;
        fu = u - i;
    }
    if (j < 0) {
        row = 0;
    } else if (j > 20) {
        row = 20;
    } else {
        row = j;
        fv = v - j;
    }
    const auto T = gMinimumHeight;
    // The last row and column are handled apart, because the general formula reads row + 1 and col
    // + 1, which would lie outside the table.
    if (col == 10 && row == 20) return T[20][10];
    if (col == 10) return (1 - fv) * T[row][10] + fv * T[row + 1][10];
    if (row == 20) return (1 - fu) * T[20][col] + fu * T[20][col + 1];
    return (1 - fv) * ((1 - fu) * T[row][col] + fu * T[row][col + 1]) +
           fv * ((1 - fu) * T[row + 1][col] + fu * T[row + 1][col + 1]);
}

// Describes the hand by the line through the two outermost fingers other than the thumb: span is
// its length, spread the largest distance of an inner finger from it, thumbDistance that of the
// thumb. idsX must be sorted by x with the thumb at one end; a thumb that is not first is taken to
// be last. Callers must initialize the outputs, since fewer than two ids write none of them and
// exactly two leave spread alone.
void TouchPadThumbRejector::CalculateFingerParameters(const TouchFramePtr& frame, int thumbId,
                                                      const std::vector<int>& idsX, double& span, double& spread,
                                                      double& thumbDistance) const {
    const int n = static_cast<int>(idsX.size());
    if (n < 2) return;
    const bool thumbLeft = idsX[0] == thumbId;
    const TouchPoint T = thumbLeft ? frame->PointFromId(thumbId) : frame->PointFromId(idsX[n - 1]);
    const TouchPoint A = thumbLeft ? frame->PointFromId(idsX[1]) : frame->PointFromId(idsX[0]);
    const TouchPoint B = thumbLeft ? frame->PointFromId(idsX[n - 1]) : frame->PointFromId(idsX[n - 2]);
    span = std::hypot(B.x - A.x, B.y - A.y);
    // Distance of P from the line through A and B. For A (0.3, 0.4), B (0.7, 0.4) and P (0.2, 0.1)
    // it is 0.4 * 0.3 / 0.4 = 0.3. With a single finger besides the thumb, A and B coincide and
    // span is 0, so 0 is returned instead of dividing by it.
    const auto dist = [&](const TouchPoint& P) {
        if (span == 0) return 0.0;
        return std::fabs((B.y - A.y) * (P.x - A.x) - (B.x - A.x) * (P.y - A.y)) / span;
    };
    // Inner fingers start at index 2 when the thumb comes first (thumb, A, inner, B) and at index
    // 1 when it comes last (A, inner, B, thumb).
    const int offset = thumbLeft ? 0 : -1;
    if (n == 3) {
        spread = 0.0;
    } else if (n == 4) {
        spread = dist(frame->PointFromId(idsX[2 + offset]));
    } else if (n == 5) {
        spread = std::max(dist(frame->PointFromId(idsX[2 + offset])), dist(frame->PointFromId(idsX[3 + offset])));
    } else if (n >= 6) {
        spread = 1.0;
    }
    thumbDistance = dist(T);
}

// Five or more contacts, such as a thumb and four fingers, get their own spread limit: with a
// scale of 100 the defaults are 0.25 instead of 0.2. A span equal to its minimum passes, but a
// thumb exactly at the minimum distance does not.
bool TouchPadThumbRejector::IsValidThumbAndFingersConfiguration(const TouchFramePtr& frame, const TouchPoint& thumb,
                                                                double size, double minimumHeight,
                                                                const std::vector<int>& idsX) {
    double span = 0, spread = 0, thumbDistance = 0;
    CalculateFingerParameters(frame, thumb.fingerId, idsX, span, spread, thumbDistance);
    const double maxSpread = engine->GetProperty<double>(frame->PointCount() > 4 ? MaximumYRange4Fingers : MaximumYRange);
    const double minX = engine->GetProperty<double>(MinimumXRange);
    const double minThumbDistance = engine->GetProperty<double>(VerticalDistanceThumbFingers);
    CorvTrace2(3,
               "  -- Non thumb range (x = %f, y = %f), (minX = %f, maxY = %f), thumb dist = %f, min thumb dist = %f. Thumb height = %f",
               span, spread, minX, maxSpread, thumbDistance, minThumbDistance, size);
    return span >= minX && spread < maxSpread && thumbDistance > minThumbDistance &&
           IsThumbBiggerThanOtherFingers(thumb, frame, minimumHeight, 2.0);
}

// minimumHeight is no lower bound for the thumb here; it only decides whether the comparison can
// be skipped, which happens when it and the size are both below 7, as the table allows near the
// lower edge. Otherwise the thumb must exceed the height of every other finger by at least margin:
// with a margin of 2, a thumb of 12 passes beside a finger of 10 and fails beside one of 10.5.
bool TouchPadThumbRejector::IsThumbBiggerThanOtherFingers(const TouchPoint& thumb, const TouchFramePtr& frame,
                                                          double minimumHeight, double margin) const {
    const double size = SizeOf(thumb);
    if (minimumHeight < 7 && size < 7) return true;
    for (int i = 0; i < frame->PointCount(); ++i) {
        const TouchPoint p = frame->Point(i);
        if (p.fingerId != thumb.fingerId && p.height + margin > size) return false;
    }
    return true;
}

void TouchPadThumbRejector::OnGestureEvent(const TouchFramePtr&, const GestureInfo& info,
                                           std::shared_ptr<GestureInfo>&) {
    // A gestureStopped let through here would clear gestureInProgress and so release the locked
    // thumb at the next frame.
    if (locked) {
        CorvTrace2(3, "TouchPadThumbRejector::OnGestureEvent(). Ignoring any event since we are already locked.");
        return;
    }
    const auto trace = [&] {
        CorvTrace2(3, "TouchPadThumbRejector::OnGestureEvent(gesture name: %s, status: %s)", GestureNameOf(info.gestureId),
                   GestureStatusNameOf(info.status));
    };
    // Four-finger swipes freeze the choice as soon as they start, other gestures at their first
    // ongoing event. A thumb already held is not replaced. gestureInProgress is set even if no
    // thumb was tagged, so none is sought in the middle of a gesture.
    if (info.status == gestureStarted &&
        (info.gestureId == Gesture4FingerVerticalSwipe || info.gestureId == Gesture4FingerHorizontalSwipe)) {
        trace();
        gestureInProgress = true;
        if (keptThumbId == -1 && lastThumbId != -1) {
            CorvTrace2(3, "  -- starting a gesture. Will keep rejecting finger id: %d", lastThumbId);
            keptThumbId = lastThumbId;
        }
    } else if (info.status == gestureOngoing && !gestureInProgress) {
        trace();
        gestureInProgress = true;
        if (keptThumbId == -1 && lastThumbId != -1) {
            CorvTrace2(3, "  -- entered an ongoing gesture. Will keep rejecting finger id: %d", lastThumbId);
            keptThumbId = lastThumbId;
        }
    } else if (info.status == gestureStopped && gestureInProgress) {
        trace();
        gestureInProgress = false;
    }
}

void TouchPadThumbRejector::OnPropertyChange(const SEngineProperty& property) {
    switch (property.id) {
    case Locked:
        Lock(property.boolValue);
        break;
    case Enabled:
        if (property.boolValue) Reset(false);
        enabled = property.boolValue;
        break;
    default:
        break;
    }
}

// Locking reuses the gesture state: it holds the last thumb as if a gesture were running. It takes
// effect only if the latest frame tagged a thumb and none is held yet; otherwise locked stays
// false. Unlocking clears gestureInProgress, and the next TagRejectedFingers call lets the thumb
// go.
void TouchPadThumbRejector::Lock(bool lock) {
    if (lock && locked) {
        CorvTrace2(3, "ThumbPadThumbRejector::Lock(true). Already locked. Ignoring.");
    } else if (!lock && !locked) {
        CorvTrace2(3, "ThumbPadThumbRejector::Lock(false). Already unlocked. Ignoring.");
    } else if (!lock) {
        CorvTrace2(3, "ThumbPadThumbRejector::Lock(false). Unlocking thumb rejector.");
        gestureInProgress = false;
        locked = false;
    } else if (keptThumbId == -1 && lastThumbId != -1) {
        CorvTrace2(3, "ThumbPadThumbRejector::Lock(true). Thumb already tagged, will keep rejecting finger id: %d",
                   lastThumbId);
        keptThumbId = lastThumbId;
        gestureInProgress = true;
        locked = true;
    } else {
        CorvTrace2(3, "ThumbPadThumbRejector::Lock(true). Not thumb currently tagged, thus we cannot lock the rejector. Ignoring.");
    }
}

void TouchPadThumbRejector::Reset(bool clicking) {
    clickingInLastFrame = clicking;
    lastThumbId = -1;
    keptThumbId = -1;
    gestureInProgress = false;
    accumulatedMotion = {};
    fingerTimes.Reset();
    // Prepares the property for the next lone thumb, whose rejection then changes it from 0 to 1
    // again.
    engine->SetProperty<int>(ThumbAloneRejectedEvent, 0);
}

} // namespace gesture
