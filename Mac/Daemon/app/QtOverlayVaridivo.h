#pragma once
// The agent's dial overlay: a small window on the main thread, frameless, above the other
// windows and never taking the focus, that shows the current tool, option and value of the
// plug-in the dial serves. A touch shows it, a release or the watchdog hides it, a tool
// change or an option update changes what it shows, and a tap moves to the next option
// the user offers for the tool (asked of the host).

#include <QLabel>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "CrossPlatform/plugin_manager/src/OverlayVaridivo.h"

namespace agent {

class QtOverlayVaridivo : public OverlayVaridivo {
 public:
  explicit QtOverlayVaridivo(IVaridivoCallback& callback) : callback_(callback) {}

  void init() override;
  void registerPlugin(std::string plugin, const std::string& applicationPath, std::string session,
                      const std::string& toolsManifestPath, bool flag) override;
  void unregisterPlugin(std::string plugin, std::string session, const void* reserved) override;
  VaridivoAnswer dispatchToOverlayForPlugin(const std::string& plugin, std::string session,
                                            const VaridivoRequest& request) override;
  VaridivoAnswer changeToolOptionForPlugin(const std::string& plugin, std::string session,
                                           const VaridivoRequest& request) override;
  bool shouldIgnoreEvents() override { return false; }

  // What the window shows (for tests and the log).
  QWidget* window() const { return window_.get(); }
  std::string shownTool() const;
  std::string shownOption() const;
  std::string shownValue() const;

 private:
  struct Shown {
    std::string applicationPath;
    std::string tool;
    std::string option;
    std::string value;
  };
  Shown& stateOf(const std::string& plugin, const std::string& session);
  void show(const Shown& shown);
  std::string nextOption(const Shown& shown);

  IVaridivoCallback& callback_;
  std::unique_ptr<QWidget> window_;
  QLabel* tool_ = nullptr;
  QLabel* option_ = nullptr;
  QLabel* value_ = nullptr;
  std::map<std::string, Shown> plugins_;  // by plug-in and session GUID text
};

}  // namespace agent
