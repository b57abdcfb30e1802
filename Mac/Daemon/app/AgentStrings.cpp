#include "Mac/Daemon/app/AgentStrings.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "Mac/Common/Resources/StringsFile.h"
#include "Mac/Daemon/Utils/AgentLog.h"

namespace agent {
namespace {

constexpr const char* kTag = "AgentStrings";
constexpr const char* kEnglish = "en";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::filesystem::path tableFile(const std::filesystem::path& resources, const std::string& folder) {
  return resources / (folder + ".lproj") / "Localizable.strings";
}

// The table of the file; nullopt when there is no such file. A file that cannot be read or
// parsed is logged and gives an empty table.
std::optional<std::map<std::string, std::string>> readTable(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in.good() && !in.eof()) {
    agentLog(kTag, 1, "cannot read the texts in %s: no texts from it", file.c_str());
    return std::map<std::string, std::string>();
  }
  std::string_view text = bytes.view();
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  corv::StringsFileResult parsed = corv::parseStringsFile(text);
  if (!parsed.error.empty()) {
    agentLog(kTag, 1, "the texts in %s are malformed (%s): no texts from it", file.c_str(), parsed.error.c_str());
    return std::map<std::string, std::string>();
  }
  return std::move(parsed.table);
}

}  // namespace

std::vector<std::string> AgentStrings::languageFolders(const corv::Locale& locale) {
  std::vector<std::string> folders;
  const auto add = [&folders](const std::string& name) {
    if (!name.empty() && name != kEnglish && (folders.empty() || folders.back() != name)) folders.push_back(name);
  };
  std::string name = locale.identifier();
  add(name);
  for (const char separator : {'_', '-'}) {
    if (const auto at = name.find(separator); at != std::string::npos) name.resize(at);
    add(name);
  }
  return folders;
}

AgentStrings AgentStrings::load(const std::filesystem::path& resources, const corv::Locale& locale) {
  AgentStrings strings;
  if (resources.empty()) {
    agentLog(kTag, 1, "no resources folder beside the agent: notices show their own texts");
    return strings;
  }
  if (auto english = readTable(tableFile(resources, kEnglish))) {
    strings.english_ = std::move(*english);
  } else {
    agentLog(kTag, 1, "no texts at %s: notices show their own texts", tableFile(resources, kEnglish).c_str());
  }
  for (const std::string& folder : languageFolders(locale)) {
    if (auto table = readTable(tableFile(resources, folder))) {
      strings.language_ = std::move(*table);
      break;
    }
  }
  return strings;
}

std::string AgentStrings::localized(const std::string& key) const {
  if (const auto found = language_.find(key); found != language_.end()) return found->second;
  if (const auto found = english_.find(key); found != english_.end()) return found->second;
  return {};
}

}  // namespace agent
