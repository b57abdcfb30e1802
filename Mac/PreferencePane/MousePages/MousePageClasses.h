#pragma once
// The mouse page classes of the catalogue, each made with the maker of its row's behaviour:
// the room's top, the one file that knows every page (the pages know only MousePageClass,
// below them). The shell registers them (PrefsPanePages.h).

#include <memory>
#include <string>
#include <vector>

#include "Mac/PreferencePane/MousePages/MousePageClass.h"

namespace prefpane {

class ControllerClassesFactory;

namespace mousepages {

// Every mouse page class, in catalogue order (made once).
const std::vector<std::unique_ptr<MousePageClass>>& mousePageClasses();
// The class of a catalogue row, or null for a name the catalogue does not hold.
const MousePageClass* mousePageClassNamed(const std::string& name);

// Registers every mouse page class under its ids, in catalogue order and each class's own
// order of ids.
void registerMousePageControllers(ControllerClassesFactory& registry);

}  // namespace mousepages
}  // namespace prefpane
