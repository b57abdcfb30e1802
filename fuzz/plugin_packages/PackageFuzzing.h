#pragma once
// A package folder of the fuzzer's own, made once per process: the input, cut into files at
// each "\n--\n", becomes the manifests, and a package object is asked every question.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/IPlugin.h"
#include "fuzz/TempFolder.h"

namespace package_fuzzing {

// Removed with its files when the fuzzer ends.
inline const std::string& pluginsFolder() {
  static const fuzzing::TempFolder folder("corvane-fuzz");
  static const std::string path = folder.path().string();
  return path;
}

inline const GUID& packageGUID() {
  static const GUID guid = GUID::FromString("0b6e7a52-3c1d-4e2f-9a8b-7c6d5e4f3a21");
  return guid;
}

// Writes the pieces of the input to the named files of the package's "Manifest".
inline void writeManifests(const std::string& input, const std::vector<std::string>& names) {
  const std::filesystem::path manifest =
      std::filesystem::path(pluginsFolder()) / packageGUID().ToString() / "Manifest";
  std::filesystem::remove_all(manifest);
  std::filesystem::create_directories(manifest);
  std::size_t start = 0;
  for (const std::string& name : names) {
    const std::size_t end = input.find("\n--\n", start);
    std::ofstream(manifest / name, std::ios::binary) << input.substr(start, end == std::string::npos ? end : end - start);
    if (end == std::string::npos) break;
    start = end + 4;
  }
}

inline void askEverything(const IPlugin& plugin) {
  std::string path, suffix;
  bool found = false;
  plugin.ExecutablePathForVersion("13.2");
  plugin.HasExecutablePath("/Applications/Sketcher.app");
  plugin.GetProfileApplicationPathCount();
  for (int index = -1; index < 3; ++index) plugin.ExecutablePathAtIndex(index, path, suffix);
  for (const IPlugin::ModelId model : {IPlugin::ModelId{0x6B350}, IPlugin::ModelId{0}}) {
    plugin.ValidToolId(model, "Brush");
    plugin.RatchetMode(model, "Brush", "Size");
    plugin.HasBuiltinAction(model, "Brush", "Size");
    plugin.TaskIdForToolOption(model, "Brush", "Size");
    plugin.TaskIdForTaskName(model, "grow", found);
    plugin.RatchetModeForTaskName(model, "grow");
    plugin.HasTask(model, "grow");
  }
}

}  // namespace package_fuzzing
