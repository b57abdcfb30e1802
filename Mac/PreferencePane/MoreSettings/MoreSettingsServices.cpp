#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"

#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsWindow.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

QString MoreSettingsServices::localized(const char* key) const { return paneLocalizedString(resources, key); }

MoreSettingsServices MoreSettingsServices::ofPane(MoreSettingsWindow& pane) {
  MoreSettingsServices services{pane.resources()};
  services.agent = [link = pane.agentLink()]() -> MoreSettingsAgentRef {
    return link ? moreSettingsAgentOf(*link) : nullptr;
  };
  services.loop = pane.loop();
  services.notifications = pane.notificationCenter();
  services.analytics = &pane.moreSettingsAnalytics();
  services.settingsChanged = [&pane](const QBSSO::Response& response) { pane.sso().settingsChanged(response); };
  services.activeDevice = [&pane] { return pane.activeDevice(); };
  services.currentView = [&pane] { return pane.currentViewController(); };
  services.openURL = [&links = pane.systemLinks()](const QUrl& url) { return links.openLink(url); };
  services.addModalNotification = [&pane](std::shared_ptr<ModalSheetViewController> sheet,
                                          ModalSheetViewController::CompletionBlock completion, QWidget* parent) {
    pane.modalQueue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
        std::move(sheet), std::move(completion), parent);
  };
  services.updateDevmodeStatus = [&pane](bool on) { pane.updateDevmodeStatus(on); };
  services.popup = [&pane] { return pane.aspc(); };
  services.generalSettingsRoot = pane.generalSettingsRoot();
  services.xlogDefaultsFolder = defaults::UserDefaults::defaultFolder();
  services.enableWindowLog = [](bool on) { paneEnableLogging(on); };
  services.now = [] { return std::chrono::system_clock::now(); };
  services.version = agent::kAgentVersionString;
  services.registry = &pane.pageRegistry();
  return services;
}

}  // namespace prefpane
