#pragma once
// One engine property as exchanged with callers: a typed value with id, name,
// description, range, owning gesture and display flags.

#include <cstdint>
#include <string>

#include "CrossPlatform/GestureLibrary/GestureEnums.h"

namespace gesture {

enum ePropertyType : uint32_t {
    PropertyReal = 0,
    PropertyInteger = 1,
    PropertyBoolean = 2,
};

struct SEngineProperty {
    uint32_t id = 0;
    std::string name;
    std::string description;
    ePropertyType type = PropertyReal;
    // The value and range by type: reals use the double fields, integers the
    // int fields, booleans boolValue and no range.
    double realValue = 0.0;
    int32_t intValue = 0;
    bool boolValue = false;
    double realMin = 0.0;
    double realMax = 0.0;
    int32_t intMin = 0;
    int32_t intMax = 0;
    eGestureId gesture = GestureNone;
    bool exposed = false;  // user-level setting: listed to the monitoring tool
    bool changed = false;
    bool chart = true;
};

} // namespace gesture
