#pragma once
// Level-4 dump of a raw report's bytes.

#include <cstdint>

#include "CrossPlatform/GestureLibrary/Logger.h"

namespace gesture {

inline void TraceReportBytes(const Logger& logger, const uint8_t* report, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) logger.CorvTrace2(4, "%02x ", report[i]);
    logger.CorvTrace2(4, "\n");
}

} // namespace gesture
