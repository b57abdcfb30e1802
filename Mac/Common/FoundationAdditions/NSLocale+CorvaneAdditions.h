#pragma once
// The identifiers that the product's content and plug-ins expect, derived from the
// user's locale.

#include <optional>
#include <string>

#include "Mac/Common/FoundationAdditions/Locale.h"

namespace CorvaneAdditions {

// The part of the identifier before the first "_".
std::string language(const corv::Locale& locale);
// The part after the last "_"; nullopt when there is none.
std::optional<std::string> region(const corv::Locale& locale);

// YES when the region of the given (by default the current) locale is "JP".
bool isJapaneseLocale(const corv::Locale& locale = corv::Locale::current());

// The identifier with every "_" replaced by delimiter (removed when nullopt).
std::string localeIdentifierWithDelimiter(const corv::Locale& locale, const std::optional<std::string>& delimiter);

// The language tables; nullopt when the language is empty.
std::optional<std::string> platformNeutralLocaleIdentifier(const corv::Locale& locale);
std::optional<std::string> regionNeutralLocaleIdentifier(const corv::Locale& locale);
std::optional<std::string> regionNeutralLocaleIdentifierForConfigDrivenNotification(const corv::Locale& locale);
std::optional<std::string> pluginFriendlyLanguageIdentifier(const corv::Locale& locale);

// "zh-Hans" or "zh-Hant" for identifiers that begin with them, else the language code
// (the identifier up to its first "-" or "_").
std::string macLanguage(const corv::Locale& locale);

}  // namespace CorvaneAdditions
