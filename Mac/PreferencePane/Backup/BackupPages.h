#pragma once
// What the backup pages use of the window: the pane, its account controller, the agent,
// the window's loop, the analytics object, the grey input-blocking shade and the agent's
// global settings (product and unit 0xFFFF). Every call copes with a window that has no
// pane or no agent link (it does nothing, or answers none).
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

class DeviceViewController;
class PrefsPane;
class QBDaemonProxy;
class QBSSO;

namespace BackupPages {

PrefsPane* pane();
QBSSO* sso();
// The device page the window shows now, or null.
DeviceViewController* currentPage();
std::shared_ptr<QBDaemonProxy> agent();
// The window's loop (the process's main loop without a pane).
runloop::RunLoop& loop();

// The analytics object the pages report to: the process's one unless a test put another.
corv::QBAnalytics* analytics();
void setAnalytics(corv::QBAnalytics* analytics);

// Lays the shade over (on) or takes it from (off) the window of `view`.
void shade(QWidget* view, bool on);
// The badge of the pane's profile button, redrawn.
void setProfileBadge(bool shown);

std::optional<plist::Dictionary> globalSettings();
// Merges the keys into the agent's global settings; whether the agent could be reached.
bool writeGlobalSettings(const plist::Dictionary& keys);

}  // namespace BackupPages
}  // namespace prefpane
