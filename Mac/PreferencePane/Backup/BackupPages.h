#pragma once
// What the backup pages use of the window that shows them (BackupWindow, handed down from
// the shell): its account controller, the agent, the window's loop, the analytics object,
// the grey input-blocking shade and the agent's global settings (product and unit 0xFFFF);
// and the window's pictures and texts and what opens its links, which outlive the pages, and
// the texts the pages' controls read.
// Every call copes with no window, a window that has begun to go, or no agent link (it does
// nothing, or answers none).
//
// Main thread.

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "Platform/plist/Value.h"

namespace corv {
class QBAnalytics;
}
namespace corv::ui {
class SystemLinks;
class UIStrings;
}
namespace runloop {
class RunLoop;
}

namespace prefpane {

class BackupWindow;
class DeviceViewController;
class PaneResources;
class QBDaemonProxy;
class QBSSO;

class BackupPages {
 public:
  // `window` null: no window. `controlTexts`: what the pages' controls read, which each page
  // hands to its view as it makes it (it reads them before the sheet places it); none is
  // refused with std::invalid_argument. `loop`: the window's, which outlives the pages.
  BackupPages(BackupWindow* window, const PaneResources& resources, const corv::ui::SystemLinks& links,
              std::shared_ptr<const corv::ui::UIStrings> controlTexts, runloop::RunLoop& loop);

  // The window while it is up, else null.
  BackupWindow* window() const;
  // The window's pictures and texts (also once the window has gone), and the text of a key.
  const PaneResources& resources() const { return *resources_; }
  // What opens the pages' web and mail links.
  const corv::ui::SystemLinks& systemLinks() const { return *links_; }
  QString localized(const char* key) const;
  // The texts the pages' controls read (never null).
  const std::shared_ptr<const corv::ui::UIStrings>& controlTexts() const { return controlTexts_; }
  QBSSO* sso() const;
  // The device page the window shows now, or null.
  DeviceViewController* currentPage() const;
  std::shared_ptr<QBDaemonProxy> agent() const;
  // The window's loop (also once the window has gone).
  runloop::RunLoop& loop() const { return *loop_; }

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
  const PaneResources* resources_;  // never null
  const corv::ui::SystemLinks* links_;  // never null
  std::shared_ptr<const corv::ui::UIStrings> controlTexts_;  // never null
  runloop::RunLoop* loop_;                                   // never null
  std::weak_ptr<const bool> up_;
};

}  // namespace prefpane
