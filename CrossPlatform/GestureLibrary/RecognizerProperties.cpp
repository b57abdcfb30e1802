#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

std::string FillNameWord(const char* text, const std::string& word) {
    std::string s = text;
    const size_t at = s.find("%s");
    if (at != std::string::npos) s.replace(at, 2, word);
    return s;
}

void RegisterProperties(GestureEngineImpl* engine, eGestureId owner, std::span<const PropertySpec> table,
                        uint32_t idBase, const std::string& word) {
    for (const PropertySpec& p : table) {
        const std::string name = FillNameWord(p.name, word);
        const std::string text = FillNameWord(p.description, word);
        const uint32_t id = idBase + p.id;
        switch (p.type) {
        case PropertyReal:
            engine->RegisterProperty<double>(name, id, p.defaultValue, p.minimum, p.maximum, text, owner, p.monitored,
                                             p.chart);
            break;
        case PropertyInteger:
            engine->RegisterProperty<int>(name, id, static_cast<int>(p.defaultValue), static_cast<int>(p.minimum),
                                          static_cast<int>(p.maximum), text, owner, p.monitored, p.chart);
            break;
        case PropertyBoolean:
            engine->RegisterProperty<bool>(name, id, p.defaultValue != 0.0, p.minimum != 0.0, p.maximum != 0.0, text,
                                           owner, p.monitored, p.chart);
            break;
        }
    }
}

} // namespace gesture
