/*
 * Gathers what the pages need from their window into one value. The constructor takes the required
 * parts and refuses an empty root or missing control texts; ofPane supplies them from a window and
 * then fills in the optional services. Most of those are callbacks that ask the window when
 * called, so a page sees the current device and view rather than those at the time it was made.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"

#include <stdexcept>

#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsWindow.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

MoreSettingsServices::MoreSettingsServices(const PaneResources& resources, runloop::RunLoop& loop,
                                           const corv::ui::SystemLinks& links, std::filesystem::path generalSettingsRoot,
                                           std::shared_ptr<const corv::ui::UIStrings> controlTexts)
    : resources(resources),
      loop(loop),
      links(links),
      generalSettingsRoot(std::move(generalSettingsRoot)),
      controlTexts(std::move(controlTexts)) {
  // The parameter of the same name has been moved from by now, so the checks must go through
  // this-> to test the members.
  if (this->generalSettingsRoot.empty())
    throw std::invalid_argument("the More Settings pages need the root of the general settings");
  if (!this->controlTexts) throw std::invalid_argument("the More Settings pages need the texts their controls read");
}

QString MoreSettingsServices::localized(const char* key) const { return paneLocalizedString(resources, key); }

MoreSettingsServices MoreSettingsServices::ofPane(MoreSettingsWindow& pane) {
  MoreSettingsServices services{pane.resources(), pane.mainLoop(), pane.systemLinks(), pane.generalSettingsRoot(),
                                pane.controlTexts()};
  // The link is fetched once and held by the callback, while the agent is derived from it at each
  // call; no link gives null.
  services.agent = [link = pane.agentLink()]() -> MoreSettingsAgentRef {
    return link ? moreSettingsAgentOf(*link) : nullptr;
  };
  services.notifications = pane.notificationCenter();
  services.analytics = &pane.moreSettingsAnalytics();
  // This callback and those below that capture the window hold a plain reference, as analytics and
  // registry hold plain pointers, so the window must outlive the services and every copy of them.
  services.settingsChanged = [&pane](const QBSSO::Response& response) { pane.sso().settingsChanged(response); };
  services.activeDevice = [&pane] { return pane.activeDevice(); };
  services.currentView = [&pane] { return pane.currentViewController(); };
  services.addModalNotification = [&pane](std::shared_ptr<ModalSheetViewController> sheet,
                                          ModalSheetViewController::CompletionBlock completion, QWidget* parent) {
    pane.modalQueue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
        std::move(sheet), std::move(completion), parent);
  };
  services.updateDevmodeStatus = [&pane](bool on) { pane.updateDevmodeStatus(on); };
  services.popup = [&pane] { return pane.aspc(); };
  services.xlogDefaultsFolder = defaults::UserDefaults::defaultFolder();
  services.enableWindowLog = [](bool on) { paneEnableLogging(on); };
  services.now = [] { return std::chrono::system_clock::now(); };
  services.version = agent::kAgentVersionString;
  services.registry = &pane.pageRegistry();
  return services;
}

}  // namespace prefpane
