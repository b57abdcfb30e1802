#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"

namespace prefpane {

PluginLocalizedStringReader& PluginLocalizedStringReader::instance() {
  static PluginLocalizedStringReader reader;
  return reader;
}

std::map<std::string, std::string> PluginLocalizedStringReader::readLocalizedTextsFromTaskMappings(
    const std::map<std::int64_t, std::string>& taskMappings) const {
  std::map<std::string, std::string> texts;
  for (const auto& [task, name] : taskMappings) {
    const auto colon = name.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == name.size()) continue;
    texts[name] = name.substr(colon + 1);
  }
  return texts;
}

}  // namespace prefpane
