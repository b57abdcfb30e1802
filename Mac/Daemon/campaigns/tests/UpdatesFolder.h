#pragma once
// A folder of the test's own standing in for the update client's Updates folder.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct UpdatesFolder {
  UpdatesFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "campaign-updates-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~UpdatesFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
    return path / name;
  }
  std::filesystem::path path;
};
