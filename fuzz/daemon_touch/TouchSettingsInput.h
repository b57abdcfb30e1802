#pragma once
// Settings dictionaries for the fuzzers: complete ones, and ones made from fuzz input, where
// each entry is a key of the shared settings (or none) with a value of any kind.
#include <cstdint>
#include <string>

#include "Platform/plist/Value.h"

namespace touchfuzz {

inline constexpr const char* kDeviceKeys[] = {
    "trackingSpeed",     "scrollingSpeed",        "tapToClick",        "secondaryClick",       "secondaryClickValue",
    "middleClick",       "smartZoom",             "smartZoomValue",    "lookUp",               "lookupValue",
    "threeFingerDrag",   "zoomInOrOut",           "rotate",            "scrollDirectionNatural", "swipeBetweenPages",
    "swipeBetweenPagesValue", "swipeBetweenApps", "swipeBetweenAppsValue", "missionControl",   "missionControlValue",
    "appExpose",         "appExposeValue",        "launchpad",         "launchpadValue",       "showDesktop",
    "showDesktopValue",  "showNotifications"};
inline constexpr const char* kGlobalKeys[] = {
    "touchpadDoubleClickSpeed", "mouseDoubleClickSpeed", "touchpadOneFingerDrag", "touchpadOneFingerDragLock",
    "touchpadScrolling",        "touchpadScrollingInertia", "mouseScrolling",     "mouseScrollingInertia"};

inline plist::Dictionary completeDeviceSettings() {
  plist::Dictionary d;
  for (const char* key : kDeviceKeys) d.set(key, plist::Value(int64_t{1}));
  return d;
}
inline plist::Dictionary completeGlobalSettings() {
  plist::Dictionary d;
  for (const char* key : kGlobalKeys) d.set(key, plist::Value(int64_t{50}));
  return d;
}

// A value of the kind the byte picks, from the next bytes.
template <typename Reader>
plist::Value valueFrom(Reader& reader) {
  const uint8_t kind = reader.Byte();
  const int64_t n = static_cast<int8_t>(reader.Byte()) * (kind & 0x80 ? 1000003 : 1);
  switch (kind % 6) {
    case 0: return plist::Value(n != 0);
    case 1: return plist::Value(n);
    case 2: return plist::Value(static_cast<double>(n) / 7.0);
    case 3: return plist::Value(std::to_string(n));
    case 4: return plist::Value(plist::Dictionary{});
    default: return plist::Value();
  }
}

template <typename Reader, size_t N>
plist::Dictionary dictionaryFrom(Reader& reader, const char* const (&keys)[N]) {
  plist::Dictionary d;
  const uint8_t count = reader.Byte();
  for (uint8_t i = 0; i < count % 48; ++i) {
    const uint8_t key = reader.Byte();
    if (key % (N + 1) == N) continue;
    d.set(keys[key % (N + 1)], valueFrom(reader));
  }
  return d;
}

}  // namespace touchfuzz
