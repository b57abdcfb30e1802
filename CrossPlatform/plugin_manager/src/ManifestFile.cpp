#include "CrossPlatform/plugin_manager/src/ManifestFile.h"

#include <fstream>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

namespace ManifestFile {

bool Parse(const std::string& text, Corvane::RapidJsonUtils::RapidJsonDoc& document) {
  auto& parsed = document.Wrapped();
  if (text.size() > kMaxSize) {
    parsed.SetNull();
    return false;
  }
  parsed.Parse<rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (parsed.HasParseError()) {
    parsed.SetNull();
    return false;
  }
  return true;
}

bool ReadText(const std::string& path, std::string& text) {
  text.clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  // Read in chunks, and no further than one byte past the cap.
  char chunk[64 * 1024];
  while (text.size() <= kMaxSize && file.read(chunk, sizeof chunk).gcount() > 0)
    text.append(chunk, static_cast<std::size_t>(file.gcount()));
  if (file.bad() || text.size() > kMaxSize) {
    text.clear();
    return false;
  }
  return true;
}

bool Read(const std::string& path, Corvane::RapidJsonUtils::RapidJsonDoc& document) {
  std::string text;
  return Read(path, document, text);
}

bool Read(const std::string& path, Corvane::RapidJsonUtils::RapidJsonDoc& document, std::string& text) {
  PLUGIN_LOG(plugin_log::kUntagged, 2, "Reading manifest file: %s", path.c_str());
  document.Wrapped().SetNull();
  return ReadText(path, text) && Parse(text, document);
}

}  // namespace ManifestFile
