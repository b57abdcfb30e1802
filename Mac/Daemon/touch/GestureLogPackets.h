#pragma once
// The packet kinds of the gesture logger's ring and what each holds (host byte order).
#include <cstdint>

namespace touch {

enum GestureLogPacket : uint32_t {
  kPacketReport = 1,         // 16-bit mode, then the report bytes
  kPacketTouchPoints = 2,    // the results' points, 40 bytes each
  kPacketTrace = 3,          // the engine's trace text
  kPacketGestures = 4,       // the results' gesture records, 136 bytes each
  kPacketAction = 5,         // a posted event's serialized data
  kPacketTimeStamp = 6,      // 64-bit ns: a report's, a frame's first action's, the playback offset
  kPacketEventTime = 7,      // 64-bit ns
  kPacketTiming = 8,         // five 64-bit ns: latency, engine, injection, user and system CPU
  kPacketText = 9,           // UTF-8 text
  kPacketDriverAction = 10,  // three signed 16-bit values: buttons, x, y
  kPacketSyntheticPoints = 11,  // kPacketTouchPoints of a synthetic frame
};

}  // namespace touch
