/*
 * Builds settings dictionaries afresh on every call, so a change made for one test cannot reach
 * another. with() and without() take a dictionary by value and return the changed one, which lets
 * them nest around touchpadSettings() or touchMouseSettings() to alter several keys.
 */
#pragma once
// Complete touchpad and touch-mouse settings as the settings store hands them over, for the
// configuration tests to change one key at a time.
#include <cstdint>
#include <string>

#include "Platform/plist/Value.h"

namespace touchtest {

inline plist::Dictionary dictionaryOf(std::initializer_list<std::pair<const char*, plist::Value>> entries) {
  plist::Dictionary d;
  for (const auto& [key, value] : entries) d.set(key, value);
  return d;
}

// Builds the value from a bool, where n() builds it from an int64_t; switches use on() and levels
// or choices use n().
inline plist::Value on(bool v = true) { return plist::Value(v); }
inline plist::Value n(int64_t v) { return plist::Value(v); }

// Every switch is on except threeFingerDrag, so a test of that drag has to turn it on itself.
inline plist::Dictionary touchpadSettings() {
  return dictionaryOf({{"trackingSpeed", n(50)},      {"scrollingSpeed", n(50)},
                       {"tapToClick", on()},          {"secondaryClick", on()},
                       {"secondaryClickValue", n(0)}, {"smartZoom", on()},
                       {"lookUp", on()},              {"lookupValue", n(1)},
                       {"threeFingerDrag", on(false)}, {"zoomInOrOut", on()},
                       {"rotate", on()},              {"scrollDirectionNatural", on()},
                       {"swipeBetweenPages", on()},   {"swipeBetweenPagesValue", n(4)},
                       {"swipeBetweenApps", on()},    {"swipeBetweenAppsValue", n(3)},
                       {"missionControl", on()},      {"missionControlValue", n(1)},
                       {"appExpose", on()},           {"appExposeValue", n(1)},
                       {"launchpad", on()},           {"showDesktop", on()},
                       {"showNotifications", on()}});
}

// Here lookUp, missionControl, launchpad, appExpose and showDesktop are present but off, which is
// not the same as leaving the keys out.
inline plist::Dictionary touchMouseSettings() {
  return dictionaryOf({{"trackingSpeed", n(50)},          {"scrollingSpeed", n(50)},
                       {"secondaryClick", on()},          {"middleClick", on()},
                       {"smartZoom", on()},               {"smartZoomValue", n(1)},
                       {"lookUp", on(false)},             {"missionControl", on(false)},
                       {"launchpad", on(false)},          {"appExpose", on(false)},
                       {"showDesktop", on(false)},        {"scrollDirectionNatural", on()},
                       {"swipeBetweenPages", on()},       {"swipeBetweenPagesValue", n(3)},
                       {"swipeBetweenApps", on()}});
}

// Holds the touchpad and the mouse keys together, so one dictionary serves either device.
inline plist::Dictionary globalSettings() {
  return dictionaryOf({{"touchpadDoubleClickSpeed", n(45)}, {"mouseDoubleClickSpeed", n(50)},
                       {"touchpadOneFingerDrag", on()},     {"touchpadOneFingerDragLock", on(false)},
                       {"touchpadScrolling", on()},         {"touchpadScrollingInertia", on()},
                       {"mouseScrolling", on()},            {"mouseScrollingInertia", on()}});
}

// Changes only its own copy; the caller's dictionary stays as it was unless moved in.
inline plist::Dictionary with(plist::Dictionary d, const char* key, plist::Value value) {
  d.set(key, std::move(value));
  return d;
}
// Takes the key out altogether, to test a missing setting rather than one turned off: without
// trackingSpeed, the touchpad rig test expects the engine to stay unconfigured.
inline plist::Dictionary without(plist::Dictionary d, const char* key) {
  d.remove(key);
  return d;
}

}  // namespace touchtest
