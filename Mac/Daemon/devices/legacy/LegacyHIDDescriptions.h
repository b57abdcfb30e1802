#pragma once
// The HID descriptions: which legacy products the agent serves and what it knows of each
// ("Product ID", "Device Identifier", "Device Family" and the "Description" dictionary). The
// agent carries its own list; a property list "HID Descriptions.plist" in the agent's
// resources folder takes its place when it is present and readable. Entries that are not
// dictionaries are skipped.

#include <filesystem>

#include "Platform/plist/Value.h"

// The list the agent carries.
plist::Array builtInHIDDescriptions();

// The descriptions of `file`; the built-in list when the file is absent, unreadable or not an
// array of descriptions (logged).
plist::Array loadHIDDescriptions(const std::filesystem::path& file);
