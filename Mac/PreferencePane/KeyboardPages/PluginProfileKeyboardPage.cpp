/*
 * Brings application plug-ins' tasks into a hotspot keyboard page, decides when the onboarding
 * tour appears, and copies one key's assignment to the profiles the agent lists. Selecting a
 * profile loads profileTaskIdMappings_ from the plug-in's manifest; task names, localized texts
 * and key descriptions are then worked out from that map, so the selection has to come first. The
 * tour rules combine the page's own flag, the pane's modal queue and the device settings held by
 * the agent. Apply to all goes from a confirmation sheet to a read, merge and write per profile.
 */
#include "Mac/PreferencePane/KeyboardPages/PluginProfileKeyboardPage.h"

#include <algorithm>

#include "Mac/Common/Utils/Merge.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginAssignmentsReader.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "Mac/PreferencePane/KeyboardPages/PluginMetadataReader.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"
#include "Mac/PreferencePane/Pages/ApplyToAllProfiles.h"

namespace prefpane::keyboardpages {

namespace {

constexpr const char* kTag = "XX_2B365Controller";

bool tourOnScreen(PageShell& pane) { return pane.modalQueue().isModalNotificationShowingForClass<OnboardingViewController>(); }

const DeviceTourSheet* shownTour(PageShell& pane) {
  const auto& shown = pane.modalQueue().arrayModalViewControllers();
  // The front controller is taken as the one on screen; the cast gives null when it is some other
  // kind of sheet.
  return shown.empty() ? nullptr : dynamic_cast<const DeviceTourSheet*>(shown.front().get());
}

}  // namespace

void PluginProfileKeyboardPage::viewDidSlideOnScreen() {
  KeyboardWithHotspotsBaseController::viewDidSlideOnScreen();
  PageShell* pane = shell();
  // The tour is considered once per page object. While the pane has the support notification
  // controller, onboardingOpened is not set here, so a later showing can still bring the tour.
  if (onboardingOpened || (pane && pane->velmoraSupportNotificationController())) {
    showNewSoftwareInappNotification();
    return;
  }
  onboardingOpened = true;
  plist::Dictionary settings;
  if (auto agent = proxy()) {
    // Records that the page was opened, whether or not a tour follows. Whether the tour has run is
    // a separate key, read from the settings fetched next.
    agent->setDeviceSettingsUnitIdSettings(modelId(), unitId(),
                                           plist::Dictionary{{kOnboardingOpenedKey, plist::Value(true)}});
    settings = agent->getDeviceSettingsUnitId(modelId(), unitId());
  }
  if (!pane) return;
  if (AppSSPopupController* popup = pane->aspc()) popup->updateBadge();
  if (tourOnScreen(*pane)) {
    const DeviceTourSheet* tour = shownTour(*pane);
    if (tour && tour->onboardingState() == DeviceTourSheet::kStateApplicationSearch)
      paneLog(kTag, 3, "0x2b365 onboarding controller is on searching optimized app page");
    else paneLog(kTag, 3, "0x2b365 onboarding controller state: %d", tour ? tour->onboardingState() : 0);
    // A tour already on screen is left alone in whatever state it is; the state is only logged.
    return;
  }
  if (pane->modalQueue().isModalNotificationPendingForClass<OnboardingViewController>()) {
    paneLog(kTag, 3, "0x2b365 onboarding controller already in penging list");
    return;
  }
  // Without an agent the settings are empty, the flag reads as false and the tour is shown.
  if (agentvalues::flag(settings.get(kOnBoardingHasRunKey)).value_or(false)) {
    paneLog(kTag, 3, "0x2b365 onboarding already ran previously");
    showNewSoftwareInappNotification();
    return;
  }
  showOnboardingFor(*this, DeviceTourSheet::kStateStart);
}

void PluginProfileKeyboardPage::showOnboardingClicked() {
  PageShell* pane = shell();
  // Only a visible tour stops this one. Unlike the first showing, a click ignores both the record
  // that the tour ran and a tour waiting in the queue.
  if (pane && tourOnScreen(*pane)) {
    paneLog(kTag, 3, "===> Onboarding already visible!");
    return;
  }
  showOnboardingFor(*this, DeviceTourSheet::kStateStart);
}

// A tour on screen makes way for one on the application search with the profiles added.
void PluginProfileKeyboardPage::installProfiles(const plist::Array& profiles) {
  showApplicationSearchTourFor(*this, profiles);
}

void PluginProfileKeyboardPage::restoreDefaultSettings() {
  HotspotKeyboardPage::restoreDefaultSettings();
  restorePluginAssignmentsOfProfile();
}

void PluginProfileKeyboardPage::userSelectedAllAplicationsOrSpecificProfile(bool allApplications) {
  // The base goes first because the lines below read currentConfiguredProfilePath and must see the
  // value the selection leaves there.
  HotspotKeyboardPage::userSelectedAllAplicationsOrSpecificProfile(allApplications);
  if (currentConfiguredProfilePath != currentProfile_) currentProfile_ = currentConfiguredProfilePath;
  // The old task map stays in place for all applications. That does no harm as long as its users
  // below test editsApplicationProfile() first, which a new user of the map must do too.
  if (allApplications) {
    paneLog(kTag, 3, "User switched to all applications.");
    return;
  }
  paneLog(kTag, 3, "User switched to profile: %s", currentProfile_.c_str());
  auto agent = proxy();
  const std::optional<plist::Dictionary> info = agent ? agent->getPluginInfoForApplicationPath(currentProfile_)
                                                      : std::nullopt;
  if (!info) {
    paneLog(kTag, 3, "There is no plugin for: %s", currentProfile_.c_str());
    // Without the reset, the tasks of the previously selected application's plug-in would be
    // offered for this one.
    profileTaskIdMappings_.reset();
    return;
  }
  AgentPluginFiles files(agentLink());
  // A plug-in without a usable manifest gives nullopt, which clears the old map as well.
  profileTaskIdMappings_ = PluginMetadataReader(modelId(), info->getString("pluginGUID"), files).taskIdMappings();
}

TaskIdMappings PluginProfileKeyboardPage::taskIdMappings() const {
  // The device type's names go in first and the plug-in's are laid over them.
  TaskIdMappings mappings = TaskIdMappings::defaultsForDeviceType(static_cast<std::uint32_t>(deviceType()));
  if (editsApplicationProfile() && profileTaskIdMappings_)
    for (const auto& [task, name] : *profileTaskIdMappings_) mappings.addMappingFromTaskIdToTaskName(task, name);
  return mappings;
}

std::map<std::string, std::string> PluginProfileKeyboardPage::localizedEntries() {
  std::map<std::string, std::string> entries;
  if (!editsApplicationProfile() || !profileTaskIdMappings_) return entries;
  plist::Dictionary references;
  // The text reader takes references keyed by task and answers with texts keyed by reference:
  // "G:Crop" passed under the key of task 12 comes back as "G:Crop" -> its text. Answers that are
  // not strings are dropped.
  for (const auto& [task, name] : *profileTaskIdMappings_) references.set(agentvalues::controlKey(task), name);
  AgentPluginFiles files(agentLink());
  if (const auto texts = editorServices().pluginTexts.readLocalizedTextsFromTaskMappings(references, files))
    for (const auto& [reference, text] : *texts)
      if (const std::string* value = text.asString()) entries[reference] = *value;
  return entries;
}

std::string PluginProfileKeyboardPage::getControlIDAssignment(std::int32_t controlId) const {
  if (!editsApplicationProfile() || !profileTaskIdMappings_) return HotspotKeyboardPage::getControlIDAssignment(controlId);
  const auto task = agentvalues::integer(controlEntry(controlId), "currentAssignment");
  // A control without an assignment and one whose task is not the plug-in's both end up at end(),
  // and the base class then supplies the text.
  const auto plugin = task ? profileTaskIdMappings_->find(*task) : profileTaskIdMappings_->end();
  if (plugin == profileTaskIdMappings_->end()) return HotspotKeyboardPage::getControlIDAssignment(controlId);
  AgentPluginFiles files(agentLink());
  const auto texts = editorServices().pluginTexts.readLocalizedTextsFromTaskMappings(
      plist::Dictionary{{agentvalues::controlKey(*task), plugin->second}}, files);
  // "Unknown" stands both for a failed read and for a reference that has no text.
  std::string text = texts ? texts->getString(plugin->second, "Unknown") : "Unknown";
  // A custom description is appended to the task's text, so "Crop" with the description "Wide"
  // reads "Crop : Wide".
  if (const auto custom = customControlIDTaskDescription(controlId); custom && !custom->empty()) text += " : " + *custom;
  return text;
}

// The plug-in's own tasks for the control, as its assignment file lists them.
plist::Array PluginProfileKeyboardPage::additionalAssignmentsForControlID(std::int32_t controlId) {
  AgentPluginFiles files(agentLink());
  const PluginAssignmentsReader reader(modelId(), static_cast<std::uint32_t>(controlId), currentConfiguredProfilePath,
                                       files, editorServices().pluginTexts, editorServices().resources);
  // No result becomes an empty array, so the control simply gets no extra tasks.
  return reader.arrayAssignments().value_or(plist::Array{});
}

// With profiles on, for all applications, while the device has profiles.
bool PluginProfileKeyboardPage::applyToAllButtonVisible() {
  if (!agentvalues::flag(dictPreferences.get(kProfilesEnabledKey)).value_or(false)) return false;
  if (!currentConfiguredProfilePath.empty()) return false;
  // The agent is asked last, only once both local conditions hold; without an agent the button
  // stays hidden.
  auto agent = proxy();
  return agent && !agent->getProfilesListForPidUnitId(modelId(), unitId()).empty();
}

plist::Dictionary PluginProfileKeyboardPage::currentPopupSettings() const {
  plist::Dictionary controls;
  const auto* hotspot = qobject_cast<const CorvaneBezierPathHotspotView*>(currentHotSpot.data());
  // A control is taken only while the popup is open on a hotspot that has a control id. Otherwise,
  // or when the control has no entry, the result still has "controlIDPreferences", but with an
  // empty dictionary in it.
  if (assignmentPopupViewController() && hotspot && hotspot->controlId) {
    const std::string key = agentvalues::controlKey(*hotspot->controlId);
    if (const plist::Dictionary* entry = controlEntry(*hotspot->controlId)) controls.set(key, plist::Value(*entry));
  }
  return plist::Dictionary{{"controlIDPreferences", plist::Value(controls)}};
}

void PluginProfileKeyboardPage::applyToAllClicked() {
  paneLog(kTag, 3, "'Apply to all' was clicked.");
  PageShell* pane = shell();
  if (!pane) return;
  auto notice = std::make_shared<GenericModalNotificationWithTitleViewController>(resources());
  notice->setNotificationText(paneLocalizedString(resources(), "APPLY_TO_ALL_PROFILES_CONFIRMATION"));
  notice->setTitleText(paneLocalizedString(resources(), "APPLY_TO_ALL_PROFILES_TITLE"));
  // The sheet can outlast the page. The completion block holds a plain this, so it tests this
  // pointer, which turns null with the anchor, before touching any member.
  QPointer<QObject> page = lifeAnchor();
  pane->modalQueue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
      notice,
      [this, page](QWidget*, long code, std::optional<bool>) {
        if (!page) return;
        // Both answers are recorded, and a confirmed one before any profile is written. Code 0 is
        // the confirmation.
        recordApplyToAll(code == 0);
        // The popup's settings are read only now, after the confirmation, and not when the command
        // was clicked.
        if (code == 0) applyPopupSettingsToAll();
      },
      pane->mainWindow());
}

void PluginProfileKeyboardPage::applyPopupSettingsToAll() {
  const plist::Dictionary settings = currentPopupSettings();
  if (const plist::Dictionary* controls = settings.getDict("controlIDPreferences"))
    for (const auto& key : controls->keys()) {
      const auto task = agentvalues::integer(controls->getDict(key), "currentAssignment");
      // This runs before the agent is used, so a refused task changes no profile at all: 238
      // returns here, while 236 or a control without an assignment goes on.
      if (task && std::find(std::begin(kNotAppliedToAllTasks), std::end(kNotAppliedToAllTasks), *task) !=
                      std::end(kNotAppliedToAllTasks)) {
        paneLog(kTag, 2, "-- %s moves within a document: not applied to all profiles", key.c_str());
        return;
      }
    }
  paneLog(kTag, 3, "About to apply the following settings to all profiles:");
  auto agent = proxy();
  if (!agent) {
    paneLog(kTag, 0, "No daemon available. Aborting apply to all.");
    return;
  }
  // One unreadable profile does not end the loop, but it does hold back the account notification
  // at the end. Profiles written before or after it keep their new settings.
  bool failed = false;
  for (const plist::Value& profile : agent->getProfilesListForPidUnitId(modelId(), unitId())) {
    const std::string* path = agentvalues::string(profile.asDict(), "path");
    // An entry without a path string is passed over and does not count as a failure.
    if (!path) continue;
    paneLog(kTag, 3, "-- Processing profile: %s", path->c_str());
    // Each profile starts from a fresh copy of the popup's settings, so nothing stored in one
    // profile carries over into the next.
    plist::Dictionary merged = settings;
    paneLog(kTag, 3, "   -- getting current profile settings...");
    const plist::Dictionary stored =
        agent->getDeviceSettingsUnitIdForAppPathForSettingsGroup(modelId(), unitId(), *path, settingsGroupBeingConfigured);
    // An empty reply counts as a failed read, and the profile is skipped without being written.
    if (stored.empty()) {
      paneLog(kTag, 1, "   - could not retrieve profile settings. Moving on...");
      failed = true;
      continue;
    }
    paneLog(kTag, 3, "   -- merging new settings...");
    // The popup's entries win over the profile's.
    corv::MergeNode into = corv::MergeNode::fromValue(plist::Value(merged), true);
    // If the popup has key K at task 12 and the profile has K at 5 and L at 7, the result is K at
    // 12 and L still at 7.
    corv::Merge::mergeWithDictionary(into, corv::MergeNode::fromValue(plist::Value(stored), false));
    const plist::Value result = into.toValue();
    if (const plist::Dictionary* dictionary = result.asDict()) merged = *dictionary;
    paneLog(kTag, 3, "   -- applying updating settings to profile...");
    // The result goes back to the same path and settings group it was read from.
    agent->setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup(modelId(), unitId(), merged, *path,
                                                                     settingsGroupBeingConfigured);
    paneLog(kTag, 3, "   -- done.");
  }
  // The account service is told once, after the loop, and only if no read failed. An empty profile
  // list also gets that far.
  if (failed) return;
  if (PageShell* pane = shell())
    pane->sso().settingsChanged([](bool success, const plist::Dictionary& reply, const std::string&) {
      // Errors are only logged: the profiles have already been written by this point and are not
      // rolled back.
      if (success) return;
      if (reply.getInteger("error_code") == 408) paneLog(kTag, 0, "SSO request timed out.");
      else paneLog(kTag, 0, "SSO error : %zu entries", reply.size());
    });
}

void PluginProfileKeyboardPage::recordApplyToAll(bool confirmed) {
  mousepages::ApplyToAllTarget target;
  target.logTag = kTag;
  target.modelId = modelId();
  target.unitId = unitId();
  // The settings are collected from the popup again here, in the same form that applying them
  // uses.
  mousepages::ApplyToAllProfiles::recordAnalytics(editorServices().analytics, proxy(), target, currentPopupSettings(),
                                                  confirmed);
}

}  // namespace prefpane::keyboardpages
