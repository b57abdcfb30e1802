/*
 * Feeds mouse motion and touch frames into the state a touch-mouse engine shares with its
 * recognizers. Each mouse move goes to three motion filters: the default one sets the working
 * frame's moving flag, the two double-tap ones are published as boolean properties. A completed
 * frame is averaged with the one before it ahead of rejection, loses its spurious and flat
 * contacts after it, and ahead of recognition decides whether the confidence thresholds are
 * boosted. The filter thresholds are copied from properties during construction, so the
 * recognizers have to exist by then.
 */
#include "CrossPlatform/GestureLibrary/MouseGestureEngine.h"

#include <cmath>

#include "CrossPlatform/GestureLibrary/SpuriousFingersFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TouchMouseFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TouchMouseFlatFingerRejector.h"

namespace gesture {

namespace {
constexpr double kSmoothingWeight = 0.75;
// Multiplies a confidence threshold: 0.05 becomes 0.078 while conditions are bad.
constexpr double kBadConditionsBoost = 1.56;
constexpr const char* kBoostProperties[] = {
    "ONE_FINGER_PANSCROLL_CONFIDENCE_THRESHOLD_VALUE_BOOST",
    "2_FINGER_VERT_SWIPE_CONFIDENCE_THRESHOLD_BOOST",
    "2_FINGER_HORZ_SWIPE_CONFIDENCE_THRESHOLD_BOOST",
};
// Properties of the mouse double-tap recognizers that feed the filters.
constexpr uint32_t kOneFingerAmount = 3033;
constexpr uint32_t kOneFingerDuration = 3034;
constexpr uint32_t kTwoFingerAmount = 1233;
constexpr uint32_t kTwoFingerDuration = 1234;
constexpr char kOneFingerMouseFilter[] = "ONE_FINGER_DOUBLETAP_MOUSE_FILTER";
constexpr char kTwoFingerMouseFilter[] = "TWO_FINGER_DOUBLETAP_MOUSE_FILTER";

void SetByRecord(GestureEngineImpl& engine, const char* name, ePropertyType type, double real, bool flag) {
    SEngineProperty record;
    record.name = name;
    record.type = type;
    record.realValue = real;
    record.boolValue = flag;
    engine.SetProperty(record);
}

// Clamps to 0, because a negative int cast straight to uint64_t would turn into an enormous
// duration.
uint64_t DurationOf(int ms) { return ms > 0 ? static_cast<uint64_t>(ms) : 0; }
} // namespace

MouseGestureEngine::MouseGestureEngine(const char* amountName, uint32_t amountId, const char* durationName,
                                       uint32_t durationId)
    : m_amountName(amountName), m_amountId(amountId), m_durationName(durationName), m_durationId(durationId) {}

void MouseGestureEngine::InstallRejectors() {
    AddRejector(std::make_shared<SpuriousFingersFingerRejector>(this));
    AddRejector(std::make_shared<TouchMouseFlatFingerRejector>(this));
    AddRejector(std::make_shared<TouchMouseFingerRejector>(this));
}

void MouseGestureEngine::FinishConstruction() {
    RegisterProperty<double>(m_amountName, m_amountId, 5.0, 0.0, 100.0,
                             "Maximum length of mouse vector motion for default filter", GestureEngineEvent, false, true);
    RegisterProperty<int>(m_durationName, m_durationId, 100, 0, 10000,
                          "Minimum duration of mouse vector motion for default filter", GestureEngineEvent, false, true);
    // The filters keep copies, so a later change of these properties does not reach them from
    // here.
    m_oneFingerDoubleTapFilter.amount = GetProperty<double>(kOneFingerAmount);
    m_oneFingerDoubleTapFilter.duration = DurationOf(GetProperty<int>(kOneFingerDuration));
    m_twoFingerDoubleTapFilter.amount = GetProperty<double>(kTwoFingerAmount);
    m_twoFingerDoubleTapFilter.duration = DurationOf(GetProperty<int>(kTwoFingerDuration));
    m_defaultFilter.amount = GetProperty<double>(m_amountId);
    m_defaultFilter.duration = DurationOf(GetProperty<int>(m_durationId));
    SetProperty<double>(RestingTravelFactorPerFinger, 1.0);
}

// A move of (3, 4) has length 5.0. All three filters receive it before any of them is updated, so
// the moving flag and the two published properties reflect the same motion.
void MouseGestureEngine::OnMouseMove(int dx, int dy, uint64_t time) {
    const double length = static_cast<double>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
    m_oneFingerDoubleTapFilter.OnMotion(length, time);
    m_twoFingerDoubleTapFilter.OnMotion(length, time);
    m_defaultFilter.OnMotion(length, time);
    UpdateMoving(time);
    ApplyMouseFilter(time);
}

void MouseGestureEngine::UpdateMoving(uint64_t time) {
    const bool moving = m_defaultFilter.Update(time);
    if (WorkingFrame()) WorkingFrame()->SetMoving(moving);
}

void MouseGestureEngine::ApplyMouseFilter(uint64_t time) {
    SetByRecord(*this, kOneFingerMouseFilter, PropertyBoolean, 0.0, m_oneFingerDoubleTapFilter.Update(time));
    SetByRecord(*this, kTwoFingerMouseFilter, PropertyBoolean, 0.0, m_twoFingerDoubleTapFilter.Update(time));
}

bool MouseGestureEngine::ProcessCompleteFramePreRejection(const TouchFramePtr& frame) {
    if (const TouchFramePtr previous = CurrentFrame()) frame->Average(previous, kSmoothingWeight);
    return true;
}

void MouseGestureEngine::ProcessCompleteFramePostRejection(const TouchFramePtr& frame) {
    std::vector<int> ids;
    // Ids are gathered first, since removing points while walking the frame by index would shift
    // the points still to come.
    for (int i = 0; i < frame->PointCount(); ++i) ids.push_back(frame->Point(i).fingerId);
    for (int id : ids) {
        const TouchPoint p = frame->PointFromId(id);
        if (p.rejected && (p.rejectionReasons & (RejectedSpurious | RejectedFlat)) != 0) {
            // The finger is stored before it is removed, while the frame still holds its point.
            // Contacts rejected for other reasons alone stay in the frame.
            frame->StoreRejectedFinger(id);
            frame->RemovePointFromId(id);
        }
    }
}

void MouseGestureEngine::ProcessCompleteFramePreRecognition(const TouchFramePtr& frame) {
    const bool bad = frame->Moving() || frame->Clicking() || frame->Lifted();
    if (bad != m_badConditions) {
        CorvTrace2(1, "Changing bad conditions to %s because moving = %d, clicking = %d, lifting = %d.",
                   bad ? "true" : "false", frame->Moving() ? 1 : 0, frame->Clicking() ? 1 : 0, frame->Lifted() ? 1 : 0);
        m_badConditions = bad;
    }
    // Written on each frame, not just on a change, so a value set elsewhere lasts until the next
    // frame at most. Good conditions restore the neutral factor 1.0.
    for (const char* name : kBoostProperties) {
        SetByRecord(*this, name, PropertyReal, bad ? kBadConditionsBoost : 1.0, false);
    }
    // Refreshes the double-tap flags from the frame's time as well, so they can change while the
    // mouse reports no motion.
    ApplyMouseFilter(frame->TimeStamp());
}

} // namespace gesture
