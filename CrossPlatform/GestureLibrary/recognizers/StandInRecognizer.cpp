/*
 * Turns the property tables of the derived recognizers into engine registrations. The constructor
 * stores the gesture id and runs Register over the description's table and then over the class's
 * own. Register fills in the text, computes the id and picks the typed call. The tables are not
 * kept afterwards.
 */
#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
// Fills the one "%d" or "%s" of a template with the name part.
std::string Fill(const char* text, const std::string& namePart) {
    std::string s = text;
    // Returns after one replacement, so a second marker would remain as text. Text without a
    // marker comes back unchanged.
    for (const char* marker : {"%d", "%s"}) {
        const size_t at = s.find(marker);
        if (at != std::string::npos) return s.replace(at, 2, namePart);
    }
    return s;
}
} // namespace

StandInRecognizer::StandInRecognizer(GestureEngineImpl* engine, const RecognizerDescription& description,
                                     eGestureId gesture, uint32_t idBase, const std::string& namePart,
                                     std::span<const RecognizerProperty> ownProperties)
    : GestureRecognizer(engine), m_gesture(gesture) {
    CorvTrace2(3, "%s::%s() initial state = NoGesture\n", description.className, description.className);
    // Register reads m_gesture, which the initializer list has already set.
    Register(description.properties, idBase, namePart, description.className);
    // Base 0 keeps these ids absolute: 550 stays 550, while offset 4 on base 500 becomes 504.
    Register(ownProperties, 0, namePart, description.className);
}

void StandInRecognizer::Register(std::span<const RecognizerProperty> properties, uint32_t idBase,
                                 const std::string& namePart, const char*) {
    GestureEngineImpl* engine = Engine();
    const eGestureId gesture = m_gesture;
    for (const RecognizerProperty& p : properties) {
        const std::string name = Fill(p.name, namePart);
        const std::string text = Fill(p.description, namePart);
        const uint32_t id = idBase + p.id;
        switch (p.type) {
        case PropertyReal:
            engine->RegisterProperty<double>(name, id, p.defaultValue, p.minimum, p.maximum, text, gesture, p.exposed,
                                             true);
            break;
        case PropertyInteger:
            engine->RegisterProperty<int>(name, id, static_cast<int>(p.defaultValue), static_cast<int>(p.minimum),
                                          static_cast<int>(p.maximum), text, gesture, p.exposed, true);
            break;
        case PropertyBoolean:
            // Any non-zero default means true. The row's minimum and maximum are not read.
            engine->RegisterProperty<bool>(name, id, p.defaultValue != 0, false, true, text, gesture, p.exposed, true);
            break;
        }
    }
}

} // namespace gesture
