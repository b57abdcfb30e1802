/*
 * Sends a chord to the injector as a press and a release, after a table lookup when only an id is
 * given.
 */
#include "Mac/Daemon/actions/ChordPosting.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionInjector.h"

void postChord(ActionInjector& injector, const KeyChord& chord) {
  if (chord.virtualKey) {
    injector.postKeyboardEvent(*chord.virtualKey, chord.flags, true);
    injector.postKeyboardEvent(*chord.virtualKey, chord.flags, false);
    return;
  }
  const auto modifiers = chord.modifierUsages();
  // The last argument means up here, the reverse of postKeyboardEvent above: false presses the
  // modifiers, true releases them.
  injector.postHidKey(0, modifiers, false);
  injector.postHidKey(0, modifiers, true);
}

bool postChordForId(ActionInjector& injector, const LinuxChords& chords, std::int32_t id) {
  const std::optional<KeyChord> chord = chords.chordForId(id);
  if (!chord) {
    corv::trace("LinuxChords", 0, "-- no chord for id %d", id);
    return false;
  }
  postChord(injector, *chord);
  return true;
}
