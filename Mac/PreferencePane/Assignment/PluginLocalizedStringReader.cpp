/*
 * Turns plug-in task references into display texts by way of the plug-ins' JSON translation files.
 * A reference is split at its first colon, the plug-in's file is loaded into cache_ under GUID and
 * then language, and its records are searched for the task name. A text that cannot be found still
 * yields an entry, holding the unknown marker, while an agent that cannot be reached yields no
 * dictionary at all.
 */
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"

#include <QLocale>

#include <cctype>
#include <filesystem>

#include "Mac/Common/Utils/FoldedWildcardPattern.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "Untagged";
constexpr const char* kUnknown = "Unknown";
constexpr const char* kFallbackLanguage = "en";

// A language code names a file in the languages folder: letters and dashes only.
bool isLanguageCode(const std::string& code) {
  // The code becomes part of a file path, so dots and slashes are refused: "zh-CN" passes, "../en"
  // does not.
  if (code.empty() || code.size() > 16) return false;
  for (char c : code)
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}
}  // namespace

std::string PluginLocalizedStringReader::currentLanguage() {
  const QLocale locale;
  std::string code = locale.name().toStdString();
  // A locale name such as "de_DE" is cut at the underscore and gives "de"; without an underscore
  // the whole name stays.
  code = code.substr(0, code.find('_'));
  if (code == "zh") code = locale.script() == QLocale::TraditionalChineseScript ? "zh-Hant" : "zh-Hans";
  if (code == "zh-Hans") return "zh-CN";
  if (code == "zh-Hant") return "zh-TW";
  // A locale that is not Chinese itself can still have Chinese first among its interface
  // languages, and that first choice then wins.
  const QStringList preferred = locale.uiLanguages();
  if (!preferred.isEmpty()) {
    if (preferred.front().contains("zh-Hans")) return "zh-CN";
    if (preferred.front().contains("zh-Hant")) return "zh-TW";
  }
  return code;
}

std::string PluginLocalizedStringReader::translateStrWithDictionary(const std::string& name,
                                                                    const plist::Value* translations) {
  const plist::Value* strings = translations ? translations->get("LocalizedStrings") : nullptr;
  const plist::Array* records = strings ? strings->asArray() : nullptr;
  if (!records) return kUnknown;
  const corv::FoldedWildcardPattern pattern(name);
  for (const plist::Value& record : *records) {
    const plist::Value* id = record.get("ID");
    const plist::Value* value = record.get("value");
    if (id && id->asString() && value && value->asString() && pattern.matches(*id->asString())) return *value->asString();
  }
  return kUnknown;
}

std::optional<plist::Dictionary> PluginLocalizedStringReader::readLocalizedTextsFromTaskMappings(
    const plist::Dictionary& taskMappings, PluginFiles& files) {
  if (!files.reachable()) return std::nullopt;
  std::string language = language_ ? *language_ : currentLanguage();
  plist::Dictionary texts;
  for (const auto& [key, value] : taskMappings) {
    const std::string* reference = value.asString();
    const std::size_t colon = reference ? reference->find(':') : std::string::npos;
    if (colon == std::string::npos) {
      paneLog(kTag, 1, "Task name: %s not conforming to <plugin>:<name> syntax. Ignoring.",
              reference ? reference->c_str() : value.describe().c_str());
      continue;
    }
    const std::string guid = reference->substr(0, colon);
    const std::string name = reference->substr(colon + 1);
    // A plug-in in the cache is not read from disk again. A failed read stores nothing, so the
    // next reference to that plug-in tries the file once more.
    if (!cache_.contains(guid)) {
      const std::optional<std::string> folder = PluginFiles::isPluginGUID(guid) ? files.languagesFolder(guid) : std::nullopt;
      if (folder && isLanguageCode(language)) {
        std::filesystem::path file = std::filesystem::path(*folder) / (language + ".json");
        std::error_code error;
        if (!std::filesystem::exists(file, error)) {
          language = kFallbackLanguage;
          file = std::filesystem::path(*folder) / (language + ".json");
        }
        if (std::filesystem::exists(file, error)) {
          if (std::optional<plist::Value> parsed = PluginFiles::readJsonFile(file); parsed && parsed->isDict())
            cache_[guid][language] = std::move(*parsed);
          else
            paneLog(kTag, 3, "Translation file not found");
        } else {
          language = kFallbackLanguage;
        }
      }
    }
    // The cache may hold this plug-in in English alone, from a call that found no file for the
    // user's language, so a miss is retried in English.
    const plist::Value* byLanguage = cache_.get(guid);
    const plist::Value* translations = byLanguage ? byLanguage->get(language) : nullptr;
    if (!translations) {
      language = kFallbackLanguage;
      translations = byLanguage ? byLanguage->get(language) : nullptr;
    }
    texts.set(*reference, translateStrWithDictionary(name, translations));
  }
  return texts;
}

}  // namespace prefpane
