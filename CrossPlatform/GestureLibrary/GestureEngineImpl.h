#pragma once
// The engine behind the facade: builds a frame from every raw report, keeps a
// short frame history, marks resting fingers, lets the rejectors tag fingers,
// runs and arbitrates the recognizers and fills the caller's results. Product
// engines derive from it and supply the frame type, recognizers and rejectors.

#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CrossPlatform/GestureLibrary/FingerRejector.h"
#include "CrossPlatform/GestureLibrary/GeFixedString.h"
#include "CrossPlatform/GestureLibrary/GestureEnums.h"
#include "CrossPlatform/GestureLibrary/GestureEventSink.h"
#include "CrossPlatform/GestureLibrary/GestureInfo.h"
#include "CrossPlatform/GestureLibrary/GestureRecognizer.h"
#include "CrossPlatform/GestureLibrary/GestureResults.h"
#include "CrossPlatform/GestureLibrary/Logger.h"
#include "CrossPlatform/GestureLibrary/Pool.h"
#include "CrossPlatform/GestureLibrary/PropertyChangeSink.h"
#include "CrossPlatform/GestureLibrary/SEngineProperty.h"
#include "CrossPlatform/GestureLibrary/TemplatedCircularBuffer.h"
#include "CrossPlatform/GestureLibrary/TouchDeviceInfo.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

using FrameHistory = TemplatedCircularBuffer<TouchFramePtr, 2>;
using RecognizerPtr = std::shared_ptr<GestureRecognizer>;

// Ids of the engine's own properties (resting-finger detection).
enum EngineProperty : uint32_t {
    RestingConfidenceIncrement = 20000,
    RestingConfidenceDecrement = 20001,
    RestingMaximumTravel = 20002,
    RestingConfidenceThreshold = 20003,
    RestingTravelFactorPerFinger = 20004,
};

class GestureEngineImpl : public Logger {
public:
    GestureEngineImpl();
    ~GestureEngineImpl() override;
    GestureEngineImpl(const GestureEngineImpl&) = delete;
    GestureEngineImpl& operator=(const GestureEngineImpl&) = delete;

    virtual eProductId GetProductId() const = 0;
    virtual int MaximumNumberOfTouchPoints() const = 0;

    // ---- pipeline ----
    bool ProcessReport(uint64_t timeStampNs, const uint8_t* report, uint32_t length, GestureResults& results,
                       int frameNumber = -1);
    void SetTouchDeviceInfo(const TouchDeviceInfo& info);
    void GetTouchDeviceInfo(TouchDeviceInfo& info) const { info = m_touchDeviceInfo; }
    double SurfaceSize() const { return m_surfaceSize; }
    TouchFramePtr CurrentFrame() const { return m_history.fromNewest(0); }
    TouchFramePtr PreviousFrame() const { return m_history.fromNewest(1); }
    void AddFrameToCircularBuffer(const TouchFramePtr& frame) { m_history.add(frame); }
    size_t CirculerBufferSize() const { return m_history.size(); }
    bool IsDuplicate(const TouchFramePtr& frame) const;
    TouchFramePtr Clone(const TouchFramePtr& frame) const;
    TouchFramePtr CloneWithoutRestingFingers(const TouchFramePtr& frame) const;
    TouchFramePtr CloneWithoutRejectedFingers(const TouchFramePtr& frame) const;
    RecognizerPtr Recognizer(eGestureId gesture) const;
    void AddRecognizers(const std::vector<RecognizerPtr>& recognizers);
    const std::vector<RecognizerPtr>& Recognizers() const { return m_recognizers; }
    bool GetGestures(std::vector<eGestureId>& gestures) const;
    uint32_t NumberOfActiveGestures() const { return m_activeGestureCount; }
    // Whether the reports taken since the last frame are the start of one still incomplete.
    bool FrameInProgress() const;
    void AddSyntheticTouchPoint(const TouchPoint& point) { m_syntheticPoints.push_back(point); }
    bool ExtrapolateIfNeeded(TouchFramePtr& frame, bool& extrapolated, uint64_t reportPeriod, FrameHistory history);
    uint64_t FrameCounter() const { return m_frameCounter; }

    // Switches the trace of this engine's recognizers of one gesture.
    void EnableGestureLogging(eGestureId gesture, bool enable);
    // Whether the device this engine serves is scrolling on by inertia (its owner says so);
    // a tap whose finger lands meanwhile is ignored.
    void SetInertiaScrollingInProgress(bool inProgress) { m_inertiaScrollingInProgress = inProgress; }
    bool InertiaScrollingInProgress() const { return m_inertiaScrollingInProgress; }

    static const char* GetGestureName(uint32_t gesture);
    static const char* GetGestureStatus(uint32_t status);
    static const char* GetGestureInitialDirection(uint32_t direction);
    static const char* GetProductName(uint32_t product);
    static const char* GetFailureString(uint32_t failure);

    // ---- arbitration ----
    void ProcessFrame(const TouchFramePtr& frame, GestureResults& results);
    void BlocksAllRecognizers(const std::vector<eGestureId>& exceptions);
    void StopAllOtherRecognizers(eGestureId gesture) { m_stopAllOthersGesture = gesture; }
    bool ResumeRecognizer(eGestureId gesture);
    void ResumeAllGestures(eGestureId endedGesture);
    void SetResumeFilter(const std::vector<eGestureId>& gestures) { m_resumeFilter = gestures; }
    void ClearResumeFilter() { m_resumeFilter.clear(); }
    bool RegisterForGestureEvent(eGestureId gesture, GestureEventSink* sink);

    // ---- property registry ----
    template <class T>
    void RegisterProperty(const std::string& name, uint32_t id, T defaultValue, T minimum, T maximum,
                          const std::string& description, eGestureId owner, bool exposed, bool chart);
    bool PropertyExists(uint32_t id) const { return m_properties.count(id) != 0; }
    const SEngineProperty* FindProperty(const std::string& name) const;
    template <class T>
    T GetProperty(uint32_t id) const;
    bool GetProperty(SEngineProperty& property) const;
    bool SetProperty(SEngineProperty& property);
    template <class T>
    bool SetProperty(uint32_t id, T value);
    template <class T>
    bool SetProperty(const std::string& name, T value);
    bool VerifyPropertyRange(const SEngineProperty& value, const SEngineProperty& range) const;
    void EnumerateProperties();
    bool GetNextProperty(SEngineProperty& property);
    bool GetNextChangedProperty(SEngineProperty& property);
    void ResetPropertyChangedFlags();
    bool RegisterForPropertyChangeEvent(const std::string& name, PropertyChangeSink* sink);
    void NotifyPropertyChange(const SEngineProperty& property);
    // The registry entry a property file writes into directly (no notification).
    SEngineProperty* MutableProperty(uint32_t id);

    // ---- trace ----
    // Refuses buffers under 13 bytes (room for the truncation mark).
    bool SetTraceBuffer(GeFixedString* buffer);
    void CorvTrace2a(int level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

protected:
    virtual bool ProcessIncompleteFrame(TouchFramePtr& frame, bool& extrapolated, uint64_t time);
    virtual bool ProcessCompleteFramePreRejection(const TouchFramePtr& frame);
    virtual void ProcessCompleteFramePostRejection(const TouchFramePtr& frame);
    virtual void ProcessCompleteFramePreRecognition(const TouchFramePtr& frame);

    // Product engines set these up in their constructors.
    void SetPool(std::shared_ptr<Pool> pool) { m_pool = std::move(pool); }
    const std::shared_ptr<Pool>& FramePool() const { return m_pool; }
    void SetWorkingFrame(TouchFramePtr frame) { m_workingFrame = std::move(frame); }
    const TouchFramePtr& WorkingFrame() const { return m_workingFrame; }
    void AddRejector(std::shared_ptr<FingerRejector> rejector) { m_rejectors.push_back(std::move(rejector)); }
    uint64_t& FrameCounterRef() { return m_frameCounter; }
    // Builds a product frame in a pool block, released back into the pool.
    template <class Frame, class... Args>
    TouchFramePtr MakePooledFrame(Args&&... args);

private:
    struct RestingSlot {
        int32_t fingerId = -1;
        double confidence = 0.0;
    };

    void DetermineRestingFingers(const TouchFramePtr& frame);
    void ApplySetOperation(SEngineProperty& stored, const SEngineProperty& request);
    SEngineProperty* LookUp(const SEngineProperty& property);
    bool IsReportableCandidate(const GestureInfo& info) const;

    double m_surfaceSize = 0.0;
    TouchFramePtr m_workingFrame;
    FrameHistory m_history;
    uint64_t m_frameCounter = 0;
    std::vector<std::shared_ptr<FingerRejector>> m_rejectors;
    std::shared_ptr<Pool> m_pool;
    std::map<uint32_t, SEngineProperty> m_properties;
    std::map<uint32_t, SEngineProperty>::iterator m_propertyCursor;
    TouchDeviceInfo m_touchDeviceInfo;
    std::vector<RecognizerPtr> m_recognizers;
    std::vector<eGestureId> m_resumeFilter;
    std::vector<std::pair<eGestureId, GestureEventSink*>> m_gestureSinks;
    std::multimap<std::string, PropertyChangeSink*> m_propertySinks;
    uint32_t m_activeGestureCount = 0;
    std::array<RestingSlot, kMaxTouchPoints> m_restingSlots{};
    GeFixedString* m_traceBuffer = nullptr;
    uint64_t m_lastTimeStamp = 0;
    eGestureId m_stopAllOthersGesture = GestureNone;
    std::vector<TouchPoint> m_syntheticPoints;
    bool m_inertiaScrollingInProgress = false;
};

template <class Frame, class... Args>
TouchFramePtr GestureEngineImpl::MakePooledFrame(Args&&... args) {
    static_assert(alignof(Frame) <= alignof(std::max_align_t));
    if (!m_pool || m_pool->BlockSize() < sizeof(Frame)) return {};
    void* block = m_pool->Allocate();
    Frame* frame = new (block) Frame(std::forward<Args>(args)...);
    return std::shared_ptr<Frame>(frame, PoolDeleter<Frame>(m_pool));
}

} // namespace gesture

#include "CrossPlatform/GestureLibrary/EngineProperties.inl"
