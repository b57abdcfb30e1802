#pragma once
// Localized variants of a file that sit next to a base file (notes.html ->
// notes-fr_FR.html, notes-fr.html, notes-fr_CA.html, notes-en.html).

#include <filesystem>
#include <optional>

#include "Mac/Common/FoundationAdditions/Locale.h"

namespace CorvaneAdditions {

// base-<platform-neutral identifier>[.ext]; nullopt when the locale gives none or the
// path has no file name.
std::optional<std::filesystem::path> URLByAppendingLocaleIdentifierToLastPathComponent(
    const std::filesystem::path& base, const corv::Locale& locale);
// The same with the identifier cut at its first "_" (notes-fr.html).
std::optional<std::filesystem::path> URLByAppendingGenericLocaleIdentifierToLastPathComponent(
    const std::filesystem::path& base, const corv::Locale& locale);
// The first existing localized variant: full locale, language, any sibling of the
// same extension whose name up to its last "_" is the language variant's, English.
std::optional<std::filesystem::path> URLOfExistingLocalFileByAppendingLocaleIdentifierToLastPathComponent(
    const std::filesystem::path& base, const corv::Locale& locale);

}  // namespace CorvaneAdditions
