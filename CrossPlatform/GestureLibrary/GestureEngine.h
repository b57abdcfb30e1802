#pragma once
// The facade through which a host uses one touch gesture engine: created for a
// product, fed raw reports, read and configured through properties and the
// property file.

#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/GeFixedString.h"
#include "CrossPlatform/GestureLibrary/GestureEnums.h"
#include "CrossPlatform/GestureLibrary/GestureResults.h"
#include "CrossPlatform/GestureLibrary/SEngineProperty.h"
#include "CrossPlatform/GestureLibrary/TouchDeviceInfo.h"

namespace gesture {

class GestureEngineImpl;

// Builds the product engine of the product table.
template <eProductId Product>
std::unique_ptr<GestureEngineImpl> CreateGestureEngine();

class GestureEngine {
public:
    template <eProductId Product>
    static GestureEngine* CreateEngine() {
        return new GestureEngine(CreateGestureEngine<Product>());
    }
    // The same by a run-time product id; none for an unknown product.
    static GestureEngine* CreateEngine(eProductId product);
    // Destroys the facade and its engine.
    void Release() { delete this; }

    bool ProcessReport(uint64_t timeStampNs, const uint8_t* report, uint32_t length, GestureResults& results,
                       int frameNumber = -1);
    void SetTouchDeviceInfo(const TouchDeviceInfo& info);
    void GetTouchDeviceInfo(TouchDeviceInfo& info) const;
    bool SetTraceBuffer(GeFixedString* buffer);
    void LoadProperties(const std::string& path);
    void LoadPropertiesFromString(const std::string& text);
    bool SaveProperties(const std::string& path, bool withComments);
    bool SavePropertiesToXMLString(std::string& out, int indent, bool withComments);
    void EnumerateProperties();
    bool GetNextProperty(SEngineProperty& property);
    bool SetProperty(SEngineProperty& property);
    void ResetPropertyChangedFlags();
    bool GetNextChangedProperty(SEngineProperty& property);
    void BlocksAllRecognizers();
    bool ResumeRecognizer(eGestureId gesture);
    eProductId GetProductId() const;
    bool GetGestures(std::vector<eGestureId>& gestures) const;
    uint32_t NumberOfActiveGestures() const;
    // After a report that gave no frame: whether it began or continued one that more reports
    // complete (else it was refused, or was a frame of no use).
    bool FrameInProgress() const;
    // Whether the device is scrolling on by inertia: a tap landing meanwhile is ignored.
    void SetInertiaScrollingInProgress(bool inProgress);
    // The engine behind the facade (tests and diagnostics).
    GestureEngineImpl& Engine() { return *m_engine; }

    void EnableGestureLogging(eGestureId gesture, bool enable);
    static void SetLogLevel(int level);
    static int AdjustLogLevel(int step);
    static bool GetAllGestures(std::vector<eGestureId>& gestures);
    static const char* GetGestureName(uint32_t gesture);
    static const char* GetGestureStatus(uint32_t status);
    static const char* GetGestureDirection(uint32_t direction);
    static const char* GetFailureString(uint32_t failure);

    virtual ~GestureEngine();

private:
    explicit GestureEngine(std::unique_ptr<GestureEngineImpl> engine);

    std::unique_ptr<GestureEngineImpl> m_engine;
};

// Owns a facade and releases it.
struct GestureEngineRelease {
    void operator()(GestureEngine* engine) const { engine->Release(); }
};
using GestureEnginePtr = std::unique_ptr<GestureEngine, GestureEngineRelease>;

} // namespace gesture
