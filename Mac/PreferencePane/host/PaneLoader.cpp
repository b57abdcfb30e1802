/*
 * Opens a pane library, calls its factory with the bundle and keeps the handle until the loader
 * dies.
 */
#include "Mac/PreferencePane/host/PaneLoader.h"

#include <dlfcn.h>

namespace brivel {

// The pane's code lives in the library, so the pane must be destroyed before this runs.
PaneLoader::~PaneLoader() {
  if (handle_) dlclose(handle_);
}

std::unique_ptr<PreferencePane> PaneLoader::load(const std::filesystem::path& library, const PaneBundle& bundle) {
  if (handle_) {
    error_ = "a pane library is loaded already";
    return nullptr;
  }
  // RTLD_NOW makes unresolved symbols fail here, not at a later call.
  handle_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    // Reading dlerror clears it, so the one result is kept.
    const char* why = dlerror();
    error_ = why ? why : "cannot load " + library.string();
    return nullptr;
  }
  auto create = reinterpret_cast<CreatePaneFunction>(dlsym(handle_, kCreatePaneSymbol));
  if (!create) {
    error_ = library.string() + " has no " + kCreatePaneSymbol;
    return nullptr;
  }
  std::unique_ptr<PreferencePane> pane(create(&bundle));
  if (!pane) error_ = library.string() + " made no pane";
  return pane;
}

}  // namespace brivel
