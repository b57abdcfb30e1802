#pragma once
// The application in front on GNOME Shell (Wayland), as the suite's GNOME Shell extension
// (gnome-shell/foreground-window@corvane.com, installed with the package) publishes it on
// the session bus: the FocusChanged signal and GetFocused of /com/corvane/ForegroundWindow,
// on the shell's own connection. A record counts only when it comes from the owner of
// org.gnome.Shell (the bus's match rule) and that connection is the user's own (its uid).
//
// The extension is off until the user agrees: only with `enableExtension` does start() ask
// the shell to enable it for the user (org.gnome.Shell.Extensions.EnableExtension).
// Everything is asynchronous on the connection's loop; activeApplication() answers from the
// last record.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/desktop/BusForegroundSource.h"

namespace sdbus {
class IProxy;
}

namespace desktop {

class GnomeShellForegroundSource : public BusForegroundSource {
 public:
  static constexpr const char* kExtensionUuid = "foreground-window@corvane.com";
  // The agent's global setting that holds the user's answer (asked by the settings window):
  // true once the user allowed the extension to be enabled.
  static constexpr const char* kAgreedSettingKey = "ForegroundWindowExtensionAgreed";

  struct Options {
    bool enableExtension = false;                   // the user agreed
    std::function<void()> afterCall;                // the connection driver's refresh
    std::function<void(const std::string&)> log;    // one line per state worth telling
  };
  // `check` finds the uid behind a sender (ipc::BusSenderCheck on the agent's connection).
  GnomeShellForegroundSource(sdbus::IConnection& connection, std::unique_ptr<ipc::SenderCheck> check, Options options,
                             ApplicationIdentity& identity);
  ~GnomeShellForegroundSource() override;

  bool start(runloop::RunLoop& loop, std::function<void()> switched) override;
  void stop() override;

 private:
  void askFocused();

  bool enableExtension_;
  std::unique_ptr<sdbus::IProxy> window_;
  std::unique_ptr<sdbus::IProxy> extensions_;
};

}  // namespace desktop
