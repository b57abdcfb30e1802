/*
 * Packs a frontmost application's path, bundle identifier and process id into a property-list
 * dictionary.
 */
#include "Mac/Daemon/features/ForegroundApplicationWatch.h"

plist::Dictionary ForegroundApplication::dictionary() const {
  return plist::Dictionary{{"applicationPath", path},
                           {"bundleIdentifier", bundleIdentifier},
                           {"processIdentifier", processIdentifier}};
}
