// A plug-in's translation file from outside, and the names looked up in it: the bytes up
// to the first NUL are the file, the rest a task name (a pattern with "*" and "?").

#include <cstddef>
#include <cstdint>
#include <string>

#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "fuzz/assignment/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\0');
  const std::string file = bytes.substr(0, split);
  const std::string name = split == std::string::npos ? std::string("Bigger") : bytes.substr(split + 1);
  fuzzing::write(fuzzing::folder() / "languages" / "en.json", file);
  static prefpane::PluginLocalizedStringReader reader;
  reader.setLanguageForTesting("en");
  reader.setDictPluginGUIDToLocalizedStrings({});
  reader.readLocalizedTextsFromTaskMappings(plist::Dictionary{{"0x1", "3f1c2a54-8d6e-4b7a-9c0d-1e2f3a4b5c6d:" + name}},
                                            fuzzing::pluginFolder());
  return 0;
}
