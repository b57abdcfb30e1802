#pragma once
// The texts of plug-in tasks. A plug-in task is referred to by the plug-in's GUID, a colon
// and the task's name ("<guid>:<name>"); its text comes from the plug-in's translation
// file for the user's language ("<languages folder>/<language>.json", else "en.json"),
// which is read once per plug-in and kept while the reader lives (the window's lives as long
// as the window). A task the file does not name is "Unknown". A GUID that is no UUID names
// no file.

#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class PluginFiles;

class PluginLocalizedStringReader {
 public:
  PluginLocalizedStringReader() = default;

  // Keys as the caller has them -> references, to each well-formed reference -> its text,
  // the plug-ins' translation files found in `files`; nullopt when they cannot be asked.
  std::optional<plist::Dictionary> readLocalizedTextsFromTaskMappings(const plist::Dictionary& taskMappings,
                                                                      PluginFiles& files);
  // The "value" of the first "LocalizedStrings" record whose "ID" matches the name
  // (ignoring case and diacritics; "*" and "?" in the name are wildcards), else "Unknown".
  static std::string translateStrWithDictionary(const std::string& name, const plist::Value* translations);

  const plist::Dictionary& dictPluginGUIDToLocalizedStrings() const { return cache_; }
  void setDictPluginGUIDToLocalizedStrings(plist::Dictionary cache) { cache_ = std::move(cache); }
  // The user's language as the translation files name it (tests may set it).
  static std::string currentLanguage();
  void setLanguageForTesting(std::optional<std::string> language) { language_ = std::move(language); }
  // The language the plug-in texts are read in: the one set, else the user's.
  std::string language() const { return language_ ? *language_ : currentLanguage(); }

 private:
  plist::Dictionary cache_;
  std::optional<std::string> language_;
};

}  // namespace prefpane
