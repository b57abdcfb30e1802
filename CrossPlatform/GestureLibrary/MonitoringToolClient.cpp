#include "CrossPlatform/GestureLibrary/MonitoringToolClient.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "CrossPlatform/GestureLibrary/GestureNames.h"

namespace gesture {

std::string JsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

namespace {

std::string Integer(long long value) { return std::to_string(value); }

// "{"gestureName":NAME,"id":ID}"
std::string GestureElement(const char* name, int id) {
    return "{\"gestureName\":" + JsonQuoted(name != nullptr ? name : "") + ",\"id\":" + Integer(id) + "}";
}

} // namespace

std::string MonitoringToolClient::GesturesListAsJSON(const GestureEngine& engine) {
    std::string text;
    text.reserve(16384);
    text = "[" + GestureElement("GestureNone", 0) + ",";
    std::vector<eGestureId> gestures;
    engine.GetGestures(gestures);
    for (size_t i = 0; i < gestures.size(); ++i) {
        if (i > 0) text += ",";
        text += GestureElement(GestureEngine::GetGestureName(gestures[i]), gestures[i]);
    }
    // Without any gesture the list still closes as JSON: no comma before the bracket.
    if (gestures.empty()) text.pop_back();
    return text + "]";
}

std::vector<std::string> MonitoringToolClient::PropertiesListAsJSON(GestureEngine& engine) {
    std::vector<std::string> texts;
    engine.EnumerateProperties();
    SEngineProperty property;
    while (engine.GetNextProperty(property)) {
        if (!property.exposed) continue;
        std::cout << "  property name: " << property.name << "\n";
        std::string min, max, type;
        switch (property.type) {
        case PropertyReal:
            min = JsonNumber(property.realMin), max = JsonNumber(property.realMax), type = "double";
            break;
        case PropertyInteger:
            min = Integer(property.intMin), max = Integer(property.intMax), type = "int";
            break;
        case PropertyBoolean:
            min = "0", max = "1", type = "bool";
            break;
        }
        texts.push_back("[{\"name\":" + JsonQuoted(property.description) + ", \"id\":" + Integer(property.id) +
                        ", \"min\":" + min + ", \"max\":" + max + ", \"gesture\":" + Integer(property.gesture) +
                        ", \"type\":\"" + type + "\", \"chart\":" + Integer(property.chart ? 1 : 0) + "}]");
    }
    return texts;
}

std::string MonitoringToolClient::PropertiesListEndAsJSON() { return "End of properties."; }

std::string MonitoringToolClient::PropertiesAsJSON(GestureEngine& engine, bool changedOnly) {
    std::string text;
    text.reserve(16384);
    text = "[";
    engine.EnumerateProperties();
    SEngineProperty property;
    while (changedOnly ? engine.GetNextChangedProperty(property) : engine.GetNextProperty(property)) {
        if (!property.exposed || (changedOnly && !property.changed)) continue;
        std::string value;
        switch (property.type) {
        case PropertyReal: value = JsonNumber(property.realValue); break;
        case PropertyInteger: value = Integer(property.intValue); break;
        case PropertyBoolean: value = property.boolValue ? "1" : "0"; break;
        }
        text += "{\"id\":" + Integer(property.id) + ", \"value\":" + value + "},";
    }
    if (text.size() >= 2) text.pop_back();
    return text + "]";
}

std::string MonitoringToolClient::GesturesStatesAsJSON(const GestureResults& results) {
    std::string text;
    text.reserve(512);
    const uint64_t count = std::min<uint64_t>(results.gestureCount, kMaxResultGestures);
    for (uint64_t i = 0; i < count; ++i) {
        const GestureInfo& info = results.gestures[i];
        if (info.gestureId == GestureEngineEvent) continue;
        const int state = info.status != 0 ? static_cast<int>(info.status) : (info.tracking ? 1 : 0);
        text += text.empty() ? "[" : ",";
        text += "{\"state\":" + Integer(state) + ",\"id\":" + Integer(info.gestureId) +
                ",\"where\":" + Integer(info.initialDirection) + ",\"failure\":" + Integer(info.failure) + "}";
    }
    if (text.empty()) return "[{\"state\":0,\"id\":0,\"where\":0,\"failure\":0}]";
    return text + "]";
}

std::string MonitoringToolClient::PointsAsJSON(const GestureResults& results, bool flag) {
    std::string text;
    text.reserve(512);
    text = "[";
    const uint64_t count = std::min<uint64_t>(results.pointCount, kMaxResultPoints);
    for (uint64_t i = 0; i < count; ++i) {
        const TouchPoint& p = results.points[i];
        text += "{\"pt\":" + Integer(p.fingerId) + ", \"x\":" + JsonNumber(p.x) + ", \"y\":" + JsonNumber(p.y) +
                ", \"w\":" + JsonNumber(p.width) + ", \"h\":" + JsonNumber(p.height) +
                ", \"r\":" + Integer(p.resting ? 1 : 0) + ", \"rj\":" + Integer(p.rejected ? 1 : 0) + "},";
    }
    std::string flags;
    if (results.clicking) flags += "c";
    if (results.lifted) flags += "l";
    if (results.moving) flags += "m";
    if (flag) flags += "f";
    if (results.synthetic) flags += "x";
    text += "{\"stp\":" + std::to_string(results.timeStamp) + ", \"flags\":" + JsonQuoted(flags) +
            ", \"fid\":" + Integer(results.frameNumber) + "}]";
    return text;
}

std::string MonitoringToolClient::DeviceNameAsJSON(const GestureEngine& engine, const std::vector<TouchZone>& zones) {
    std::string text;
    text.reserve(512);
    text = "[{\"device\":" + JsonQuoted(ProductNameOf(engine.GetProductId())) + "}";
    for (size_t k = 0; k < zones.size(); ++k) {
        const TouchZone& z = zones[k];
        text += ",{\"touchZone\":" + Integer(static_cast<long long>(k)) + ", \"x\":" + JsonNumber(z.x) +
                ", \"y\":" + JsonNumber(z.y) + ", \"w\":" + JsonNumber(z.width) + ", \"h\":" + JsonNumber(z.height) +
                "}";
    }
    TouchDeviceInfo info;
    engine.GetTouchDeviceInfo(info);
    text += ",{\"width\":" + Integer(info.width) + ", \"height\":" + Integer(info.height) +
            ", \"dpiX\":" + Integer(info.dpiX) + ", \"dpiY\":" + Integer(info.dpiY) + "}]";
    return text;
}

std::string MonitoringToolClient::CommandAsJSON(const std::string& command) {
    return "[{\"command\":" + JsonQuoted(command) + "}]";
}

} // namespace gesture
