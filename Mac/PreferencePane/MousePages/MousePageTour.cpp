/*
 * Decides whether a mouse page opens its guided tour, from a table of rules per page, the window's
 * modal queue and the device settings the agent reports. The slide-on path is a chain of early
 * exits, so the order of its checks settles which one wins; the button path looks only for a tour
 * already on show. Both end in keyboardpages::showOnboardingFor with the start state. Nothing is
 * kept here between calls: each decision reads the queue and the settings afresh.
 */
#include "Mac/PreferencePane/MousePages/MousePageTour.h"

#include <iterator>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseController.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane::mousepages {

namespace {

using keyboardpages::DeviceTourSheet;

constexpr const char* kOnBoardingHasRun = "onBoardingHasRun";
// Where the feature-tour button lies: in the page's button row, left of RESTORE DEFAULTS.
constexpr QRect kFeatureTourButtonFrame{130, 484, 160, 30};

// The pages, their log prefixes and what each does after the tour or before it.
constexpr MousePageTourRules kRules[] = {
    {"XX_6B025Controller", "0x6b025", true, true},  {"XX_2B02DController", "0x2b02d", false, false},
    {"XX_2B030Controller", "0x2B030", true, true},  {"XX_6b01dCTRL", "0x6b01d", true, true},
    {"XX_6B023Controller", "0x6b023", true, true},  {"XX_6B028Controller", "0x6b028", true, false},
};

// The tour at the head of the window's shown sheets, if one is.
const OnboardingViewController* tourShown(PageShell& pane) {
  // Only the front sheet is examined: one of another class gives null, just as an empty list does.
  const auto& shown = pane.modalQueue().arrayModalViewControllers();
  return shown.empty() ? nullptr : dynamic_cast<const OnboardingViewController*>(shown.front().get());
}

}  // namespace

// The match is exact, case included. The result points into the constant table, so a caller may
// keep it.
const MousePageTourRules* MousePageTour::rulesFor(const std::string& className) {
  for (const MousePageTourRules& rules : kRules)
    if (className == rules.className) return &rules;
  return nullptr;
}

void MousePageTour::decideOnSlideOn(DeviceViewController& page, const MousePageTourRules& rules,
                                    const std::shared_ptr<QBDaemonProxy>& agent) {
  PageShell* pane = page.shell();
  if (!pane) return;
  // Without an agent this stays empty, so "onBoardingHasRun" reads as false further down.
  plist::Dictionary settings;
  if (agent) settings = agent->getDeviceSettingsUnitId(page.modelId(), page.unitId());
  // Done ahead of the exits below, so the badge is refreshed whatever becomes of the tour.
  if (AppSSPopupController* popup = pane->aspc()) popup->updateBadge();
  if (const OnboardingViewController* shown = tourShown(*pane)) {
    // The sheet found may be an OnboardingViewController of another kind, which has no tour state
    // to read; it is logged as state 0.
    const auto* tour = dynamic_cast<const DeviceTourSheet*>(shown);
    const int state = tour ? tour->onboardingState() : 0;
    if (state == DeviceTourSheet::kStateApplicationSearch)
      paneLog(rules.className, 3, "%s onboarding controller is on searching optimized app page", rules.logPrefix);
    else paneLog(rules.className, 3, "%s onboarding controller state: %d", rules.logPrefix, state);
    return;
  }
  if (pane->modalQueue().isModalNotificationPendingForClass<OnboardingViewController>()) {
    paneLog(rules.className, 3, "%s onboarding controller already in penging list", rules.logPrefix);
    return;
  }
  if (settings.getBool(kOnBoardingHasRun, false)) {
    paneLog(rules.className, 3, "%s onboarding already ran previously", rules.logPrefix);
    // Either way the tour stays closed; for XX_2B02DController, whose rule is false, this path
    // ends with the log line alone.
    if (rules.showsNewSoftwareNotice) page.showNewSoftwareInappNotification();
    return;
  }
  // Nothing is recorded on this exit, so the next slide-on runs through the same checks again.
  if (rules.checksSuccessorNotice && pane->velmoraSupportNotificationController()) return;
  keyboardpages::showOnboardingFor(page, DeviceTourSheet::kStateStart);
}

void MousePageTour::showClicked(DeviceViewController& page, bool byTheUser) {
  PageShell* pane = page.shell();
  // Without a shell there is no queue to look at, and the outcome is left to showOnboardingFor.
  if (pane && tourShown(*pane)) {
    paneLog("DeviceViewController", 0, "===> Onboarding already visible!");
    return;
  }
  // A false result ends the call here, so a click that opened no tour is not counted in the
  // analytics.
  if (!keyboardpages::showOnboardingFor(page, DeviceTourSheet::kStateStart)) return;
  if (byTheUser)
    WindowAnalytics::record(page.editorServices().analytics,
                            "onboarding_feature_tour", [&page](corv::QBAnalytics& analytics) {
      analytics.onboardingFeatureTourForDeviceUnitId(page.modelId(), page.unitId());
    });
}

void MousePageTour::addFeatureTourButton(PMouseSharedBaseController& page, QWidget& view, QObject& anchor) {
  auto* button = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", &view);
  button->setObjectName("featureTourButton");
  button->setTitle(paneLocalizedString(page.resources(), "FEATURE TOUR"));
  button->setGeometry(kFeatureTourButtonFrame);
  // The lambda holds `page` by reference, so the anchor must be destroyed no later than the page.
  QObject::connect(button, &QAbstractButton::clicked, &anchor, [&page] { showClicked(page, true); });
  page.featureTourButton = button;
}

}  // namespace prefpane::mousepages
