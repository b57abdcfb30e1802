#include <cmath>
#include <strings.h>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
constexpr double kRangeTolerance = 1e-11;
}

const SEngineProperty* GestureEngineImpl::FindProperty(const std::string& name) const {
    for (const auto& [id, property] : m_properties) {
        if (strcasecmp(property.name.c_str(), name.c_str()) == 0) return &property;
    }
    return nullptr;
}

SEngineProperty* GestureEngineImpl::LookUp(const SEngineProperty& property) {
    if (!property.name.empty()) return const_cast<SEngineProperty*>(FindProperty(property.name));
    const auto it = m_properties.find(property.id);
    return it != m_properties.end() ? &it->second : nullptr;
}

SEngineProperty* GestureEngineImpl::MutableProperty(uint32_t id) {
    const auto it = m_properties.find(id);
    return it != m_properties.end() ? &it->second : nullptr;
}

bool GestureEngineImpl::GetProperty(SEngineProperty& property) const {
    const SEngineProperty* stored = const_cast<GestureEngineImpl*>(this)->LookUp(property);
    if (stored == nullptr || stored->type != property.type) return false;
    property = *stored;
    return true;
}

bool GestureEngineImpl::SetProperty(SEngineProperty& property) {
    SEngineProperty* stored = LookUp(property);
    if (stored == nullptr) {
        CorvTrace2(0, "GestureEngineImpl::SetProperty(): property (%s) not found!\n", property.name.c_str());
        return false;
    }
    if (stored->type != property.type) return false;
    CorvTrace2(4, "GestureEngineImpl::SetProperty(%s, value=", stored->name.c_str());
    ApplySetOperation(*stored, property);
    return true;
}

void GestureEngineImpl::ApplySetOperation(SEngineProperty& stored, const SEngineProperty& request) {
    bool differs = false;
    switch (stored.type) {
    case PropertyReal:
        // NaN never equals itself; it is stored only once.
        differs = !(stored.realValue == request.realValue) &&
                  !(std::isnan(stored.realValue) && std::isnan(request.realValue));
        if (differs) stored.realValue = request.realValue;
        break;
    case PropertyInteger:
        differs = stored.intValue != request.intValue;
        if (differs) stored.intValue = request.intValue;
        break;
    case PropertyBoolean:
        differs = stored.boolValue != request.boolValue;
        if (differs) stored.boolValue = request.boolValue;
        break;
    }
    if (differs) {
        stored.changed = true;
        NotifyPropertyChange(stored);
    }
    switch (stored.type) {
    case PropertyReal:
        CorvTrace2(4, "%g)\n", stored.realValue);
        break;
    case PropertyInteger:
        CorvTrace2(4, "%d)\n", stored.intValue);
        break;
    case PropertyBoolean:
        CorvTrace2(4, "%s)\n", stored.boolValue ? "true" : "false");
        break;
    }
}

void GestureEngineImpl::NotifyPropertyChange(const SEngineProperty& property) {
    // Sinks may set further properties; the registry nodes stay where they are.
    const SEngineProperty snapshot = property;
    auto [begin, end] = m_propertySinks.equal_range(snapshot.name);
    for (auto it = begin; it != end; ++it) {
        CorvTrace2(3, "Property %s changed. Notifying sink.\n", snapshot.name.c_str());
        it->second->OnPropertyChange(snapshot);
    }
}

bool GestureEngineImpl::VerifyPropertyRange(const SEngineProperty& value, const SEngineProperty& range) const {
    switch (range.type) {
    case PropertyBoolean:
        return true;
    case PropertyReal:
        if (!(value.realValue >= range.realMin - kRangeTolerance && value.realValue <= range.realMax + kRangeTolerance)) {
            CorvTrace2(0, "Property value: %g outside allowed range (%g => %g) !\n", value.realValue, range.realMin,
                       range.realMax);
            return false;
        }
        return true;
    case PropertyInteger:
        if (value.intValue < range.intMin || value.intValue > range.intMax) {
            CorvTrace2(0, "Property value: %d outside allowed range (%d => %d) !\n", value.intValue, range.intMin,
                       range.intMax);
            return false;
        }
        return true;
    }
    return false;
}

void GestureEngineImpl::EnumerateProperties() { m_propertyCursor = m_properties.begin(); }

bool GestureEngineImpl::GetNextProperty(SEngineProperty& property) {
    if (m_propertyCursor == m_properties.end()) return false;
    property = m_propertyCursor->second;
    ++m_propertyCursor;
    return true;
}

bool GestureEngineImpl::GetNextChangedProperty(SEngineProperty& property) {
    while (GetNextProperty(property)) {
        if (property.changed) return true;
    }
    return false;
}

void GestureEngineImpl::ResetPropertyChangedFlags() {
    for (auto& [id, property] : m_properties) property.changed = false;
}

bool GestureEngineImpl::RegisterForPropertyChangeEvent(const std::string& name, PropertyChangeSink* sink) {
    if (sink == nullptr) return false;
    m_propertySinks.emplace(name, sink);
    return true;
}

} // namespace gesture
