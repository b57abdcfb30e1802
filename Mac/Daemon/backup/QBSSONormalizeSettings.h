#pragma once
// Two device records compared for a backup: what changes by itself (merge versions, the
// paired host, the cross-computer bookkeeping and its time stamps) is set aside first.

#include "Platform/plist/Value.h"

namespace corv::sso {

// The top-level keys that never count.
inline constexpr const char* kNormalizedAwayKeys[] = {
    "settingsMergedVersion",    "pairedHostIndex",          "platformInfo",
    "specialKeyGestures",       "travexCommand",            "travexCommandParameters",
    "travexDiscoveredHostsCount", "travexTotalHostsCount",  "travexDiscovery",
    "travexHasBeenSetup",       "travexSettings",
};

// Normalizes both in place: the per-unit settings stay only where cross-computer unit
// settings are present and every unit of that record has a current host of 0 or more; then
// the keys above go, and the units' cross-computer time stamps and global revision. False
// (nothing changed) when either is missing.
bool QBSSONormalizeSettingsPair(plist::Dictionary* a, plist::Dictionary* b);

}  // namespace corv::sso
