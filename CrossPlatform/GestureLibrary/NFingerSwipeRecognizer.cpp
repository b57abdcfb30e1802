/*
 * Recognizes horizontal and vertical swipes of N fingers with one state machine, whose differences
 * are held in a SwipeAxis. A frame with fingers moves it from NONE to TRACKING, where motion along
 * the axis builds up confidence and is reported together with a start threshold. StartGesture then
 * moves it to INPROGRESS, where progress is reported until the fingers lift or a stop is
 * confirmed. Each handled frame ends in at most one ReportGesture call, which also advances the
 * smoothing filters. Properties are read through the axis offsets, because equal offsets mean
 * different things on the two axes.
 */
#include "CrossPlatform/GestureLibrary/NFingerSwipeRecognizer.h"

#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/StringFormat.h"

namespace gesture {

namespace {
// The flick recognizers' switch that the horizontal swipe mode holds.
constexpr uint32_t kFlickTemporaryDisable = 1309;
// Below these, the horizontal swipe ends cancelled rather than stopped.
constexpr double kStopProgress = 0.3;
constexpr double kStopVelocity = 0.3;
// Velocity that turns the horizontal direction during the swipe.
constexpr double kTurnVelocity = 0.05;

// The first column is the offset from the recognizer's property id base, and the offset list in
// kHorizontalSwipeAxis has to agree with it. The angle tolerance is in degrees, but the worst
// angle between motion vectors is in radians: 2.356 is 135 degrees.
constexpr PropertySpec kHorizontalProperties[] = {
    {4, "%d_FINGER_HORZ_SWIPE_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
     "Enables the %d finger horizontal swipe gesture."},
    {9, "%d_FINGER_HORZ_SWIPE_EXTRA_FINGERS", PropertyBoolean, 0, 0, 1, true, false,
     "Allows extra fingers on %d finger horizontal swipe gesture."},
    {5, "%d_FINGER_HORZ_SWIPE_MAX_ONE_FINGER", PropertyReal, 0.01, 0.0, 1.0, false, true,
     "Maximum distance of one finger motion in %d finger horiz swipe"},
    {6, "%d_FINGER_HORZ_SWIPE_MAX_ONETWO_FINGER", PropertyReal, 0.02, 0.0, 1.0, false, true,
     "Maximum distance of one or two finger motion in %d finger horiz swipe"},
    {7, "%d_FINGER_HORZ_SWIPE_MAX_ONETWOTHREE_FINGER", PropertyReal, 0.03, 0.0, 1.0, false, true,
     "Maximum distance of one or two or three finger motion in %d finger horiz swipe"},
    {8, "%d_FINGER_HORZ_SWIPE_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, true,
     "%d finger swipe (horizontal) confidence."},
    {10, "%d_FINGER_HORZ_SWIPE_MINIMUM_SIGNIFICANT_MOTION", PropertyReal, 0.0, 0.0, 1.0, false, true,
     "Minimum distance to start increasing the confidence value (%d finger horz swipe)"},
    {11, "%d_FINGER_HORZ_SWIPE_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.002, 0.0, 1.0, false, true,
     "Minimum distance to calculate an angle for %d finger horizontal swipe."},
    {12, "%d_FINGER_HORZ_SWIPE_ANGLE_TOLERANCE", PropertyReal, 35.0, 0.0, 90.0, false, true,
     "Angle tolerance (in degrees) for %d finger horizontal swipe"},
    {13, "%d_FINGER_HORZ_SWIPE_CONFIDENCE_THRESHOLD", PropertyReal, 0.02, 0.0, 1.0, false, true,
     "Confidence threshold for %d finger horizontal swipe"},
    {14, "%d_FINGER_HORZ_SWIPE_CONFIDENCE_THRESHOLD_BOOST", PropertyReal, 1.0, 0.0, 10.0, false, true,
     "Confidence threshold boost (multiplication factor, defaults to 1) for %d finger horizontal swipe"},
    {15, "%d_FINGER_HORZ_SWIPE_RESET_IF_RESTING", PropertyBoolean, 0, 0, 1, false, true,
     "Whether %d finger horizontal swipe resets its confidence when all fingers are resting."},
    {16, "%d_FINGER_HORZ_SWIPE_MODE", PropertyBoolean, 0, 0, 1, false, true, "%d finger horizontal swipe mode."},
    {17, "%d_FINGER_HORZ_SWIPE_MINIMUM_FINGER_DISPLACEMENT", PropertyReal, 0.0, 0.0, 1.0, false, true,
     "Minimum accumulated displacement vector length to increase confidence at 100% rate."},
    {18, "%d_FINGER_HORZ_WORST_ANGLE_BETWEEN_MOTION_VECTORS", PropertyReal, 2.356194490192345, 0.0,
     6.283185307179586, false, true,
     "Worst angle between motion vectors to stop increasing confidence for %d F horz swipe"},
};

// Offsets from 10 upward differ from the horizontal table: 10 is the continuous mode here and the
// minimum significant motion there. Code shared by both axes must therefore never use a bare
// offset.
constexpr PropertySpec kVerticalProperties[] = {
    {4, "%d_FINGER_SWIPE_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
     "Enables the %d finger vertical swipe gesture."},
    {9, "%d_FINGER_SWIPE_EXTRA_FINGERS", PropertyBoolean, 0, 0, 1, true, false,
     "Allows extra fingers on %d finger vertical swipe gesture."},
    {5, "%d_FINGER_VERT_SWIPE_MAX_ONE_FINGER", PropertyReal, 0.01, 0.0, 1.0, false, true,
     "Maximum distance of one finger motion in %d finger vert swipe"},
    {6, "%d_FINGER_VERT_SWIPE_MAX_ONETWO_FINGER", PropertyReal, 0.02, 0.0, 1.0, false, true,
     "Maximum distance of one or two finger motion in %d finger vert swipe"},
    {7, "%d_FINGER_VERT_SWIPE_MAX_ONETWOTHREE_FINGER", PropertyReal, 0.03, 0.0, 1.0, false, true,
     "Maximum distance of one, two or three finger motion in %d finger vert swipe"},
    {8, "%d_FINGER_VERT_SWIPE_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, true,
     "%d finger swipe (vertical) confidence."},
    {10, "%d_FINGER_VERT_SWIPE_CONTINUOUS_MODE", PropertyBoolean, 0, 0, 1, true, false,
     "%d finger swipe continuous mode."},
    {11, "%d_FINGER_VERT_SWIPE_MINIMUM_SIGNIFICANT_MOTION", PropertyReal, 0.0, 0.0, 1.0, false, true,
     "Minimum distance to start increasing the confidence value (%d finger vert swipe)"},
    {12, "%d_FINGER_VERT_SWIPE_MINIMUM_DISTANCE_TO_CHANGE_DIRECTION", PropertyReal, 0.05, 0.0, 1.0, false, true,
     "Minimum distance to reverse swipe direction (%d finger vert swipe)"},
    {13, "%d_FINGER_VERT_SWIPE_UP_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
     "Enables the %d finger vertical swipe up gesture."},
    {14, "%d_FINGER_VERT_SWIPE_DOWN_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
     "Enables the %d finger vertical swipe down gesture."},
    {15, "%d_FINGER_VERT_SWIPE_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.002, 0.0, 1.0, false, true,
     "Minimum distance to calculate an angle for %d finger vertical swipe."},
    {16, "%d_FINGER_VERT_SWIPE_ANGLE_TOLERANCE", PropertyReal, 35.0, 0.0, 90.0, false, true,
     "Angle tolerance (in degrees) for %d finger vertical swipe"},
    {17, "%d_FINGER_VERT_SWIPE_CONFIDENCE_THRESHOLD", PropertyReal, 0.05, 0.0, 1.0, false, true,
     "Confidence threshold for %d finger vertical swipe"},
    {18, "%d_FINGER_VERT_SWIPE_CONFIDENCE_THRESHOLD_BOOST", PropertyReal, 1.0, 0.0, 10.0, false, true,
     "Confidence threshold boost (multiplication factor, defaults to 1) for %d finger vertical swipe"},
    {19, "%d_FINGER_VERT_SWIPE_RESET_IF_RESTING", PropertyBoolean, 0, 0, 1, false, true,
     "Whether %d finger vertical swipe resets its confidence when all fingers are resting."},
    {20, "%d_FINGER_VERT_SWIPE_MINIMUM_FINGER_DISPLACEMENT", PropertyReal, 0.0, 0.0, 1.0, false, true,
     "Minimum accumulated displacement vector length to increase confidence at 100% rate."},
    {21, "%d_FINGER_VERT_SWIPE_STOP_TRACKING_IF_ANY_RESTING", PropertyBoolean, 0, 0, 1, false, true,
     "Whether %d finger vertical swipe resets its confidence when any finger is resting during tracking."},
    {22, "%d_FINGER_VERT_WORST_ANGLE_BETWEEN_MOTION_VECTORS", PropertyReal, 2.356194490192345, 0.0,
     6.283185307179586, false, true,
     "Worst angle between motion vectors to stop increasing confidence for %d F vert swipe"},
};

// Decides whether 2 or 3 fingers count as too few for the gesture, so that their travel limit
// applies: 2 fingers for swipes of three or more, 3 fingers for swipes of four or more.
bool HorizontalCountTest(int n, uint64_t fingers) { return n == 2 ? fingers >= 3 : fingers >= 4; }
// Applies the limit whenever the count differs from the gesture's own, so a two-finger swipe done
// with 3 fingers is limited too.
bool VerticalCountTest(int n, uint64_t fingers) { return fingers != static_cast<uint64_t>(n); }

int PointCountOf(const TouchFramePtr& frame) { return frame ? frame->PointCount() : 0; }
uint32_t Time32(const TouchFramePtr& frame) { return static_cast<uint32_t>(frame->TimeStamp()); }
} // namespace

// The offsets are positional and must follow the field order of SwipePropertyOffsets. A 0 means
// that the axis has no such property; here the last five, which belong to vertical swipes, are 0.
// Optional ones have to be tested against 0 before they are read in code that serves both axes.
const SwipeAxis kHorizontalSwipeAxis = {
    true,
    "NFingerHorzSwipeRecognizer",
    {"GESTURE_STATE_NONE", "GESTURE_STATE_TRACKING_NF_HORZ_SWIPE", "GESTURE_STATE_NF_HORZ_SWIPE_INPROGRESS"},
    kHorizontalProperties,
    {4, 9, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 17, 18, 16, 0, 0, 0, 0, 0},
    "%s::StartTracking() \n",
    "%s::Resume()\n",
    "%s::HandleGestureStateTrackingNFHorzSwipe distance too small: %f. Ignoring.\n",
    "  -- horz swipe (%d F) angle factor = %f\n",
    HorizontalCountTest,
};

// The single 0 stands in the swipe mode's place, so vertical swipes neither switch the flicks off
// nor stop after one step.
const SwipeAxis kVerticalSwipeAxis = {
    false,
    "NFingerVertSwipeRecognizer",
    {"GESTURE_STATE_NONE", "GESTURE_STATE_TRACKING_NF_SWIPE_VERTICAL", "GESTURE_STATE_NF_SWIPE_VERTICAL_INPROGRESS"},
    kVerticalProperties,
    {4, 9, 5, 6, 7, 8, 11, 15, 16, 17, 18, 19, 20, 22, 0, 10, 12, 13, 14, 21},
    "%s::StartTracking()\n",
    "%s::Resume\n",
    "%s::HandleGestureStateTrackingNFSwipeUp distance too small: %f. Ignoring.\n",
    "  -- vert swipe (%d F) angle factor = %f\n",
    VerticalCountTest,
};

// With 2 fingers, "%d_FINGER_HORZ_SWIPE_MODE" becomes "2_FINGER_HORZ_SWIPE_MODE". A text without
// "%d" also works, as printf-style formatting ignores surplus arguments.
std::string FillFingerCount(const char* text, uint64_t fingers) {
    // Every '%' that does not start "%d" is doubled, so the text is a safe format.
    std::string format;
    for (const char* c = text; *c != '\0'; ++c) {
        format += *c;
        if (*c == '%' && c[1] != 'd') format += '%';
    }
    return string_format(format.c_str(), static_cast<int>(fingers));
}

void RegisterSwipeProperties(GestureEngineImpl* engine, eGestureId owner, std::span<const PropertySpec> table,
                             uint32_t idBase, uint64_t fingers) {
    for (const PropertySpec& spec : table) {
        // The row is copied because the table is constant. The pointers put into the copy refer to
        // strings that live for this pass of the loop only, so the row is registered within the
        // same pass.
        PropertySpec filled = spec;
        const std::string name = FillFingerCount(spec.name, fingers);
        const std::string description = FillFingerCount(spec.description, fingers);
        filled.name = name.c_str();
        filled.description = description.c_str();
        RegisterProperties(engine, owner, std::span<const PropertySpec>(&filled, 1), idBase);
    }
}

NFingerSwipeRecognizer::NFingerSwipeRecognizer(GestureEngineImpl* engine, uint64_t fingers, eGestureId gesture,
                                               int propertyIdBase, const SwipeAxis& axis)
    : RecognizerMachine(engine, fingers, propertyIdBase), m_axis(axis) {
    CorvTrace2(3, "%s::%s() initial state = GESTURE_STATE_NONE\n", axis.className, axis.className);
    RegisterSwipeProperties(engine, gesture, axis.properties, static_cast<uint32_t>(propertyIdBase), fingers);
    // Splits vertical swipes by finger count. With one or two fingers, a reversal during the swipe
    // is reported as paused or started; with three or more, progress already follows the
    // displacement while tracking, before the gesture has started.
    if (!axis.horizontal) {
        m_reversalMode = fingers < 3;
        m_progressFromTracking = fingers > 2;
    }
}

template <class T>
T NFingerSwipeRecognizer::Property(uint32_t offset) const {
    return Engine()->GetProperty<T>(PropertyId(offset));
}

const char* NFingerSwipeRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case GESTURE_STATE_NONE: return "GESTURE_STATE_NONE";
    case GESTURE_STATE_TRACKING: return "GESTURE_STATE_TRACKING";
    case GESTURE_STATE_INPROGRESS: return "GESTURE_STATE_INPROGRESS";
    }
    return "unknown state";
}

const char* NFingerSwipeRecognizerMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    }
    return "unknown event";
}

// Falls back to NONE without reporting a status or resuming the other gestures, unlike the regular
// end of a swipe.
void NFingerSwipeRecognizer::EndWithoutFrame() {
    m_state = GESTURE_STATE_NONE;
    m_startReported = false;
}

// Keeps the member and the published property equal. Code that assigns m_confidence directly has
// to be followed by a call to this method.
void NFingerSwipeRecognizer::SetConfidence(double confidence) {
    m_confidence = confidence;
    Engine()->SetProperty<double>(PropertyId(m_axis.offsets.confidence), confidence);
}

void NFingerSwipeRecognizer::ChangeState(eRecognizerState state, uint64_t timeStamp) {
    if (state == m_state) return;
    // The start time is stamped on entering TRACKING only; a call with the present state returns
    // above and leaves it alone.
    if (state == GESTURE_STATE_TRACKING) m_trackingStartTime = timeStamp;
    m_state = state;
}

// The empty list means that no other gesture is named as allowed while this swipe is in progress.
bool NFingerSwipeRecognizer::IsExclusive(std::vector<eGestureId>& allowed) {
    allowed.clear();
    return m_state == GESTURE_STATE_INPROGRESS;
}

// Clears what belongs to one attempt. m_prohibitedDirection is left alone, because it has to
// outlast the swipe that set it until all fingers are lifted. The horizontal direction needs no
// reset, as each tracking report sets it anew. The angle tracker's minimum displacement is read
// again here, so a changed property takes effect with the next attempt.
void NFingerSwipeRecognizer::StartTracking() {
    NFingerSwipeBase::StartTracking();
    CorvTrace2(4, m_axis.startTrackingTrace, GetClassName());
    m_progressFilter.Clear();
    m_deltaFilter.Clear();
    if (!m_axis.horizontal) m_reversalFilter.Clear();
    m_allRestingChecker.Reset();
    m_progress = 0.0;
    SetConfidence(0.0);
    m_axisDisplacement = 0.0;
    m_travel = 0.0;
    m_velocity = {};
    m_restingDisplacement = {};
    if (!m_axis.horizontal) {
        m_sameDirectionDistance = 0.0;
        m_direction = directionNone;
        m_startReported = false;
    }
    SetMinimumDisplacementForAngleTracking(Property<double>(m_axis.offsets.minimumDistanceForAngle));
}

// Both frames go through RejectFingers, so counts and displacements compare like with like. A
// blocked or disabled swipe returns before Dispatch and keeps its state.
void NFingerSwipeRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    GestureRecognizer::ProcessFrame(frame, info);
    if (!frame) return;
    const TouchFramePtr current = RejectFingers(frame);
    if (!current) return;
    Context context{current, &info, {}};
    if (TouchFramePtr previous = Engine()->PreviousFrame()) context.previous = RejectFingers(previous);
    if (IsBlocked()) {
        CorvTrace2(4, "%s::ProcessFrame() blocked \n", GetClassName());
        return;
    }
    if (!IsGestureEnabled() || !Property<bool>(m_axis.offsets.enable)) return;
    const int n = context.frame->PointCount();
    const int m = PointCountOf(context.previous);
    // Undoes the switch that StartEvent sets in swipe mode. It depends on the lift alone and not
    // on the state, since a swipe in this mode has usually left INPROGRESS before the fingers go
    // up.
    if (m_axis.offsets.swipeMode != 0 && Property<bool>(m_axis.offsets.swipeMode) && context.previous && m > 0 &&
        n == 0) {
        CorvTrace2(1, "%s::ProcessFrame(%d => %d fingers): in swipe mode, enabling flicks again.\n", GetClassName(), m,
                   n);
        Engine()->SetProperty<bool>(kFlickTemporaryDisable, false);
    }
    Dispatch(FrameEvent, context);
}

// Succeeds from TRACKING only; the other two states answer false. The context carries no
// GestureInfo, which is fine because just the frame handlers dereference it.
bool NFingerSwipeRecognizer::StartGesture(const TouchFramePtr& frame) {
    Context context{frame, nullptr, {}};
    Dispatch(StartEvent, context);
    return context.answer;
}

void NFingerSwipeRecognizer::Resume(const TouchFramePtr& frame) {
    Context context{frame, nullptr, {}};
    Dispatch(ResumeEvent, context);
}

void NFingerSwipeRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case GESTURE_STATE_NONE: HandleNone(event, context); return;
    case GESTURE_STATE_TRACKING: HandleTracking(event, context); return;
    case GESTURE_STATE_INPROGRESS: HandleInProgress(event, context); return;
    }
    Impossible(event);
}

void NFingerSwipeRecognizer::HandleNone(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: StateNone(context.frame, context.previous, *context.info); return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void NFingerSwipeRecognizer::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: HandleGestureStateTracking(context.frame, context.previous, *context.info); return;
    case StartEvent:
        CorvTrace2(3, "%s::StartGesture(): new state = %s\n", GetClassName(), StateName(GESTURE_STATE_INPROGRESS));
        m_state = GESTURE_STATE_INPROGRESS;
        // Forgets any resting seen during an earlier swipe, so that it cannot count towards
        // stopping this one.
        m_restingAndMovingChecker.Reset();
        if (m_axis.offsets.swipeMode != 0 && Property<bool>(m_axis.offsets.swipeMode)) {
            CorvTrace2(1, " -- %s: disabling flicks.\n", GetClassName());
            Engine()->SetProperty<bool>(kFlickTemporaryDisable, true);
        }
        context.answer = true;
        return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void NFingerSwipeRecognizer::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent:
        if (m_axis.horizontal) {
            HorizontalProgress(context.frame, context.previous, *context.info);
        } else {
            VerticalProgress(context.frame, context.previous, *context.info);
        }
        return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

// Abandons the attempt from whichever state it is in. The next frame with an acceptable finger
// count then enters TRACKING, and StartTracking clears the remaining data.
void NFingerSwipeRecognizer::CommonResume(Context& context) {
    CorvTrace2(4, m_axis.resumeTrace, GetClassName());
    m_state = GESTURE_STATE_NONE;
    GestureRecognizer::Resume(context.frame);
    SetConfidence(0.0);
}

// Fewer fingers than the gesture needs are enough to begin tracking, since fingers seldom land in
// the same frame; ReportGesture keeps the start threshold at 1.0 until they are all down. The
// opening frame adds no confidence itself.
void NFingerSwipeRecognizer::StateNone(const TouchFramePtr& current, const TouchFramePtr& previous,
                                       GestureInfo& info) {
    const int n = current->PointCount();
    if (n == 0) {
        CorvTrace2(3, "%s::ProcessFrame(%d fingers): new state = GESTURE_STATE_NONE\n", GetClassName(), 0);
        return;
    }
    if (static_cast<uint64_t>(n) > FingerCount() && !Property<bool>(m_axis.offsets.extraFingers)) {
        CorvTrace2(3, "%s::ProcessFrame(%d fingers): too many fingers.\n", GetClassName(), n);
        return;
    }
    CorvTrace2(3, "%s::ProcessFrame(%d fingers): new state = %s\n", GetClassName(),
               m_axis.horizontal ? n : static_cast<int>(FingerCount()), StateName(GESTURE_STATE_TRACKING));
    ChangeState(GESTURE_STATE_TRACKING, current->TimeStamp());
    StartTracking();
    ReportGesture(current, previous, info, gestureTracking);
}

// Adds one frame's evidence to the confidence: the motion along the axis times the factors for
// finger count, evenness and parallelism. A step of 0.01 with factors 1.0, 0.5 and 0.8 adds 0.004,
// so five such frames make up the default horizontal threshold of 0.02.
void NFingerSwipeRecognizer::HandleGestureStateTracking(const TouchFramePtr& current, const TouchFramePtr& previous,
                                                        GestureInfo& info) {
    const int n = current->PointCount();
    const int m = PointCountOf(previous);
    const SwipePropertyOffsets& o = m_axis.offsets;
    if (previous && m != n) m_trackingStartTime = current->TimeStamp();
    if (m_axis.horizontal) ResetProhibitedDirection(n, m);
    if (n == 0) {
        CorvTrace2(3, "%s::ProcessFrame(%d fingers): new state = GESTURE_STATE_NONE\n", GetClassName(), 0);
        m_state = GESTURE_STATE_NONE;
        return;
    }
    if (static_cast<uint64_t>(n) > FingerCount() && !Property<bool>(o.extraFingers)) {
        CorvTrace2(3, "%s::ProcessFrame(%d fingers): too many fingers. New state = GESTURE_STATE_NONE\n",
                   GetClassName(), n);
        m_state = GESTURE_STATE_NONE;
        return;
    }
    // Has to come before CalculateAngleAndDistance: without a snapshot, the marker -1 would add 1
    // to the measured stretch and give an angle at once.
    StoreFirstSnapshot(current);
    double fd = 1.0;
    AccumulateDisplacementVectors(current, previous, m_axis.horizontal, Property<double>(o.minimumFingerDisplacement),
                                  fd);
    CalculateAngleAndDistance(current, previous, Property<double>(o.minimumDistanceForAngle));
    vector2f d = previous ? current->WeightedDistance(previous) : vector2f{};
    // Runs before the length is taken, so motion in a wrong direction also counts less as
    // distance: (0.01, 0.002) is cut to (0, 0.002) on the horizontal axis.
    ApplyAxisFilter(d);
    const double dist = d.length();
    if (!IdenticalIds(current, previous)) {
        CorvTrace2(3, "%s::ProcessFrame(%d fingers): ids have changed. Resetting confidence to 0.0.\n", GetClassName(),
                   n);
        // Earlier evidence belongs to another set of fingers. The SetConfidence call further down
        // publishes the new sum in the same frame.
        m_confidence = 0.0;
    }
    const bool resetIfResting = Property<bool>(o.resetIfResting);
    if (resetIfResting && previous) {
        if (m_allRestingChecker.ConditionChecked(Time32(current), current->AllFingersResting())) {
            m_allRestingChecker.Reset();
            m_restingDisplacement = {};
        } else if (n == m) {
            // The centroid jumps when a finger lands or lifts, so frames with a changed count are
            // left out of this sum.
            m_restingDisplacement += current->Centroid() - previous->Centroid();
        }
    }
    // The boost raises this limit along with the start threshold: 0.01 becomes 0.0156 at a boost
    // of 1.56.
    const double significant = Property<double>(o.minimumSignificantMotion) * Property<double>(o.thresholdBoost);
    double a = 0.0;
    double fc = 1.0;
    // Small steps are ignored only while the confidence is 0. Once it has begun to grow, slower
    // motion counts as well.
    if (significant > dist && m_confidence == 0.0) {
        CorvTrace2(3, m_axis.distanceTooSmallTrace, GetClassName(), dist);
    } else {
        const double along = m_axis.horizontal ? d.x : d.y;
        a = std::fabs(along);
        // m_axisDisplacement is signed and gives the direction, while m_travel sums lengths and
        // only grows. FingerCountFactor reads m_travel, so the present step has to be added before
        // the call.
        m_axisDisplacement += along;
        m_travel += dist;
        fc = FingerCountFactor(n);
        if (!m_axis.horizontal) {
            if (m_axisDisplacement > 0.0) m_direction = directionUp;
            if (m_axisDisplacement < 0.0) m_direction = directionDown;
            if (m_progressFromTracking) m_progress = m_axisDisplacement;
        }
    }
    double fa = 1.0;
    // The angle between fingers is judged only with enough fingers down; until then the factor
    // stays 1.
    if (static_cast<uint64_t>(n) >= FingerCount()) {
        OnTracking(current);
        double biggest = 0.0;
        fa = CalculateAngleFactor(current, Property<double>(o.worstAngle), biggest);
        CorvTrace2(3, m_axis.angleFactorTrace, static_cast<int>(FingerCount()), fa);
    }
    SetConfidence(m_confidence + fc * a * fd * fa);
    const double restingLength = m_restingDisplacement.length();
    // The confidence sums absolute steps, but the resting displacement is a vector sum in which
    // opposite steps cancel. Moving 0.03 right and 0.01 back, with all factors 1, gives 0.04
    // against 0.02, so the confidence is dropped. Jitter of resting fingers is thus kept from
    // adding up to a swipe.
    if (resetIfResting && m_confidence > restingLength) {
        if (m_axis.horizontal) {
            CorvTrace2(3, "%s::ProcessFrame(%d fingers): accumulated displacement (%f) not enough (confidence %f). "
                          "Resetting confidence.\n",
                       GetClassName(), n, restingLength, m_confidence);
        } else {
            CorvTrace2(3, "%s::ProcessFrame(%d fingers): accumulated displacement not enough. Resetting confidence.\n",
                       GetClassName(), n);
        }
        SetConfidence(0.0);
    } else if (m_axis.horizontal) {
        CorvTrace2(3, "%s::HandleGestureStateTrackingNFHorzSwipe dist=%g xdist=%g factor=%g confidence=%f "
                      "cumulated=(vx=%f vy=%f l=%f)\n",
                   GetClassName(), dist, a, fc, m_confidence, m_restingDisplacement.x, m_restingDisplacement.y,
                   restingLength);
    } else {
        CorvTrace2(3, "%s::HandleGestureStateTrackingNFSwipeUp dist=%g ydist=%g travel=%g factor=%g confidence=%f \n",
                   GetClassName(), dist, a, m_travel, fc, m_confidence);
    }
    ReportGesture(current, previous, info, gestureTracking);
}

// Slows the growth of the confidence once too few fingers have travelled too far. One finger with
// the default limit of 0.01 counts fully up to that travel; after it, a step of 0.002 adds only
// 0.0006. An offset of 0 means that no limit applies.
double NFingerSwipeRecognizer::FingerCountFactor(int n) const {
    const SwipePropertyOffsets& o = m_axis.offsets;
    uint32_t limit = 0;
    if (n == 1) {
        limit = o.maxOneFinger;
    } else if ((n == 2 || n == 3) && m_axis.countTestApplies(n, FingerCount())) {
        limit = n == 2 ? o.maxOneTwoFinger : o.maxOneTwoThreeFinger;
    }
    if (limit == 0) return 1.0;
    return m_travel >= Property<double>(limit) ? 0.3 : 1.0;
}

// Removes the motion along the axis when it points the wrong way; the other component is kept.
// Until the first angle has been measured, no direction is filtered out by angle.
void NFingerSwipeRecognizer::ApplyAxisFilter(vector2f& d) {
    const SwipePropertyOffsets& o = m_axis.offsets;
    if (m_axis.horizontal) {
        if (!HaveSnapShot()) return;
        const double t = Property<double>(o.angleTolerance);
        double a = GetSnapshotAngle() * 180.0 / kPi;
        // Moves angles just above 0 past 360, so that one interval covers both sides of the wrap.
        // With a tolerance of 35, an angle of 10 becomes 370 and lies between 325 and 395, as 350
        // does; 90 fits neither interval.
        if (a >= 0.0 && a < t) a += 360.0;
        if ((360.0 - t < a && a < 360.0 + t) || (180.0 - t < a && a < 180.0 + t)) return;
        CorvTrace2(3, "   -- %s, angle %g not within tolerance (0 or 180 degrees, +/- %g)\n", GetClassName(), a, t);
        d.x = 0.0;
        return;
    }
    // A disabled direction is removed whether or not an angle is known. Positive y is up.
    if (!Property<bool>(o.upEnable) && d.y > 0.0) d.y = 0.0;
    if (!Property<bool>(o.downEnable) && d.y < 0.0) d.y = 0.0;
    if (!HaveSnapShot()) return;
    const double t = Property<double>(o.angleTolerance);
    const double a = GetSnapshotAngle() * 180.0 / kPi;
    if ((90.0 - t < a && a < 90.0 + t) || (270.0 - t < a && a < 270.0 + t)) return;
    CorvTrace2(3, "   -- %s, angle %g not within tolerance (90 or 270 degrees, +/- %g)\n", GetClassName(), a, t);
    d.y = 0.0;
}

// Fills the report from the current state, but is not free of side effects: it advances the delta
// and progress filters and the velocity, and may change the direction. A second call for the same
// frame would count that frame twice.
void NFingerSwipeRecognizer::ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous,
                                           GestureInfo& info, eGestureStatus status) {
    const SwipePropertyOffsets& o = m_axis.offsets;
    info.gestureId = GestureId();
    info.status = status;
    info.confidence = status == gestureStopped ? 0.0 : m_confidence;
    const vector2f delta = m_deltaFilter.Filter(AverageDistance(current, previous));
    info.deltaX = delta.x;
    info.deltaY = delta.y;
    const vector2f centroid = current->Centroid();
    info.x = centroid.x;
    info.y = centroid.y;
    if (previous) current->AccumulateVelocity(previous, m_velocity);
    // Needs the velocity updated just above, and has to precede the copy into initialDirection
    // because it may clear the direction.
    if (m_axis.horizontal) UpdateHorizontalDirection(status);
    info.initialDirection = m_direction;
    info.progress = m_progressFilter.Filter(m_progress);
    info.velocityX = m_velocity.x;
    info.velocityY = m_velocity.y;
    // A single resting finger withdraws the confidence already written to the report, and the
    // cleared sums make the evidence start over. The offset test skips this for horizontal swipes,
    // which have no such property.
    if (o.stopTrackingIfAnyResting != 0 && Property<bool>(o.stopTrackingIfAnyResting) &&
        current->HasRestingFingers()) {
        info.confidence = 0.0;
        SetConfidence(0.0);
        ResetCumulatedDisplacement();
    }
    // With too few fingers the threshold is 1.0, far above the usual values. Otherwise the default
    // horizontal 0.02 gives 0.0312 at a boost of 1.56.
    info.startThreshold = static_cast<uint64_t>(current->PointCount()) < FingerCount()
                              ? 1.0
                              : Property<double>(o.confidenceThreshold) * Property<double>(o.thresholdBoost);
    if (!m_axis.horizontal) info.winFactor = 1.2;
}

void NFingerSwipeRecognizer::UpdateHorizontalDirection(eGestureStatus status) {
    const int fingers = static_cast<int>(FingerCount());
    const double vx = m_velocity.x;
    const auto turn = [&](eGestureDirection direction) {
        m_direction = direction;
        CorvTrace2(1, direction == directionRight ? "   --- %d finger pan swipe: swiping to the right.\n"
                                                  : "   --- %d finger pan swipe: swiping to the left.\n",
                   fingers);
    };
    const auto noChange = [&] { CorvTrace2(1, "   --- %d finger pan swipe: no change in direction.\n", fingers); };
    // While tracking, the sign of the summed displacement alone decides; velocity comes into play
    // only after that.
    if (status == gestureTracking) {
        if (m_axisDisplacement > 0.0) {
            m_direction = directionRight;
            CorvTrace2(1, "   --- %d finger pan swipe: tracking, swiping to the right.\n", fingers);
        } else {
            m_direction = directionLeft;
            CorvTrace2(1, "   --- %d finger pan swipe: tracking, swiping to the left.\n", fingers);
        }
    } else if (m_direction == directionNone || m_direction == directionLeft) {
        if (m_axisDisplacement > 0.0 || vx > kTurnVelocity) {
            turn(directionRight);
        } else if (m_direction == directionNone && (m_axisDisplacement < 0.0 || vx < -kTurnVelocity)) {
            turn(directionLeft);
        } else {
            noChange();
        }
    } else if (m_direction == directionRight) {
        if (m_axisDisplacement < 0.0 || vx < -kTurnVelocity) {
            turn(directionLeft);
        } else {
            noChange();
        }
    }
    // In swipe mode, a second swipe in the direction of the last one is refused until the fingers
    // lift. The direction is cleared in either case, but only an ongoing swipe is asked to stop,
    // which HorizontalProgress carries out on the next frame.
    if (Property<bool>(m_axis.offsets.swipeMode) && m_direction != directionNone &&
        m_direction == m_prohibitedDirection) {
        CorvTrace2(1, "   -- %d finger pan swipe: trying to swipe into same direction (%s).\n", fingers,
                   GestureEngineImpl::GetGestureInitialDirection(m_direction));
        m_direction = directionNone;
        if (status == gestureOngoing) {
            CorvTrace2(1, "   -- %d finger pan swipe: stopping gesture.\n", fingers);
            m_stopRequested = true;
        }
    }
}

// Only the change from some fingers to none lifts the ban; removing some of them keeps it.
void NFingerSwipeRecognizer::ResetProhibitedDirection(int n, int m) {
    CorvTrace2(3, "   == %s::ResetProhibitedDirection(current = %d, previous = %d)\n", GetClassName(), n, m);
    if (n == 0 && m > 0 && m_prohibitedDirection != directionNone) {
        CorvTrace2(1, "   -- %d finger pan swipe, all fingers lifted. Left / right directions allowed.\n",
                   static_cast<int>(FingerCount()));
        m_prohibitedDirection = directionNone;
    }
}

// Detects fingers that merely lie on the surface while the mouse itself moves. The checker is
// given the result of each frame, true or false, and makes the final decision.
bool NFingerSwipeRecognizer::RestingAndMovingConfirmed(const TouchFramePtr& current) {
    const bool restingAndMoving =
        Property<bool>(m_axis.offsets.resetIfResting) && current->AllFingersResting() && current->Moving();
    return m_restingAndMovingChecker.ConditionChecked(Time32(current), restingAndMoving);
}

// Reports the swipe as ongoing until the fingers lift, resting while moving is confirmed, or an
// earlier frame has asked for a stop. The frame that ends it adds nothing to m_progress.
void NFingerSwipeRecognizer::HorizontalProgress(const TouchFramePtr& current, const TouchFramePtr& previous,
                                                GestureInfo& info) {
    const int n = current->PointCount();
    ResetProhibitedDirection(n, PointCountOf(previous));
    CorvTrace2(3, "%s::HandleNFingerHorzSwipeProgress (%d fingers)\n", GetClassName(), n);
    const bool confirmed = RestingAndMovingConfirmed(current);
    if (n > 0 && !confirmed && !m_stopRequested) {
        if (previous) m_progress += current->WeightedDistance(previous).x;
        ReportGesture(current, previous, info, gestureOngoing);
        // Swipe mode turns a swipe into a single step: the first ongoing report with a direction
        // is followed by the end on the next frame, and that direction is barred until all fingers
        // lift.
        if (Property<bool>(m_axis.offsets.swipeMode) &&
            (info.initialDirection == directionLeft || info.initialDirection == directionRight)) {
            CorvTrace2(1, "  -- %d finger horizontal swipe in swipe mode, stopping gesture.\n",
                       static_cast<int>(FingerCount()));
            m_stopRequested = true;
            m_prohibitedDirection = info.initialDirection;
            CorvTrace2(1, "  -- %s: setting prohibited direction to: %s\n", GetClassName(),
                       info.initialDirection == directionLeft ? "left" : "right");
        }
        return;
    }
    // Cleared before the final report; left set, it would end the next swipe on its first frame.
    m_stopRequested = false;
    if (confirmed) {
        CorvTrace2(1, "%s::HandleNFingerHorzSwipeProgress (%d fingers). Resting and moving. Stopping gesture.\n",
                   GetClassName(), n);
    }
    CorvTrace2(1, "%s:HandleNFingerHorzSwipeProgress(). Stop requested.\n", GetClassName());
    m_state = GESTURE_STATE_NONE;
    // Either condition is enough: a progress of -0.35 counts as stopped even at rest, while 0.1 at
    // a velocity of 0.2 is cancelled. The velocity is the one from the previous report, since
    // ReportGesture updates it afterwards.
    const bool farOrFast = std::fabs(m_progress) > kStopProgress || std::fabs(m_velocity.x) > kStopVelocity;
    ReportGesture(current, previous, info, farOrFast ? gestureStopped : gestureCancelled);
    Engine()->ResumeAllGestures(GestureId());
}

// Unlike the horizontal swipe, this one always ends as stopped, however short it was. While it
// runs, the distance covered since the last turn decides between ongoing, paused and started.
void NFingerSwipeRecognizer::VerticalProgress(const TouchFramePtr& current, const TouchFramePtr& previous,
                                              GestureInfo& info) {
    const SwipePropertyOffsets& o = m_axis.offsets;
    const int n = current->PointCount();
    CorvTrace2(3, "%s::HandleNFingerSwipeUpProgress() \n", GetClassName());
    const bool confirmed = RestingAndMovingConfirmed(current);
    if (n == 0 || confirmed) {
        if (confirmed) {
            CorvTrace2(1, "%s::HandleNFingerSwipeUpProgress (%d fingers). Resting and moving. Stopping gesture.\n",
                       GetClassName(), n);
        }
        m_state = GESTURE_STATE_NONE;
        ReportGesture(current, previous, info, gestureStopped);
        CorvTrace2(3, "%s::HandleNFingerSwipeUpProgress(), Engine()->ResumeAllGestures()\n", GetClassName());
        Engine()->ResumeAllGestures(GestureId());
        m_startReported = false;
        return;
    }
    const vector2f w = previous ? current->WeightedDistance(previous) : vector2f{};
    m_progress += w.y;
    const double f = m_reversalFilter.Filter(w.y);
    double& s = m_sameDirectionDistance;
    // A change of sign starts a new run instead of subtracting from the old one: after 0.08
    // upwards, a filtered step of -0.01 gives -0.01 and not 0.07. A reversal is thus measured from
    // the turning point.
    if (f < 0.0 && s > 0.0) {
        CorvTrace2(3, "   -- distance same direction: %g / switching direction: up => down\n", s);
        s = f;
    } else if (f > 0.0 && s < 0.0) {
        CorvTrace2(3, "   -- distance same direction: %g / switching direction: down => up\n", s);
        s = f;
    } else {
        s += f;
    }
    CorvTrace2(3, "   -- cumulative distance same direction: %g\n", s);
    const double reversal = Property<double>(o.minimumDistanceToChangeDirection);
    // Swipes of three or more fingers ignore reversals and stay ongoing.
    if (!m_reversalMode) {
        m_startReported = false;
        ReportGesture(current, previous, info, gestureOngoing);
        return;
    }
    if (!Property<bool>(o.continuousMode)) {
        if (m_direction == directionDown) {
            // Handles a downward swipe that turns upwards. With a limit of 0.05, a run of 0.03 is
            // reported as paused, the first run above 0.05 as started, and further upward motion
            // as paused again, because m_startReported is set by then.
            if (s > reversal && !m_startReported) {
                CorvTrace2(3, "%s::HandleNFingerSwipeUpProgress(direction=Down), reporting gestureStarted\n",
                           GetClassName());
                ReportGesture(current, previous, info, gestureStarted);
                m_startReported = true;
                return;
            }
            if (s > 0.0) {
                ReportGesture(current, previous, info, gesturePaused);
                return;
            }
        } else if (m_direction == directionUp) {
            // Mirror case for an upward swipe, where a downward run is negative and is compared
            // with the negated limit.
            if (s < -reversal && !m_startReported) {
                CorvTrace2(3, "%s::HandleNFingerSwipeUpProgress(direction=Up), reporting gestureStarted\n",
                           GetClassName());
                ReportGesture(current, previous, info, gestureStarted);
                m_startReported = true;
                return;
            }
            if (s < 0.0) {
                ReportGesture(current, previous, info, gesturePaused);
                return;
            }
        }
    }
    // Reached when the motion follows the original direction or in continuous mode. If a reversal
    // was reported before, the way back must pass the limit too: for a downward swipe, a run of
    // -0.01 is paused, -0.06 is started and clears the flag, and the frames after it are ongoing.
    if (!m_startReported) {
        ReportGesture(current, previous, info, gestureOngoing);
    } else if (std::fabs(s) > reversal) {
        m_startReported = false;
        ReportGesture(current, previous, info, gestureStarted);
    } else {
        ReportGesture(current, previous, info, gesturePaused);
    }
}

} // namespace gesture
