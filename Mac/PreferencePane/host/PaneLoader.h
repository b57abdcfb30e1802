#pragma once
// Loads a pane library and makes its pane; the library stays loaded while the loader lives.

#include <filesystem>
#include <memory>
#include <string>

#include "Mac/PreferencePane/host/PreferencePane.h"

namespace brivel {

class PaneLoader {
 public:
  PaneLoader() = default;
  ~PaneLoader();
  PaneLoader(const PaneLoader&) = delete;
  PaneLoader& operator=(const PaneLoader&) = delete;

  // Null with error() set when the library cannot be loaded, lacks the entry point or
  // makes no pane.
  std::unique_ptr<PreferencePane> load(const std::filesystem::path& library, const PaneBundle& bundle);
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace brivel
