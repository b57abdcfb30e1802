#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CrossPlatform/GestureLibrary/GestureNames.h"
#include "CrossPlatform/GestureLibrary/TickClock.h"
#include "CrossPlatform/GestureLibrary/Trace.h"

namespace gesture {


namespace {
constexpr size_t kMinimumTraceBuffer = 13;
constexpr char kTruncationMark[] = "(truncated)\n";  // with its zero byte: 13 bytes

struct EnginePropertyRow {
    EngineProperty id;
    const char* name;
    double defaultValue;
    double minimum;
    double maximum;
    const char* description;
};

constexpr EnginePropertyRow kEngineProperties[] = {
    {RestingConfidenceIncrement, "GESTURE_ENGINE_RESTING_FINGERS_CONFIDENCE_INCREMENT", 0.3, 0.0, 1.0,
     "Amount of confidence increment for resting fingers, per frame."},
    {RestingConfidenceDecrement, "GESTURE_ENGINE_RESTING_FINGERS_CONFIDENCE_DECREMENT", 0.6, 0.0, 10.0,
     "Amount of confidence decrement for resting fingers, when travel threshold is exceeded, per frame."},
    {RestingMaximumTravel, "GESTURE_ENGINE_RESTING_FINGERS_MAXIMUM_TRAVEL", 0.0005, 0.0, 1.0,
     "Maximum travel below which resting fingers confidence starts to increase."},
    {RestingConfidenceThreshold, "GESTURE_ENGINE_RESTING_FINGERS_CONFIDENCE_THRESHOLD", 0.99, 0.0, 10.0,
     "Confidence threshold to tag a finger as resting."},
    {RestingTravelFactorPerFinger, "GESTURE_ENGINE_RESTING_FINGERS_TRAVELFACTOR_PERFINGER", 1.1, 1.0, 10.0,
     "Factor to multiply maximum allowable travel, per finger"},
};
} // namespace

GestureEngineImpl::GestureEngineImpl() : Logger(this) {
    for (const auto& row : kEngineProperties) {
        RegisterProperty<double>(row.name, row.id, row.defaultValue, row.minimum, row.maximum, row.description,
                                 GestureEngineEvent, false, true);
    }
    m_propertyCursor = m_properties.end();
}

GestureEngineImpl::~GestureEngineImpl() {
    m_history.clear();
    m_workingFrame.reset();
    m_rejectors.clear();
    m_recognizers.clear();
    m_syntheticPoints.clear();
    m_pool.reset();
}

// ---- hooks ----

bool GestureEngineImpl::ProcessIncompleteFrame(TouchFramePtr&, bool&, uint64_t) { return false; }
bool GestureEngineImpl::ProcessCompleteFramePreRejection(const TouchFramePtr&) { return true; }
void GestureEngineImpl::ProcessCompleteFramePostRejection(const TouchFramePtr&) {}
void GestureEngineImpl::ProcessCompleteFramePreRecognition(const TouchFramePtr&) {}

// ---- pipeline ----

bool GestureEngineImpl::FrameInProgress() const { return m_workingFrame && m_workingFrame->AwaitsMoreReports(); }

bool GestureEngineImpl::ProcessReport(uint64_t timeStampNs, const uint8_t* report, uint32_t length,
                                      GestureResults& results, int frameNumber) {
    CorvTrace2(4, "GestureEngine::ProcessReport\n");
    results.pointCount = 0;
    results.gestureCount = 0;
    bool extrapolated = false;
    const uint64_t t = timeStampNs != 0 ? timeStampNs / 1000000ull : GetTickCount();
    if (!m_workingFrame) {
        results.timeStamp = t;
        return false;
    }

    // The working frame stays with the product parser; an extrapolated frame
    // only replaces it for this report.
    TouchFramePtr frame = m_workingFrame;
    if (frame->ProcessReport(t, report, length)) {
        m_syntheticPoints.clear();
        frame->Normalize(m_touchDeviceInfo.origin, m_touchDeviceInfo.width, m_touchDeviceInfo.height);
    } else if (!ProcessIncompleteFrame(frame, extrapolated, t) || !frame) {
        results.timeStamp = t;
        return false;
    }

    if (!ProcessCompleteFramePreRejection(frame)) {
        CorvTrace2(4, "   - unusable frame detected. Ignoring it!\n");
        results.timeStamp = t;
        return false;
    }
    if (frame->TimeStampResolution() == 0) frame->SetTimeStamp(t);

    uint64_t number = frameNumber != -1 ? static_cast<uint64_t>(static_cast<uint32_t>(frameNumber)) : m_frameCounter;
    TouchFramePtr current = frame->clone(m_pool, number);
    if (!current) {
        CorvTrace2(0, "GestureEngine::ProcessReport(): no frame could be taken from the pool!\n");
        results.timeStamp = t;
        return false;
    }
    m_history.add(current);
    m_frameCounter = number;

    if (current->TimeStamp() < m_lastTimeStamp) {
        CorvTrace2(3, "=======> current frame time stamp: %llu anterior to previous time stamp: %llu\n",
                   static_cast<unsigned long long>(current->TimeStamp()),
                   static_cast<unsigned long long>(m_lastTimeStamp));
        current->SetTimeStamp(m_lastTimeStamp);
        CorvTrace2(3, "         setting current frame time stamp to: %llu\n",
                   static_cast<unsigned long long>(m_lastTimeStamp));
    }
    current->CalculateDisplacementVectors(PreviousFrame());
    DetermineRestingFingers(current);
    const int countBeforeRejection = current->PointCount();
    for (size_t i = 0; i < m_rejectors.size(); ++i) m_rejectors[i]->TagRejectedFingers(current);

    results.synthetic = extrapolated;
    results.pointCount = static_cast<uint64_t>(std::min(current->PointCount(), kMaxTouchPoints));
    for (uint64_t i = 0; i < results.pointCount; ++i) results.points[i] = current->Point(static_cast<int>(i));
    if (!m_rejectors.empty()) ProcessCompleteFramePostRejection(current);

    m_lastTimeStamp = current->TimeStamp();
    CorvTrace2(3, extrapolated ? "------ Frame No %06llu * ------------------ " : "------ Frame No %06llu   ------------------ ",
               static_cast<unsigned long long>(current->FrameNumber()));
    current->CompactDebugPrint(3);
    CorvTrace2(3, " (sys time: %llu, drift = %lld)\n", static_cast<unsigned long long>(t),
               static_cast<long long>(m_lastTimeStamp - t));

    ProcessCompleteFramePreRecognition(current);
    ProcessFrame(current, results);

    if (countBeforeRejection == 0) {
        CorvTrace2(3, "   - lifted all the fingers, clearing circular buffer.\n");
        m_history.clear();
        m_lastTimeStamp = 0;
    }
    for (size_t i = 0; results.pointCount < kMaxResultPoints && i < m_syntheticPoints.size(); ++i) {
        results.points[results.pointCount++] = m_syntheticPoints[i];
        results.synthetic = true;
    }
    return true;
}

void GestureEngineImpl::DetermineRestingFingers(const TouchFramePtr& frame) {
    const int count = frame->PointCount();
    for (int i = 0; i < count; ++i) {
        const int id = frame->Point(i).fingerId;
        const bool known = std::any_of(m_restingSlots.begin(), m_restingSlots.end(),
                                       [id](const RestingSlot& s) { return s.fingerId == id; });
        if (known) continue;
        for (RestingSlot& slot : m_restingSlots) {
            if (slot.fingerId == -1) {
                slot = {id, 0.0};
                break;
            }
        }
    }
    for (RestingSlot& slot : m_restingSlots) {
        if (slot.fingerId != -1 && !frame->HasFingerId(slot.fingerId)) slot = RestingSlot{};
    }

    const double increment = GetProperty<double>(RestingConfidenceIncrement);
    const double decrement = GetProperty<double>(RestingConfidenceDecrement);
    double maximumTravel = GetProperty<double>(RestingMaximumTravel);
    const double threshold = GetProperty<double>(RestingConfidenceThreshold);
    const double travelFactor = GetProperty<double>(RestingTravelFactorPerFinger);
    for (int i = 0; i < count; ++i) maximumTravel *= travelFactor;

    for (RestingSlot& slot : m_restingSlots) {
        if (slot.fingerId == -1) continue;
        vector2f displacement;
        if (!frame->DisplacementVectorFromId(slot.fingerId, displacement)) continue;
        const double d = displacement.length();
        if (d < maximumTravel) {
            slot.confidence += (1.0 - d / maximumTravel) * increment;
        } else {
            slot.confidence -= decrement;
        }
        if (slot.confidence <= 0.0) {
            slot.confidence = 0.0;
            frame->SetRestingFinger(slot.fingerId, false);
        } else if (slot.confidence >= threshold) {
            slot.confidence = threshold;
            frame->SetRestingFinger(slot.fingerId, true);
        }
        CorvTrace2(4, "id:%d rest:%f / ", slot.fingerId, slot.confidence);
    }
    if (count > 0) CorvTrace2(4, "\n");
}

bool GestureEngineImpl::ExtrapolateIfNeeded(TouchFramePtr& frame, bool& extrapolated, uint64_t reportPeriod,
                                            FrameHistory history) {
    extrapolated = false;
    if (!frame || frame->RemainingPointCount() == 0 || history.size() < 2) return false;
    const TouchFramePtr last = history.fromNewest(0);
    const TouchFramePtr before = history.fromNewest(1);
    if (!last || !before) return false;
    last->AddRejectedFingersBack();
    before->AddRejectedFingersBack();
    const int lastCount = last->TotalPointCount();
    const int previousCount = before->TotalPointCount();
    CorvTrace2(3, "  -- prevCount: %d, lastCount: %d\n", previousCount, lastCount);
    if (lastCount == previousCount && lastCount >= static_cast<int>(frame->NumberOfTouchPointsPerReport()) + 1 &&
        last->FingerIdsMatch(before)) {
        TouchFramePtr result = frame->Extrapolate2(m_pool, before, last, m_touchDeviceInfo);
        if (!result) return false;
        result->SetTimeStamp(last->TimeStamp() + reportPeriod * static_cast<uint64_t>(result->ReportsInFrame()));
        CorvTrace2(3,
                   "-- We can extrapolate a frame (report number: %d). New time: %llu, last time: %llu (frame no %llu), previous time: %llu\n",
                   result->ReportsInFrame(), static_cast<unsigned long long>(result->TimeStamp()),
                   static_cast<unsigned long long>(last->TimeStamp()),
                   static_cast<unsigned long long>(last->FrameNumber()),
                   static_cast<unsigned long long>(before->TimeStamp()));
        frame = result;
        extrapolated = true;
        return true;
    }
    CorvTrace2(3, "  -- finger ids don't match!\n");
    return false;
}

void GestureEngineImpl::SetTouchDeviceInfo(const TouchDeviceInfo& info) {
    m_touchDeviceInfo = info;
    if (info.dpiX != 0 && info.dpiY != 0) {
        m_surfaceSize = std::max(static_cast<double>(info.width) / info.dpiX, static_cast<double>(info.height) / info.dpiY);
    }
}

bool GestureEngineImpl::IsDuplicate(const TouchFramePtr& frame) const {
    const TouchFramePtr current = CurrentFrame();
    if (!current || !frame) return false;
    return *current == *frame;
}

TouchFramePtr GestureEngineImpl::Clone(const TouchFramePtr& frame) const {
    return frame ? frame->cloneIdentical(m_pool) : TouchFramePtr{};
}

TouchFramePtr GestureEngineImpl::CloneWithoutRestingFingers(const TouchFramePtr& frame) const {
    return frame ? frame->CloneWithoutRestingFingers(m_pool) : TouchFramePtr{};
}

TouchFramePtr GestureEngineImpl::CloneWithoutRejectedFingers(const TouchFramePtr& frame) const {
    return frame ? frame->CloneWithoutRejectedFingers(m_pool) : TouchFramePtr{};
}

RecognizerPtr GestureEngineImpl::Recognizer(eGestureId gesture) const {
    for (const RecognizerPtr& r : m_recognizers) {
        if (r->GestureId() == gesture) return r;
    }
    return {};
}

void GestureEngineImpl::AddRecognizers(const std::vector<RecognizerPtr>& recognizers) {
    m_recognizers.insert(m_recognizers.begin(), recognizers.begin(), recognizers.end());
}

bool GestureEngineImpl::GetGestures(std::vector<eGestureId>& gestures) const {
    gestures.clear();
    for (const RecognizerPtr& r : m_recognizers) {
        if (!r->IsPrivate() && r->GestureId() != GestureEngineEvent) gestures.push_back(r->GestureId());
    }
    return !gestures.empty();
}

void GestureEngineImpl::EnableGestureLogging(eGestureId gesture, bool enable) {
    for (const RecognizerPtr& r : m_recognizers) {
        if (r->GestureId() == gesture) r->EnableLogging(enable);
    }
}

const char* GestureEngineImpl::GetGestureName(uint32_t gesture) { return GestureNameOf(gesture); }
const char* GestureEngineImpl::GetGestureStatus(uint32_t status) { return GestureStatusNameOf(status); }
const char* GestureEngineImpl::GetGestureInitialDirection(uint32_t direction) {
    return GestureDirectionNameOf(direction);
}
const char* GestureEngineImpl::GetProductName(uint32_t product) { return ProductNameOf(product); }
const char* GestureEngineImpl::GetFailureString(uint32_t failure) { return FailureTextOf(failure); }

// ---- trace writer ----

bool GestureEngineImpl::SetTraceBuffer(GeFixedString* buffer) {
    if (buffer != nullptr && (buffer->chars == nullptr || buffer->capacity < kMinimumTraceBuffer)) return false;
    m_traceBuffer = buffer;
    return true;
}

void GestureEngineImpl::CorvTrace2a(int level, const char* format, va_list args) {
    GeFixedString* b = m_traceBuffer;
    if (b == nullptr || b->chars == nullptr || b->capacity < kMinimumTraceBuffer) return;
    if (b->length > b->capacity - 1) b->length = b->capacity - 1;  // a host that set a bad length
    if (level >= 0 && level <= 4 && b->capacity - b->length >= 4) {
        b->chars[b->length++] = '\0';
        b->chars[b->length++] = tracelevels[level];
        b->chars[b->length++] = ':';
    }
    va_list copy;
    va_copy(copy, args);
    const int written = vsnprintf(b->chars + b->length, b->capacity - b->length, format, copy);
    va_end(copy);
    if (written > 0) b->length += static_cast<size_t>(written);
    if (b->length > b->capacity - 1) {
        b->length = b->capacity - 1;
        std::memcpy(b->chars + b->capacity - sizeof kTruncationMark, kTruncationMark, sizeof kTruncationMark);
    }
}

} // namespace gesture
