#pragma once
// A recognizer's tunable values as one table: what it registers with the
// engine, in registration order. Names and descriptions may hold one "%s"
// that the recognizer fills with its name word.

#include <cstdint>
#include <span>
#include <string>

#include "CrossPlatform/GestureLibrary/GestureEnums.h"
#include "CrossPlatform/GestureLibrary/SEngineProperty.h"

namespace gesture {

class GestureEngineImpl;

struct PropertySpec {
    uint32_t id;  // absolute, or an offset from the recognizer's id base
    const char* name;
    ePropertyType type;
    double defaultValue;
    double minimum;
    double maximum;
    bool monitored;
    bool chart;
    const char* description;
};

// Replaces the first "%s" of text with word.
std::string FillNameWord(const char* text, const std::string& word);

// Registers every entry under owner, ids offset by idBase.
void RegisterProperties(GestureEngineImpl* engine, eGestureId owner, std::span<const PropertySpec> table,
                        uint32_t idBase = 0, const std::string& word = {});

} // namespace gesture
