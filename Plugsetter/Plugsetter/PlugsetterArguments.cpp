#include "Plugsetter/Plugsetter/PlugsetterArguments.h"

#include <algorithm>
#include <cctype>

namespace plugsetter {

uint32_t parseModelId(const std::string& text) {
  size_t at = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) at = 2;
  uint64_t value = 0;
  bool any = false;
  for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
    value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    if (value > UINT32_MAX) return 0;
    any = true;
  }
  return any ? static_cast<uint32_t>(value) : 0;
}

PlugsetterArguments PlugsetterArguments::parse(const std::vector<std::string>& arguments) {
  PlugsetterArguments parsed;
  const auto present = [&](const char* word) {
    return std::find(arguments.begin(), arguments.end(), word) != arguments.end();
  };
  // The argument after the first occurrence of `word`, when there is one.
  const auto valueAfter = [&](const char* word) -> std::optional<std::string> {
    auto found = std::find(arguments.begin(), arguments.end(), word);
    if (found == arguments.end() || found + 1 == arguments.end()) return std::nullopt;
    return *(found + 1);
  };
  if (present("--install")) {
    parsed.mode = PlugsetterMode::Install;
  } else if (present("--uninstall")) {
    parsed.mode = PlugsetterMode::Uninstall;
  } else if (present("--upgradecheck")) {
    parsed.mode = PlugsetterMode::UpgradeCheck;
  }
  if (auto name = valueAfter("--notificationName")) parsed.notificationName = *name;
  if (auto model = valueAfter("--modelId")) parsed.modelId = parseModelId(*model);
  for (const char* id : {kPhotoshopId, kIllustratorId, kInDesignId, kPremiereProId, kLightroomId}) {
    if (present(id)) parsed.plugIns.insert(id);
  }
  parsed.table = valueAfter("--table");
  parsed.root = valueAfter("--root");
  return parsed;
}

}  // namespace plugsetter
