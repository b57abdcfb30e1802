#pragma once
// What the backup pages use of the window that shows them (BackupWindow, handed down from
// the shell): its account controller, the agent, the window's loop, the analytics object,
// the grey input-blocking shade and the agent's global settings (product and unit 0xFFFF).
// Every call copes with no window, a window that has begun to go, or no agent link (it does
// nothing, or answers none).
//
// Main thread.

#include <QWidget>

#include <memory>
#include <optional>

#include "Platform/plist/Value.h"

namespace corv {
class QBAnalytics;
}
namespace runloop {
class RunLoop;
}

namespace prefpane {

class BackupWindow;
class DeviceViewController;
class QBDaemonProxy;
class QBSSO;

class BackupPages {
 public:
  // Null: no window.
  explicit BackupPages(BackupWindow* window);

  // The window while it is up, else null.
  BackupWindow* window() const;
  QBSSO* sso() const;
  // The device page the window shows now, or null.
  DeviceViewController* currentPage() const;
  std::shared_ptr<QBDaemonProxy> agent() const;
  // The window's loop (the process's main loop without a window).
  runloop::RunLoop& loop() const;

  // The analytics object the window hands the pages, or null (no window, or one that
  // records nothing).
  corv::QBAnalytics* analytics() const;

  // Lays the shade over (on) or takes it from (off) the window of `view`.
  void shade(QWidget* view, bool on) const;
  // The badge of the window's profile button, redrawn.
  void setProfileBadge(bool shown) const;

  std::optional<plist::Dictionary> globalSettings() const;
  // Merges the keys into the agent's global settings; whether the agent could be reached.
  bool writeGlobalSettings(const plist::Dictionary& keys) const;

 private:
  BackupWindow* window_;
  std::weak_ptr<const bool> up_;
};

}  // namespace prefpane
