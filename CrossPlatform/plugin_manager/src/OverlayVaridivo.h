#pragma once
// The overlay renderer itself, behind the binding (MacVaridivoWrapper): it keeps the
// registered plug-ins and their tools manifests, takes the requests and draws. The agent's
// renderer is a small window on the main thread (QtOverlayVaridivo); tests record.

#include <functional>
#include <memory>
#include <string>

#include "CrossPlatform/plugin_manager/src/IVaridivoCallback.h"
#include "CrossPlatform/plugin_manager/src/VaridivoRequest.h"

class OverlayVaridivo {
 public:
  virtual ~OverlayVaridivo() = default;
  virtual void init() = 0;
  virtual void registerPlugin(std::string plugin, const std::string& applicationPath, std::string session,
                              const std::string& toolsManifestPath, bool flag) = 0;
  virtual void unregisterPlugin(std::string plugin, std::string session, const void* reserved) = 0;
  virtual VaridivoAnswer dispatchToOverlayForPlugin(const std::string& plugin, std::string session,
                                                    const VaridivoRequest& request) = 0;
  virtual VaridivoAnswer changeToolOptionForPlugin(const std::string& plugin, std::string session,
                                                   const VaridivoRequest& request) = 0;
  // True while the screen is masked (the session locked): the host then ignores the
  // foreground application.
  virtual bool shouldIgnoreEvents() = 0;
};

// Makes the renderer for the host's binding, given the host as its callback; null when
// there is none to make.
using OverlayVaridivoFactory = std::function<std::unique_ptr<OverlayVaridivo>(IVaridivoCallback& callback)>;
