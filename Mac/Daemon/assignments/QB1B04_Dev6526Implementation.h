#pragma once
// The keyboard with backlight keys whose stored settings of earlier releases are brought
// in line; a derived keyboard keeps its corrections.

#include "Mac/Daemon/assignments/BacklightCorrectingKeyboard.h"

namespace assignments {

// The backlight lists its corrections compare with and write.
const BacklightLists& dev6526BacklightLists();

}  // namespace assignments
