#pragma once
// The text form of property-list values for log lines, in the platform's bracketed
// style: numbers as digits (booleans as 1 and 0), strings as their characters, arrays as
// "(\n    a,\n    b\n)" and dictionaries as "{\n    key = value;\n}". Inside containers,
// strings that are not plain words are quoted with \" and \n escapes, as the platform
// does.

#include <string>

#include "Platform/plist/Value.h"

namespace corv {

std::string description(const plist::Value& value);

}  // namespace corv
