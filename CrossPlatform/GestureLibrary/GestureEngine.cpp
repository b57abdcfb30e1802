#include "CrossPlatform/GestureLibrary/GestureEngine.h"

#include <algorithm>

#include "CrossPlatform/GestureLibrary/DoltraTouchpadEngine.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"
#include "CrossPlatform/GestureLibrary/KeshoGestureEngine.h"
#include "CrossPlatform/GestureLibrary/PropertyFile.h"
#include "CrossPlatform/GestureLibrary/QuiborGestureEngine.h"
#include "CrossPlatform/GestureLibrary/RavikGestureEngine.h"
#include "CrossPlatform/GestureLibrary/Trace.h"

namespace gesture {

namespace {
constexpr double kThumbRejectorScale = 120.0;
constexpr int kMaximumTraceLevel = 4;
} // namespace

template <>
std::unique_ptr<GestureEngineImpl> CreateGestureEngine<ProductRavik>() {
    return std::make_unique<RavikGestureEngine>();
}
template <>
std::unique_ptr<GestureEngineImpl> CreateGestureEngine<ProductDoltra>() {
    return std::make_unique<DoltraTouchpadEngine>(kThumbRejectorScale);
}
template <>
std::unique_ptr<GestureEngineImpl> CreateGestureEngine<ProductKesho>() {
    return std::make_unique<KeshoGestureEngine>();
}
template <>
std::unique_ptr<GestureEngineImpl> CreateGestureEngine<ProductVunel>() {
    return std::make_unique<VunelTouchpadEngine>(kThumbRejectorScale);
}
template <>
std::unique_ptr<GestureEngineImpl> CreateGestureEngine<ProductQuibor>() {
    return std::make_unique<QuiborGestureEngine>();
}

namespace {
using EngineMaker = std::unique_ptr<GestureEngineImpl> (*)();
// Indexed by eProductId.
constexpr EngineMaker kEngineMakers[] = {
    CreateGestureEngine<ProductRavik>, CreateGestureEngine<ProductDoltra>, CreateGestureEngine<ProductKesho>,
    CreateGestureEngine<ProductVunel>, CreateGestureEngine<ProductQuibor>,
};
} // namespace

GestureEngine* GestureEngine::CreateEngine(eProductId product) {
    if (product >= std::size(kEngineMakers)) return nullptr;
    return new GestureEngine(kEngineMakers[product]());
}

GestureEngine::GestureEngine(std::unique_ptr<GestureEngineImpl> engine) : m_engine(std::move(engine)) {}
GestureEngine::~GestureEngine() = default;

bool GestureEngine::ProcessReport(uint64_t timeStampNs, const uint8_t* report, uint32_t length,
                                  GestureResults& results, int frameNumber) {
    return m_engine->ProcessReport(timeStampNs, report, length, results, frameNumber);
}
void GestureEngine::SetTouchDeviceInfo(const TouchDeviceInfo& info) { m_engine->SetTouchDeviceInfo(info); }
void GestureEngine::GetTouchDeviceInfo(TouchDeviceInfo& info) const { m_engine->GetTouchDeviceInfo(info); }
bool GestureEngine::SetTraceBuffer(GeFixedString* buffer) { return m_engine->SetTraceBuffer(buffer); }
void GestureEngine::LoadProperties(const std::string& path) { PropertyFile(*m_engine).Load(path); }
void GestureEngine::LoadPropertiesFromString(const std::string& text) { PropertyFile(*m_engine).LoadFromString(text); }
bool GestureEngine::SaveProperties(const std::string& path, bool withComments) {
    return PropertyFile(*m_engine).Save(path, withComments);
}
bool GestureEngine::SavePropertiesToXMLString(std::string& out, int indent, bool withComments) {
    out = PropertyFile(*m_engine).SaveToString(indent, withComments);
    return true;
}
void GestureEngine::EnumerateProperties() { m_engine->EnumerateProperties(); }
bool GestureEngine::GetNextProperty(SEngineProperty& property) { return m_engine->GetNextProperty(property); }
bool GestureEngine::SetProperty(SEngineProperty& property) { return m_engine->SetProperty(property); }
void GestureEngine::ResetPropertyChangedFlags() { m_engine->ResetPropertyChangedFlags(); }
bool GestureEngine::GetNextChangedProperty(SEngineProperty& property) {
    return m_engine->GetNextChangedProperty(property);
}
void GestureEngine::BlocksAllRecognizers() { m_engine->BlocksAllRecognizers({}); }
bool GestureEngine::ResumeRecognizer(eGestureId gesture) { return m_engine->ResumeRecognizer(gesture); }
eProductId GestureEngine::GetProductId() const { return m_engine->GetProductId(); }
bool GestureEngine::GetGestures(std::vector<eGestureId>& gestures) const { return m_engine->GetGestures(gestures); }
uint32_t GestureEngine::NumberOfActiveGestures() const { return m_engine->NumberOfActiveGestures(); }
bool GestureEngine::FrameInProgress() const { return m_engine->FrameInProgress(); }

void GestureEngine::EnableGestureLogging(eGestureId gesture, bool enable) {
    m_engine->EnableGestureLogging(gesture, enable);
}
void GestureEngine::SetInertiaScrollingInProgress(bool inProgress) {
    m_engine->SetInertiaScrollingInProgress(inProgress);
}
void GestureEngine::SetLogLevel(int level) { DEFAULT_TRACE_LEVEL = level; }
int GestureEngine::AdjustLogLevel(int step) {
    DEFAULT_TRACE_LEVEL = std::clamp(DEFAULT_TRACE_LEVEL + step, 0, kMaximumTraceLevel);
    return DEFAULT_TRACE_LEVEL;
}
bool GestureEngine::GetAllGestures(std::vector<eGestureId>& gestures) {
    gestures.clear();
    for (uint32_t id = GestureTapClick; id <= Gesture1FingerHorizontalSwipe; ++id) {
        if (id != GestureEngineEvent) gestures.push_back(static_cast<eGestureId>(id));
    }
    return true;
}
const char* GestureEngine::GetGestureName(uint32_t gesture) { return GestureNameOf(gesture); }
const char* GestureEngine::GetGestureStatus(uint32_t status) { return GestureStatusNameOf(status); }
const char* GestureEngine::GetGestureDirection(uint32_t direction) { return GestureDirectionNameOf(direction); }
const char* GestureEngine::GetFailureString(uint32_t failure) { return FailureTextOf(failure); }

} // namespace gesture
