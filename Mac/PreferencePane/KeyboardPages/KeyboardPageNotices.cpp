/*
 * Decides which tour or notice a page shows and hands it to the window that the page sits in. The
 * automatic offer goes through offerDeviceTourOnce to showDeviceTourFor, which falls back to
 * showOnboardingFor, where the sheet is made and queued. The window comes from the page's shell,
 * which may be null, so each path tests it before use. The flag the caller passes in is what keeps
 * the automatic offer from repeating.
 */
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"

namespace prefpane::keyboardpages {

void showDeviceTourFor(DeviceViewController& page) {
  PageShell* pane = page.shell();
  const PageShell::DeviceTourOpener* open = pane ? &pane->deviceTourOpener() : nullptr;
  // Two things can be absent: the window, which leaves the pointer null, and the opener itself,
  // which may be an empty callable. Either way the tour sheet is used. That path writes the same
  // log line itself, so the line below stays after the return to give one entry per request.
  if (!open || !*open) {
    showOnboardingFor(page);
    return;
  }
  paneLog("DeviceViewController", 3, "[DeviceViewController showOnboardingClicked:]");
  if (!(*open)(page.modelId(), page.extendedModelId(), pane->mainWindow()))
    paneLog("DeviceViewController", 2, "-- no tour of 0x%x (variant 0x%x) to present", page.modelId(),
            page.extendedModelId());
}

void offerDeviceTourOnce(DeviceViewController& page, bool& onboardingOpened, bool withNotice) {
  if (onboardingOpened) {
    if (withNotice) page.showNewSoftwareInappNotification();
    return;
  }
  PageShell* pane = page.shell();
  // The flag is left unset here, so the next call gets another chance to open the tour.
  if (withNotice && pane && pane->velmoraSupportNotificationController()) {
    page.showNewSoftwareInappNotification();
    return;
  }
  // Set through the reference before the agent is asked for, so the caller's flag holds even when
  // there is no agent to store it. Only the one key is sent to the agent.
  onboardingOpened = true;
  if (auto agent = page.agentLink().daemonProxy())
    agent->setDeviceSettingsUnitIdSettings(page.modelId(), page.unitId(),
                                           plist::Dictionary{{"onboardingOpened", plist::Value(true)}});
  showDeviceTourFor(page);
}

std::shared_ptr<OnboardingViewController> showOnboardingFor(DeviceViewController& page, int state,
                                                            plist::Array profiles) {
  paneLog("DeviceViewController", 3, "[DeviceViewController showOnboardingClicked:]");
  PageShell* pane = page.shell();
  if (!pane) {
    paneLog("DeviceViewController", 0, "-- no window to show the tour of 0x%x in", page.modelId());
    return nullptr;
  }
  std::shared_ptr<OnboardingViewController> tour;
  // The maker may be empty, or may return null for this device; both cases lead to the sheet
  // below. The profiles are not moved into this call because the sheet may still need them.
  if (const GuidedTourMaker& make = pane->guidedTourMaker())
    tour = make(page.modelId(), page.unitId(), page.extendedModelId(), state, profiles);
  if (!tour) {
    auto sheet = std::make_shared<DeviceTourSheet>(page.resources(), page.modelId(),
                                                   page.extendedModelId(), page.deviceType());
    sheet->setOnboardingState(state);
    sheet->preselectProfiles(std::move(profiles));
    tour = std::move(sheet);
  }
  // Nothing has to happen when the tour closes, so the completion is empty. The tour is also
  // returned, which lets a caller reach it while it is queued.
  pane->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(
      tour, [](QWidget*, long, std::optional<bool>) {});
  return tour;
}

void showApplicationSearchTourFor(DeviceViewController& page, const plist::Array& profiles) {
  PageShell* pane = page.shell();
  if (!pane) return;
  const auto& shown = pane->modalQueue().arrayModalViewControllers();
  // Just the front entry is looked at, and the cast yields null when it is some other kind of
  // sheet. A notice at the front therefore stays, and the new tour is queued with it still there.
  if (!shown.empty() && dynamic_cast<const OnboardingViewController*>(shown.front().get()))
    pane->modalQueue().removeModalNotificationWithViewController(shown.front());
  showOnboardingFor(page, DeviceTourSheet::kStateApplicationSearch, profiles);
}

void showNewSoftwareNoticeSheetFor(DeviceViewController& page, const char* tag) {
  PageShell* pane = page.shell();
  if (!pane) return;
  // Read now: the page may be gone on the later turn, and then the notice is shown for none.
  const std::string text = page.newSoftwareNotificationTextForCurrentCampaign();
  const std::string title = page.newSoftwareNotificationTitleForCurrentCampaign();
  const std::string ok = page.newSoftwareNotificationOKButtonTitleForCurrentCampaign();
  const std::string cancel = page.newSoftwareNotificationCancelButtonTitle();
  const std::string image = page.newSoftwareNotificationIntroductionImagePath();
  // Copied into a string because the lambda runs later and the caller's character pointer need not
  // last that long.
  const std::string name = tag;
  const std::uint32_t pid = page.modelId();
  // Everything is captured by value, and the page by product id alone. The window looks the page
  // up again when the lambda runs, so no reference to the page is carried across the wait.
  pane->performWhileUp([pid, text, title, ok, cancel, image, name](PageShell& shown) {
    // The window, if still up by then (the page may be gone, and the window with it).
    shown.showModalNewSoftwareNotificationForControllerNotificationTextTitleTextOkButtonTitleCancelButtonTitleIntroductionImagePathWithCompletion(
        shown.findControllerByPid(pid), text, title, ok, cancel, image, [name](QWidget*, long code, std::optional<bool>) {
          paneLog(name.c_str(), 3, "%s completion block is executed, return code %ld", "newSoftwareNotification",
                  static_cast<long>(code));
        });
  });
}

}  // namespace prefpane::keyboardpages
