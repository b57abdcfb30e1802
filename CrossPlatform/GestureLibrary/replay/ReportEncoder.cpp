/*
 * Maps a product to its encoder; two products share the touchpad encoder, and the clock start goes
 * to the encoders that take one.
 */
#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"

namespace gesture::replay {

std::unique_ptr<ReportEncoder> ReportEncoder::ForProduct(eProductId product, uint32_t deviceClockStart) {
    switch (product) {
    case ProductRavik:
        return MakeRavikEncoder(deviceClockStart);
    case ProductDoltra:
    case ProductVunel:
        return MakeTouchpadEncoder(deviceClockStart);
    case ProductKesho:
        return MakeKeshoEncoder();
    case ProductQuibor:
        return MakeQuiborEncoder();
    }
    // Values without a case yield a null pointer.
    return {};
}

} // namespace gesture::replay
