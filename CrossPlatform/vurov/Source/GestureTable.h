#pragma once
// The records of the gesture feature (0x6501): what a device's gesture descriptor says of
// each gesture, and the table of them that the descriptor builds.

#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov::gestures {

using GestureId = uint32_t;

// The phase of one gesture event, the high four bits of an event packet's header; 1 starts
// a finger-tracking gesture, the others are passed through.
enum EventType : uint32_t {};

struct SpecInfo {
  uint32_t specId = 0;
  uint32_t specSize = 0;  // bytes, 0-15
  uint32_t specIndex = 0;
};

struct ParamInfo {
  uint32_t paramId = 0;
  uint32_t paramSize = 0;  // bytes, 0-15
  uint32_t paramIndex = 0;
  bool type3 = false;  // declared by a field of type 3 rather than 2
};

struct TaskActionInfo {
  bool type7 = false;  // a task entry
  bool type6 = false;  // an action entry
  uint32_t entryId = 0;
};

// How the device encodes a gesture's event packets.
enum ReportLayout : uint32_t {
  kLayoutPosition = 2,       // x, y
  kLayoutFingerTracking = 3, // start: x, y, w, h; progress: period, dX, dY, dW, dH
  kLayoutTwoDeltas = 4,      // period, dx, dy
  kLayoutDeltaDistance = 5,  // period, dx, dist
  kLayoutDeltaAngle = 6,     // period, dx, angle
  kLayoutUndecoded = 7,
};

// One gesture, as built from the descriptor; a value.
struct GestureInfo {
  uint32_t idPrefix = 0;
  uint32_t extraPrefix = 0;
  GestureId gestureId = 0;
  bool enableCapable = false;
  bool divertCapable = false;
  bool bit2Flag = false;
  bool bit3Flag = false;
  bool bit4Flag = false;
  bool bit5Flag = false;
  std::vector<SpecInfo> specs;
  std::vector<ParamInfo> params;
  std::vector<TaskActionInfo> taskActions;
  uint32_t reportLayout = kLayoutUndecoded;
  uint32_t enableIndex = 0;
  uint32_t divertIndex = 0;
  std::vector<Byte> fieldWidths;  // bit widths of the event values; empty until loaded
  bool widthsLoaded = false;
  uint32_t periodUnitUs = 0;  // 0: the events carry no period
};

// The report layout of a gesture id.
uint32_t report_layout_of(GestureId id);

}  // namespace vurov::gestures
