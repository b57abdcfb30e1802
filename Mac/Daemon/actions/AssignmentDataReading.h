#pragma once
// Readings of assignment data shared by the actions.

#include <cstdint>
#include <vector>

#include "Mac/Daemon/devices/QBActionProtocol.h"

// The numbers of the data's "modifiers" array (HID usages); entries that are not numbers
// are skipped; empty when the data has no such array.
std::vector<std::int64_t> modifierList(const AssignmentData& data);
