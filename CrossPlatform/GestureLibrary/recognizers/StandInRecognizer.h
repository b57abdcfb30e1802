#pragma once
// Stand-in for a recognizer class whose gesture logic is not built yet: it
// registers the class's properties with their ids, types, defaults and ranges,
// answers its gesture id and reports nothing. Each recognizer class lives in
// its own header; replacing a stand-in is a change to that header alone.

#include <span>
#include <string>

#include "CrossPlatform/GestureLibrary/GestureRecognizer.h"
#include "CrossPlatform/GestureLibrary/SEngineProperty.h"

namespace gesture {

// One property a recognizer registers. Names and descriptions may hold one
// "%d" (finger count) or "%s" (name part) to be filled in.
struct RecognizerProperty {
    uint32_t id;  // absolute, or an offset from the recognizer's id base
    const char* name;
    ePropertyType type;
    double defaultValue;
    double minimum;
    double maximum;
    bool exposed;
    const char* description;
};

struct RecognizerDescription {
    const char* className;
    eGestureId gesture;
    std::span<const RecognizerProperty> properties;
};

class StandInRecognizer : public GestureRecognizer {
public:
    // idBase is added to every property id; name fills "%d" or "%s" in names.
    StandInRecognizer(GestureEngineImpl* engine, const RecognizerDescription& description, eGestureId gesture,
                      uint32_t idBase = 0, const std::string& namePart = {},
                      std::span<const RecognizerProperty> ownProperties = {});

    bool StartGesture(const TouchFramePtr&) override { return false; }
    eGestureId GestureId() const override { return m_gesture; }
    bool IsExclusive(std::vector<eGestureId>&) override { return false; }

private:
    void Register(std::span<const RecognizerProperty> properties, uint32_t idBase, const std::string& namePart,
                  const char* className);

    eGestureId m_gesture;
};

} // namespace gesture
