#pragma once
// Reading the settings a handler's set-up uses.

#include <string>

#include "Platform/plist/Value.h"

// The boolean under `key`; a missing key gives `fallback` and the configuration-error
// line (error level) "[<className>::setupDevice] configuration error for <constant>."
bool naturalSetting(const plist::Dictionary& settings, const char* key, const char* keyConstant, bool fallback,
                    const char* className);

// "horizontalDirectionNatural" / "scrollDirectionNatural".
bool horizontalNaturalSetting(const plist::Dictionary& settings, const char* className, bool fallback = true);
bool scrollNaturalSetting(const plist::Dictionary& settings, const char* className, bool fallback = true);
