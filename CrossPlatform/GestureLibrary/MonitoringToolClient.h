#pragma once
// The texts the external monitoring tool reads: the engine's gesture list, its
// properties, the touch points and gesture states of one report and the device
// description, each a JSON array. Every text is valid JSON: strings are escaped.
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureResults.h"
#include "CrossPlatform/GestureLibrary/TouchZone.h"

namespace gesture {

class MonitoringToolClient {
public:
    static std::string GesturesListAsJSON(const GestureEngine& engine);
    // One text per exposed property; each name is printed on standard output.
    static std::vector<std::string> PropertiesListAsJSON(GestureEngine& engine);
    static std::string PropertiesListEndAsJSON();
    static std::string PropertiesAsJSON(GestureEngine& engine, bool changedOnly);
    static std::string GesturesStatesAsJSON(const GestureResults& results);
    static std::string PointsAsJSON(const GestureResults& results, bool flag);
    static std::string DeviceNameAsJSON(const GestureEngine& engine, const std::vector<TouchZone>& zones);
    static std::string CommandAsJSON(const std::string& command);
};

// A JSON string literal of `text`, quotes included.
std::string JsonQuoted(const std::string& text);
// A number as JSON has it: %g of a finite value, null for NaN and infinities.
std::string JsonNumber(double value);

} // namespace gesture
