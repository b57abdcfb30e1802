#pragma once
// The agent's own texts: <resources>/<language>.lproj/Localizable.strings in the user's
// language, English for the keys that table lacks. A missing or unreadable table is logged
// once and gives no texts, so callers keep their own fallbacks.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Mac/Common/FoundationAdditions/Locale.h"

namespace agent {

class AgentStrings {
 public:
  static AgentStrings load(const std::filesystem::path& resources, const corv::Locale& locale);

  // The text of the key, empty when no table has it.
  std::string localized(const std::string& key) const;
  bool empty() const { return language_.empty() && english_.empty(); }

  // The folder names a locale's texts are looked for in, most specific first, English
  // not among them: zh-Hans_CN gives zh-Hans_CN, zh-Hans, zh; ja_JP gives ja_JP, ja.
  static std::vector<std::string> languageFolders(const corv::Locale& locale);

 private:
  std::map<std::string, std::string> language_;
  std::map<std::string, std::string> english_;
};

}  // namespace agent
