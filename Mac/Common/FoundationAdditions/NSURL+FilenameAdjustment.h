#pragma once
// Address rewriting for the onboarding web content: a prefix before the file name, a new
// extension, and whether two addresses name the same thing. The query is carried over
// unchanged, a fragment is not.

#include <QUrl>
#include <optional>
#include <string>

namespace FilenameAdjustment {

// The address with `prefix` (not encoded) before its last path component, which is
// encoded again (URLEncoded); the address itself without a prefix; nullopt when the new
// address cannot be made.
std::optional<QUrl> URLWithFilenamePrefix(const QUrl& url, const std::optional<std::string>& prefix);

}  // namespace FilenameAdjustment

namespace ExtensionReplacement {

// The address with its path extension replaced by `extension`; the address itself
// without one; nullopt when the new address cannot be made.
std::optional<QUrl> URLWithReplacedExtension(const QUrl& url, const std::optional<std::string>& extension);

}  // namespace ExtensionReplacement

namespace EffectiveEquality {

// Both made absolute and standardized, one trailing "/" removed from each, then compared
// character by character (case-sensitive); NO when either is empty.
bool isEffectivelyEqualTo(const QUrl& url, const std::optional<QUrl>& other);

}  // namespace EffectiveEquality
