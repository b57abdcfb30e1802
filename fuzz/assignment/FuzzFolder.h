#pragma once
// A folder of the fuzzers' own for the files they hand the readers, and the plug-in files
// the readers find there.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"

namespace fuzzing {

inline const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-fuzz-assignment-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    std::filesystem::create_directories(std::filesystem::path(pattern) / "languages");
    return std::filesystem::path(pattern);
  }();
  return path;
}

inline void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

class FolderPluginFiles final : public prefpane::PluginFiles {
 public:
  bool reachable() override { return true; }
  std::optional<std::string> pluginGUIDForApplicationPath(const std::string&) override {
    return std::string("3f1c2a54-8d6e-4b7a-9c0d-1e2f3a4b5c6d");
  }
  std::optional<std::string> manifestPath(std::uint32_t, const std::string& name, const std::string&) override {
    return (folder() / name).string();
  }
  std::optional<std::string> languagesFolder(const std::string&) override { return (folder() / "languages").string(); }
};

// The plug-in files the fuzzers hand the readers: the folder's.
inline FolderPluginFiles& pluginFolder() {
  static FolderPluginFiles files;
  return files;
}

}  // namespace fuzzing
