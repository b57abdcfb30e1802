#pragma once
// Recognizer factories as tables: the recognizers of a product in their order,
// each with the property settings made right after it, and the settings made
// at the end.

#include <memory>
#include <span>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

using RecognizerMaker = RecognizerPtr (*)(GestureEngineImpl*);

template <class Recognizer>
RecognizerPtr MakeRecognizer(GestureEngineImpl* engine) {
    return std::make_shared<Recognizer>(engine);
}

struct PropertySetting {
    enum Kind { ById, ByName, ByRecord };
    Kind kind;
    uint32_t id;
    const char* name;
    ePropertyType type;
    double value;
};

constexpr PropertySetting SetInt(uint32_t id, int value) {
    return {PropertySetting::ById, id, nullptr, PropertyInteger, static_cast<double>(value)};
}
constexpr PropertySetting SetReal(uint32_t id, double value) {
    return {PropertySetting::ById, id, nullptr, PropertyReal, value};
}
constexpr PropertySetting SetBool(uint32_t id, bool value) {
    return {PropertySetting::ById, id, nullptr, PropertyBoolean, value ? 1.0 : 0.0};
}
constexpr PropertySetting NameReal(const char* name, double value) {
    return {PropertySetting::ByName, 0, name, PropertyReal, value};
}
constexpr PropertySetting NameBool(const char* name, bool value) {
    return {PropertySetting::ByName, 0, name, PropertyBoolean, value ? 1.0 : 0.0};
}
// A record carrying the name, the type bool and the value true.
constexpr PropertySetting RecordTrue(const char* name) {
    return {PropertySetting::ByRecord, 0, name, PropertyBoolean, 1.0};
}

struct FactoryStep {
    RecognizerMaker make;
    std::span<const PropertySetting> then = {};
};

struct FactoryTable {
    std::span<const FactoryStep> steps;
    std::span<const PropertySetting> finally = {};
};

void ApplyPropertySetting(GestureEngineImpl* engine, const PropertySetting& setting);
std::vector<RecognizerPtr> BuildRecognizers(GestureEngineImpl* engine, const FactoryTable& table);

} // namespace gesture
