/*
 * Looks up the clipboard's MIME types and X11 targets in both directions from one table, by exact
 * and case-sensitive match.
 */
#include "Platform/clipboard/MimeTypes.h"

namespace clipboard {

const std::vector<MimeTypeTargets>& mimeTypeTable() {
  static const std::vector<MimeTypeTargets> table{
      {"text/plain", {"UTF8_STRING", "text/plain;charset=utf-8"}},
      {"text/rtf", {"text/rtf"}},
      {"text/rtfd", {}},
      {"text/html", {"text/html"}},
      {"text/xml", {"text/xml"}},
      {"image/bmp", {"image/bmp"}},
      {"image/gif", {"image/gif"}},
      {"image/jpeg", {"image/jpeg"}},
      {"image/png", {"image/png"}},
      {"image/tiff", {"image/tiff"}},
      {"file", {"text/uri-list", "x-special/gnome-copied-files"}},
  };
  return table;
}

std::vector<std::string> targetsForMimeType(std::string_view mimeType) {
  // "text/rtfd" has an empty row, so it gives the same empty result as an unknown type.
  for (const MimeTypeTargets& entry : mimeTypeTable())
    if (mimeType == entry.mimeType) return {entry.targets.begin(), entry.targets.end()};
  return {};
}

std::optional<std::string> mimeTypeForTarget(std::string_view target) {
  // "UTF8_STRING" gives "text/plain", but "text/plain" itself is no target in the table and gives
  // nullopt.
  for (const MimeTypeTargets& entry : mimeTypeTable())
    for (const char* name : entry.targets)
      if (target == name) return std::string(entry.mimeType);
  return std::nullopt;
}

}  // namespace clipboard
