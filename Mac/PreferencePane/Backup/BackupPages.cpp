#include "Mac/PreferencePane/Backup/BackupPages.h"

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/Backup/BackupWindow.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Platform/runloop/RunLoop.h"

#include <stdexcept>

namespace prefpane {

namespace {
constexpr std::uint32_t kGlobal = QBSSO::kGlobalSettingsId;
}  // namespace

BackupPages::BackupPages(BackupWindow* window, const PaneResources& resources, const corv::ui::SystemLinks& links,
                         std::shared_ptr<const corv::ui::UIStrings> controlTexts, runloop::RunLoop& loop)
    : window_(window),
      resources_(&resources),
      links_(&links),
      controlTexts_(std::move(controlTexts)),
      loop_(&loop),
      up_(window ? window->liveness() : std::weak_ptr<const bool>()) {
  if (!controlTexts_) throw std::invalid_argument("the backup pages need the texts their controls read");
}

QString BackupPages::localized(const char* key) const { return paneLocalizedString(*resources_, key); }

BackupWindow* BackupPages::window() const {
  const std::shared_ptr<const bool> up = up_.lock();
  return up && *up ? window_ : nullptr;
}

QBSSO* BackupPages::sso() const {
  BackupWindow* owner = window();
  return owner ? &owner->sso() : nullptr;
}

DeviceViewController* BackupPages::currentPage() const {
  BackupWindow* owner = window();
  return owner ? owner->currentViewController() : nullptr;
}

std::shared_ptr<QBDaemonProxy> BackupPages::agent() const {
  QBSSO* controller = sso();
  return controller ? controller->agentProxy() : nullptr;
}

corv::QBAnalytics* BackupPages::analytics() const {
  BackupWindow* owner = window();
  return owner ? owner->analytics() : nullptr;
}

void BackupPages::shade(QWidget* view, bool on) const {
  BackupWindow* owner = window();
  if (owner && view) owner->modalQueue().showBackgroundShadeOnSheetWithCompletionBlock(on, view->window(), {});
}

void BackupPages::setProfileBadge(bool shown) const {
  BackupWindow* owner = window();
  CorvaneRoundedButtonView* button = owner ? owner->profileButton() : nullptr;
  if (!button) return;
  button->setShowBadge(shown);
  button->update();
}

std::optional<plist::Dictionary> BackupPages::globalSettings() const {
  auto proxy = agent();
  if (!proxy) return std::nullopt;
  return proxy->getDeviceSettingsUnitId(kGlobal, kGlobal);
}

bool BackupPages::writeGlobalSettings(const plist::Dictionary& keys) const {
  auto proxy = agent();
  if (!proxy) return false;
  proxy->setDeviceSettingsUnitIdSettings(kGlobal, kGlobal, keys);
  return true;
}

}  // namespace prefpane
