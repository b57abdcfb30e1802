#pragma once
// The keyboard, touchpad and touch-mouse page classes of the catalogue, each made with the
// maker of its row's behaviour: the room's top, the one file that knows every page (the
// pages know only KeyboardPageClass, below them). The shell registers them
// (PrefsPanePages.h).

#include <string_view>

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClass.h"

namespace prefpane {

class ControllerClassesFactory;

namespace keyboardpages {

// The page classes of every catalogue row, each under its registered product id, in the
// catalogue's order.
void registerKeyboardPages(ControllerClassesFactory& registry);
// The page class of a catalogue row, or null for a name the catalogue does not hold.
const KeyboardPageClass* keyboardPageClassNamed(std::string_view className);

}  // namespace keyboardpages
}  // namespace prefpane
