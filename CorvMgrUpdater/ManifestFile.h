#pragma once
// The manifest that comes with a package: what it needs ("elevated"), whether it installs
// unasked ("force"), whether any end of its run clears the pending state
// ("payloadClearsPendingStatus"), its name and the argument text for its program.
//
//   <package elevated="false" force="true" payloadClearsPendingStatus="false">
//     <name>Vexa firmware</name><arguments>--quiet "/a b"</arguments>
//   </package>
//
// A missing or unreadable file, or one with another root, is a manifest with nothing set.

#include <filesystem>
#include <memory>
#include <string>

namespace purvek {

struct ManifestFile {
  bool elevated = false;
  bool force = false;
  std::string name;
  std::string arguments;
  bool payloadClearsPendingStatus = false;
};

class ManifestFileReader {
 public:
  static std::unique_ptr<ManifestFile> readFile(const std::filesystem::path& path);
  static std::unique_ptr<ManifestFile> readText(const std::string& text);
};

}  // namespace purvek
