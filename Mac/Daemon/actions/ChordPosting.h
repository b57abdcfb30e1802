#pragma once
// Posting the chord of a task or handler id from the chord table.

#include <cstdint>

#include "Mac/Daemon/actions/LinuxChords.h"

class ActionInjector;

// Presses and releases the chord through the injector: its key down and up with the
// modifiers held, or the modifiers alone pressed and released.
void postChord(ActionInjector& injector, const KeyChord& chord);
// The chord of `id` from `chords`; false (logged) when the table has none.
bool postChordForId(ActionInjector& injector, const LinuxChords& chords, std::int32_t id);
