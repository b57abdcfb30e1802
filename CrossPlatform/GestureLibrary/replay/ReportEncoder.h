#pragma once
// Turns script frames into a product's raw reports, in the surface units the
// agent gives that product, with the device's own clock.

#include <cstdint>
#include <memory>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEnums.h"
#include "CrossPlatform/GestureLibrary/TouchDeviceInfo.h"
#include "CrossPlatform/GestureLibrary/replay/FingerScript.h"

namespace gesture::replay {

struct TimedReport {
    uint64_t timeMs = 0;
    std::vector<uint8_t> bytes;
};

class ReportEncoder {
public:
    virtual ~ReportEncoder() = default;
    // The surface the host hands the engine for this product.
    virtual TouchDeviceInfo Surface() const = 0;
    virtual std::vector<TimedReport> Encode(const ScriptFrame& frame) = 0;

    static std::unique_ptr<ReportEncoder> ForProduct(eProductId product, uint32_t deviceClockStart);

protected:
    // Device units of a script position (0..1 of each side).
    int DeviceX(double x) const { return static_cast<int>(x * Surface().width + 0.5); }
    int DeviceY(double y) const { return static_cast<int>(y * Surface().height + 0.5); }
};

std::unique_ptr<ReportEncoder> MakeRavikEncoder(uint32_t deviceClockStart);
std::unique_ptr<ReportEncoder> MakeTouchpadEncoder(uint32_t deviceClockStart);
std::unique_ptr<ReportEncoder> MakeKeshoEncoder();
std::unique_ptr<ReportEncoder> MakeQuiborEncoder();

} // namespace gesture::replay
