#pragma once
// The MIME types that computers exchange for clipboard content, and the X11 targets under
// which each stands on this desktop's clipboard. "file" is the exchange's name for files
// and folders, offered as a list of file URIs. A type with no target here (rich text with
// attachments) is neither offered nor read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clipboard {

struct MimeTypeTargets {
  const char* mimeType;
  // The first is the one read from another application; all are offered.
  std::vector<const char*> targets;
};

// The table, in the order the types are looked for on the clipboard.
const std::vector<MimeTypeTargets>& mimeTypeTable();

// The targets of a MIME type; empty for one the table lacks or that has none.
std::vector<std::string> targetsForMimeType(std::string_view mimeType);
// The MIME type a target stands for; nullopt for a target the table lacks.
std::optional<std::string> mimeTypeForTarget(std::string_view target);

}  // namespace clipboard
