#include "Mac/PreferencePane/Backup/BackupPages.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane::BackupPages {

namespace {
constexpr std::uint32_t kGlobal = QBSSO::kGlobalSettingsId;
corv::QBAnalytics*& analyticsOverride() {
  static corv::QBAnalytics* analytics = nullptr;
  return analytics;
}
}  // namespace

PrefsPane* pane() { return PrefsPane::sharedInstance(); }

QBSSO* sso() {
  PrefsPane* p = pane();
  return p ? &p->sso() : nullptr;
}

DeviceViewController* currentPage() {
  PrefsPane* p = pane();
  return p ? p->currentViewController() : nullptr;
}

std::shared_ptr<QBDaemonProxy> agent() {
  QBSSO* controller = sso();
  return controller ? controller->agentProxy() : nullptr;
}

runloop::RunLoop& loop() {
  if (PrefsPane* p = pane(); p && p->loop()) return *p->loop();
  return *runloop::RunLoop::main();
}

corv::QBAnalytics* analytics() {
  return analyticsOverride() ? analyticsOverride() : corv::QBAnalytics::sharedAnalytics();
}

void setAnalytics(corv::QBAnalytics* analytics) { analyticsOverride() = analytics; }

void shade(QWidget* view, bool on) {
  PrefsPane* p = pane();
  if (p && view) p->modalQueue().showBackgroundShadeOnSheetWithCompletionBlock(on, view->window(), {});
}

void setProfileBadge(bool shown) {
  PrefsPane* p = pane();
  CorvaneRoundedButtonView* button = p ? p->profileButton() : nullptr;
  if (!button) return;
  button->setShowBadge(shown);
  button->update();
}

std::optional<plist::Dictionary> globalSettings() {
  auto proxy = agent();
  if (!proxy) return std::nullopt;
  return proxy->getDeviceSettingsUnitId(kGlobal, kGlobal);
}

bool writeGlobalSettings(const plist::Dictionary& keys) {
  auto proxy = agent();
  if (!proxy) return false;
  proxy->setDeviceSettingsUnitIdSettings(kGlobal, kGlobal, keys);
  return true;
}

}  // namespace prefpane::BackupPages
