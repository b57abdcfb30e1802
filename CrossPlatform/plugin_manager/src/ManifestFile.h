#pragma once
// Reads one manifest file of a package into a document. Manifests are outside input: a file
// over 1 MiB counts as unreadable, and the parser runs iteratively, so deep nesting costs no
// stack. A file that cannot be read or is not strict JSON leaves the document null.

#include <cstddef>
#include <string>

#include "CrossPlatform/plugin_manager/src/RapidJsonUtils.h"

namespace ManifestFile {

inline constexpr std::size_t kMaxSize = 1024 * 1024;

// Logs "Reading manifest file: %s" (level 2); true when the document was parsed.
bool Read(const std::string& path, Corvane::RapidJsonUtils::RapidJsonDoc& document);
// The same, leaving in `text` the bytes the document was parsed from (empty when the file
// could not be read).
bool Read(const std::string& path, Corvane::RapidJsonUtils::RapidJsonDoc& document, std::string& text);
// The file's bytes, when it opens and is at most kMaxSize long (no log line).
bool ReadText(const std::string& path, std::string& text);
// The same over text in memory (no log line).
bool Parse(const std::string& text, Corvane::RapidJsonUtils::RapidJsonDoc& document);

}  // namespace ManifestFile
