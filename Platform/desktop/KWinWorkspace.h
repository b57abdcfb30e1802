#pragma once
// Virtual desktops and the shown desktop under KDE Plasma, through KWin on the session bus:
// KWin's own previousDesktop / nextDesktop (whose wrapping at either end follows the user's
// KWin setting), and the shown desktop by KWin's "Show Desktop" shortcut invoked through
// the global shortcuts service, whatever keys the user gave it. Each call is a call of its
// own, on a connection opened for it (the agent's connection is driven by its loop).

#include <chrono>
#include <string>

#include "Platform/desktop/Workspace.h"

namespace desktop {

class KWinWorkspace : public Workspace {
 public:
  static constexpr const char* kKWinName = "org.kde.KWin";
  static constexpr const char* kKWinObject = "/KWin";
  static constexpr const char* kKWinInterface = "org.kde.KWin";
  static constexpr const char* kShortcutsName = "org.kde.kglobalaccel";
  static constexpr const char* kKWinShortcutsObject = "/component/kwin";
  static constexpr const char* kShortcutsInterface = "org.kde.kglobalaccel.Component";
  static constexpr const char* kShowDesktopShortcut = "Show Desktop";

  // `address` empty: the session bus.
  explicit KWinWorkspace(std::string address = {}) : address_(std::move(address)) {}
  bool toggleShowingDesktop() override;
  bool switchDesktopBy(int delta) override;

 private:
  // Calls `method` of `interface` on `object` of `name` with the string arguments given;
  // false (logged) when the call did not succeed.
  bool call(const char* name, const char* object, const char* interface, const char* method,
            const std::string* argument = nullptr) const;

  std::string address_;
};

}  // namespace desktop
