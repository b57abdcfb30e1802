#pragma once
// The language of the current keyboard layout. On Linux the layouts are the X server's
// XKB layouts (named in the root window's _XKB_RULES_NAMES, "us,de"), the current one
// being the keyboard's active group. Input methods layered on top (Japanese or Korean
// engines) are not seen there; without an X display the answer is "en".

#include <optional>
#include <string>

namespace corv {

// The XKB layout names and the active group; nullopt without an X display. display:
// nullptr for $DISPLAY.
std::optional<std::string> currentXkbLayout(const char* display = nullptr);

// The language of an XKB layout name ("de", "jp"); "en" for any other layout.
std::string languageIdentifierForXkbLayout(const std::string& layout);

// The layout name of the group in an XKB layout list ("us,de" with group 1 is "de"); the
// first one when the group is out of range.
std::string xkbLayoutOfGroup(const std::string& layouts, unsigned group);

}  // namespace corv

namespace CorvaneAdditions {

std::string languageIdentifierFromCurrentKeyboardLayout(const char* display = nullptr);

}  // namespace CorvaneAdditions
