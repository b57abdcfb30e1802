#pragma once
// Typed operations of the engine's property registry.

#include <type_traits>

namespace gesture {

namespace property_detail {

template <class T>
struct Traits;

template <>
struct Traits<double> {
    static constexpr ePropertyType kType = PropertyReal;
    static void Store(SEngineProperty& p, double v) { p.realValue = v; }
    static void StoreRange(SEngineProperty& p, double lo, double hi) {
        p.realMin = lo;
        p.realMax = hi;
    }
};
template <>
struct Traits<int> {
    static constexpr ePropertyType kType = PropertyInteger;
    static void Store(SEngineProperty& p, int v) { p.intValue = v; }
    static void StoreRange(SEngineProperty& p, int lo, int hi) {
        p.intMin = lo;
        p.intMax = hi;
    }
};
template <>
struct Traits<bool> {
    static constexpr ePropertyType kType = PropertyBoolean;
    static void Store(SEngineProperty& p, bool v) { p.boolValue = v; }
    static void StoreRange(SEngineProperty&, bool, bool) {}
};

// The stored value converted to the requested type.
template <class T>
T Read(const SEngineProperty& p) {
    switch (p.type) {
    case PropertyReal:
        if constexpr (std::is_same_v<T, bool>) return p.realValue != 0.0;
        else if constexpr (std::is_same_v<T, int>) {
            // Out-of-range or NaN reals read as 0 rather than as undefined conversions.
            return (p.realValue >= -2147483648.0 && p.realValue <= 2147483647.0) ? static_cast<int>(p.realValue) : 0;
        } else return p.realValue;
    case PropertyInteger:
        return static_cast<T>(p.intValue);
    case PropertyBoolean:
        return static_cast<T>(p.boolValue);
    }
    return T{};
}

} // namespace property_detail

template <class T>
void GestureEngineImpl::RegisterProperty(const std::string& name, uint32_t id, T defaultValue, T minimum, T maximum,
                                         const std::string& description, eGestureId owner, bool exposed, bool chart) {
    using Tr = property_detail::Traits<T>;
    SEngineProperty p;
    p.id = id;
    p.name = name;
    p.description = description;
    p.type = Tr::kType;
    Tr::Store(p, defaultValue);
    Tr::StoreRange(p, minimum, maximum);
    p.gesture = owner;
    p.exposed = exposed;
    p.chart = chart;
    p.changed = false;
    const auto existing = m_properties.find(id);
    if (existing != m_properties.end() && existing->second.name != p.name) {
        CorvTrace2(1, "GestureEngineImpl::RegisterProperty(): id %u re-registered, %s replaces %s\n", id, p.name.c_str(),
                   existing->second.name.c_str());
    }
    m_properties[id] = std::move(p);
}

template <class T>
T GestureEngineImpl::GetProperty(uint32_t id) const {
    const auto it = m_properties.find(id);
    if (it == m_properties.end()) return T{};
    return property_detail::Read<T>(it->second);
}

template <class T>
bool GestureEngineImpl::SetProperty(uint32_t id, T value) {
    SEngineProperty request;
    request.id = id;
    request.type = property_detail::Traits<T>::kType;
    property_detail::Traits<T>::Store(request, value);
    return SetProperty(request);
}

template <class T>
bool GestureEngineImpl::SetProperty(const std::string& name, T value) {
    const SEngineProperty* stored = FindProperty(name);
    if (stored == nullptr) return false;
    // A value of another type than the property's is refused.
    if (stored->type != property_detail::Traits<T>::kType) return false;
    SEngineProperty request = *stored;
    property_detail::Traits<T>::Store(request, value);
    return SetProperty(request);
}

} // namespace gesture
