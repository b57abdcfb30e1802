#pragma once
// Random identifiers of sessions and event groups.

#include <string>

namespace corv {

// A new random (version 4) UUID in its standard upper-case text form.
std::string newUuidText();

}  // namespace corv
