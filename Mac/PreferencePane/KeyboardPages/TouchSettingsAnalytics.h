#pragma once
// The touch devices' settings events (touchpad, touch keyboard, touch mouse): the event named
// in a page's table of controls recorded through the method for it of the analytics object
// the page hands (none: logged only), a switch with its new state, any other control with its
// value.

#include <cstdint>

namespace corv {
class QBAnalytics;
}

namespace prefpane {

// Whether the event is one of the table's; an unknown one is logged and sends nothing.
bool recordTouchSwitch(corv::QBAnalytics* analytics, const char* event, bool on, std::uint32_t modelId,
                       std::uint32_t extendedModelId);
bool recordTouchValue(corv::QBAnalytics* analytics, const char* event, std::uint32_t value, std::uint32_t modelId,
                      std::uint32_t extendedModelId);

}  // namespace prefpane
