#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"

#include <string_view>

namespace CorvaneAdditions {
namespace {

// A language's identifiers; an empty field means the locale's full identifier.
struct LanguageIdentifiers {
  std::string_view language;
  std::string_view platformNeutral;
  std::string_view regionNeutral;
  std::string_view configDrivenNotification;
};

constexpr LanguageIdentifiers kLanguageTable[] = {
    {"de", "", "de_DE", "de-DE"},
    {"en", "", "", "en-US"},
    {"es", "", "es_ES", "es-ES"},
    {"fr", "", "fr_FR", "fr-FR"},
    {"it", "", "it_IT", "it-IT"},
    {"ja", "", "ja_JP", "ja-JP"},
    {"nl", "", "nl_NL", "nl-NL"},
    {"zh-Hans", "zh_CN", "zh_CN", "zh-CN"},
    {"zh-Hant", "zh_TW", "zh_TW", "zh-TW"},
};

std::optional<std::string> lookUp(const corv::Locale& locale, std::string_view LanguageIdentifiers::*field) {
  std::string lang = language(locale);
  if (lang.empty()) return std::nullopt;
  for (const auto& row : kLanguageTable) {
    if (row.language == lang && !(row.*field).empty()) return std::string(row.*field);
  }
  return locale.identifier();
}

}  // namespace

std::string language(const corv::Locale& locale) {
  const std::string& id = locale.identifier();
  return id.substr(0, id.find('_'));
}

std::optional<std::string> region(const corv::Locale& locale) {
  const std::string& id = locale.identifier();
  auto underscore = id.rfind('_');
  if (underscore == std::string::npos) return std::nullopt;
  return id.substr(underscore + 1);
}

bool isJapaneseLocale(const corv::Locale& locale) { return region(locale) == std::optional<std::string>("JP"); }

std::string localeIdentifierWithDelimiter(const corv::Locale& locale, const std::optional<std::string>& delimiter) {
  std::string out;
  for (char c : locale.identifier()) {
    if (c == '_')
      out += delimiter.value_or("");
    else
      out.push_back(c);
  }
  return out;
}

std::optional<std::string> platformNeutralLocaleIdentifier(const corv::Locale& locale) {
  return lookUp(locale, &LanguageIdentifiers::platformNeutral);
}

std::optional<std::string> regionNeutralLocaleIdentifier(const corv::Locale& locale) {
  return lookUp(locale, &LanguageIdentifiers::regionNeutral);
}

std::optional<std::string> regionNeutralLocaleIdentifierForConfigDrivenNotification(const corv::Locale& locale) {
  return lookUp(locale, &LanguageIdentifiers::configDrivenNotification);
}

std::optional<std::string> pluginFriendlyLanguageIdentifier(const corv::Locale& locale) {
  std::string lang = language(locale);
  if (lang.empty()) return std::nullopt;
  if (lang == "zh-Hant") return "zh-TW";
  if (lang == "zh-Hans") return "zh-CN";
  if (lang == "zh") return region(locale) == std::optional<std::string>("CN") ? "zh-CN" : "zh-TW";
  return lang;
}

std::string macLanguage(const corv::Locale& locale) {
  const std::string& id = locale.identifier();
  if (id.rfind("zh-Hans", 0) == 0) return "zh-Hans";
  if (id.rfind("zh-Hant", 0) == 0) return "zh-Hant";
  return id.substr(0, id.find_first_of("-_"));
}

}  // namespace CorvaneAdditions
