#include "CrossPlatform/GestureLibrary/RecognizerFactory.h"

namespace gesture {

void ApplyPropertySetting(GestureEngineImpl* engine, const PropertySetting& s) {
    switch (s.kind) {
    case PropertySetting::ById:
        switch (s.type) {
        case PropertyReal:
            engine->SetProperty<double>(s.id, s.value);
            return;
        case PropertyInteger:
            engine->SetProperty<int>(s.id, static_cast<int>(s.value));
            return;
        case PropertyBoolean:
            engine->SetProperty<bool>(s.id, s.value != 0);
            return;
        }
        return;
    case PropertySetting::ByName:
        switch (s.type) {
        case PropertyReal:
            engine->SetProperty<double>(std::string(s.name), s.value);
            return;
        case PropertyInteger:
            engine->SetProperty<int>(std::string(s.name), static_cast<int>(s.value));
            return;
        case PropertyBoolean:
            engine->SetProperty<bool>(std::string(s.name), s.value != 0);
            return;
        }
        return;
    case PropertySetting::ByRecord: {
        SEngineProperty record;
        record.name = s.name;
        record.type = PropertyBoolean;
        record.boolValue = true;
        engine->SetProperty(record);
        return;
    }
    }
}

std::vector<RecognizerPtr> BuildRecognizers(GestureEngineImpl* engine, const FactoryTable& table) {
    std::vector<RecognizerPtr> recognizers;
    recognizers.reserve(table.steps.size());
    for (const FactoryStep& step : table.steps) {
        recognizers.push_back(step.make(engine));
        for (const PropertySetting& s : step.then) ApplyPropertySetting(engine, s);
    }
    for (const PropertySetting& s : table.finally) ApplyPropertySetting(engine, s);
    return recognizers;
}

} // namespace gesture
