#pragma once
// The name of a resource's enciphered twin: the prefix "XX_" and an extension made of the
// reversed plain extension followed by "x" ("index.html" -> "XX_index.lmthx",
// "mouse@2x.png" -> "XX_mouse@2x.gnpx").

#include <string>
#include <string_view>

namespace corv {

inline constexpr std::string_view kEncipheredTwinPrefix = "XX_";

// The twin's file name for a plain file name (no folder); a name without an extension
// gets the prefix only.
std::string encipheredTwinName(std::string_view plainFileName);
// The twin's extension for a plain extension without its dot ("png" -> "gnpx").
std::string encipheredTwinExtension(std::string_view plainExtension);

}  // namespace corv
