#pragma once
// The newer mouse pages' settings cycle, which does not send back the dictionary it
// received: a page builds a new one from its controls in the order of its key table and
// adds the keys it only carries (the control assignments, the pointer-speed switch's
// state) when the working copy has them; the agent merges it into the stored settings.
// Application profiles carry their point-and-scroll lock: while it is on, the locked keys
// carry the all-applications values the working copy holds, and the profile's own values
// wait in "lockedSettings"; a switch turns the application's own settings on and off after
// the user's confirmation. The assignment popup of all applications offers to copy its
// control's settings into every application profile.

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginAssignmentsReader.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "Mac/PreferencePane/Helpers/ColvetPairs.h"
#include "Mac/PreferencePane/MousePages/ApplicationProfileDefaults.h"
#include "Mac/PreferencePane/MousePages/FnGesturePopupAdapter.h"
#include "Mac/PreferencePane/MousePages/MousePage.h"
#include "Mac/PreferencePane/MousePages/MousePageConfirmation.h"
#include "Mac/PreferencePane/MousePages/PivexSupportPage.h"
#include "Mac/PreferencePane/MousePages/ProfilePluginTasks.h"
#include "Mac/PreferencePane/MousePages/VirtualHorizontalScrollWarning.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/ApplyToAllProfiles.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseControllerWithColvet.h"
#include "Mac/PreferencePane/Pages/PageSettingsKeys.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PreferencePane/Pages/SettingsMerge.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane::mousepages {

// The keys a page sends: which of its controls it writes (the controls its view has) and
// which keys it carries.
struct SettingsKeyTable : PointScrollControls {
  std::vector<const char*> carried;
  enum class Onboarding { NotSent, AlwaysOpened, AsReceived } onboarding = Onboarding::NotSent;
  // The application-specific point-and-scroll keys, which the all-applications profile
  // never carries.
  bool pointAndScrollKeys = false;
};

inline constexpr const char* kCarriedAssignments = "controlIDPreferences";
inline constexpr const char* kCarriedSwitchAlternateValue = "DPISwitchAlternateValue";
inline constexpr const char* kCarriedSwitchPrecisionMode = "DPISwitchPrecisionMode";
inline constexpr const char* kOnboardingOpened = "onboardingOpened";
inline constexpr const char* kDaemonKeyHorizontalDirectionNatural = "horizontalDirectionNatural";
inline constexpr const char* kDaemonKeyPivex = "pivex";
inline constexpr const char* kDaemonKeyPivexAutoDisengageValue = "pivexAutoDisengage";
inline constexpr const char* kDaemonKeyPivexWheelMode = "pivexWheelMode";
inline constexpr const char* kDaemonKeyThumbwheelSensitivity = "thumbwheelSensitivity";
inline constexpr const char* kDaemonKeyVirtualHorizontalScroll = "virtualHorizontalScroll";
inline constexpr const char* kDaemonKeyCurrentTunableTorque = "currentTunableTorque";
inline constexpr const char* kDaemonKeyPointAndScrollLockedState = "pointAndScrollLockedState";
inline constexpr const char* kDaemonKeyLockedSettings = "lockedSettings";
inline constexpr const char* kDaemonKeyPointAndScrollAppSpecificPreviouslyActivated =
    "pointAndScrollAppSpecificPreviouslyActivated";
inline constexpr const char* kDaemonKeyProfilesEnabledForDevice = "profilesEnabled";
// The all-applications profile's settings group.
inline constexpr const char* kSettingsGroupDefault = "";
// "pivexWheelMode": 2 ratchet (item 0), 1 free spin (item 1).
inline constexpr std::int64_t kWheelModeRatchet = 2;
inline constexpr std::int64_t kWheelModeFreeSpin = 1;

template <class Base>
class KeyTableMousePage : public MousePage<Base> {
 public:
  using MousePage<Base>::MousePage;

  virtual SettingsKeyTable keyTable() const = 0;
  PointScrollControls pointScrollControls() const override { return keyTable(); }

  static std::int64_t smoothScrollingIndex(const plist::Dictionary& settings) {
    return settingFlag(settings, kDaemonKeySmoothScrolling) ? 0 : 1;
  }
  // The flag the page carries as "onboardingOpened".
  bool onboardingOpened = false;
  // The edited application profile came locked: its point-and-scroll settings are those
  // of all applications.
  bool pointAndScrollLocked() const { return locked_; }

  // The wheel controls' handlers: each stores its key in the working copy, sends the
  // settings and records its event (virtual horizontal scrolling stores nothing and warns
  // when turned on, on the pages that have the warning).
  void pivexChanged(QObject* sender) {
    const bool on = this->outlets.pivexIndexOutlet && this->outlets.pivexIndexOutlet->selectedIndex() == 1;
    this->dictPreferences.set(kDaemonKeyPivex, plist::Value(on));
    this->valueChanged(sender);
    recordWheelEvent("pivex_enabled", on ? 1 : 0, [&](corv::QBAnalytics& analytics) {
      analytics.pivexEnabledForProductExtended(on, this->modelId(), this->extendedModelId());
    });
  }
  void thumbwheelDirectionChanged(QObject* sender) {
    this->valueChanged(sender);
    // Item 1 is the inverted direction.
    const bool inverted =
        this->outlets.thumbWheelDirectionIndexOutlet && this->outlets.thumbWheelDirectionIndexOutlet->selectedIndex() == 1;
    recordWheelEvent("thumbwheel_inverted", inverted ? 1 : 0, [&](corv::QBAnalytics& analytics) {
      analytics.thumbwheelDirectionChangedForProductExtended(inverted, this->modelId(), this->extendedModelId());
    });
  }
  void thumbwheelSensitivityChanged(QObject* sender) {
    this->valueChanged(sender);
    const QSlider* slider = this->outlets.thumbwheelSensitivityOutlet;
    const int value = slider ? slider->value() : 0;
    recordWheelEvent("thumbwheel_sensitivity", value, [&](corv::QBAnalytics& analytics) {
      analytics.thumbwheelSensitivityChangedForProductExtended(static_cast<std::uint32_t>(value < 0 ? 0 : value),
                                                               this->modelId(), this->extendedModelId());
    });
  }
  void pivexThresholdChanged(QObject* sender) {
    const int value = storeSliderValue(this->outlets.pivexThresholdOutlet, kDaemonKeyPivexAutoDisengageValue, sender);
    recordWheelEvent("pivex_sensitivity_changed", value, [&](corv::QBAnalytics& analytics) {
      analytics.pivexSensitivityChangedForProductExtended(static_cast<std::uint32_t>(value < 0 ? 0 : value),
                                                          this->modelId(), this->extendedModelId());
    });
  }
  void defaultWheelModeChanged(QObject* sender) {
    const bool ratchet = this->outlets.defaultWheelModeOutlet && this->outlets.defaultWheelModeOutlet->selectedIndex() == 0;
    this->dictPreferences.set(kDaemonKeyPivexWheelMode, plist::Value(ratchet ? kWheelModeRatchet : kWheelModeFreeSpin));
    this->valueChanged(sender);
    // A change while the fixed mode does not apply is ineffectual.
    const bool ineffectual = isManualShiftAssigned() || settingFlag(this->dictPreferences, kDaemonKeyPivex);
    recordWheelEvent("pivex_wheel_mode_changed", ratchet ? 1 : 0, [&](corv::QBAnalytics& analytics) {
      analytics.pivexWheelModeChangedIneffectuallyForProductExtended(ratchet, ineffectual, this->modelId(),
                                                                     this->extendedModelId());
    }, ineffectual ? " ineffectual" : "");
  }
  void virtualHorizontalScrollChanged(QObject* sender) {
    const bool on = this->outlets.virtualHorizontalScrollPopupButtonOutlet &&
                    this->outlets.virtualHorizontalScrollPopupButtonOutlet->selectedIndex() == 0;
    if (on && warnsAboutVirtualHorizontalScrolling())
      VirtualHorizontalScrollWarning::show(this->resources(), this->shell(), this->className(), this->catalogueRow().name == kOpensArticleWhateverTheContext);
    this->valueChanged(sender);
    recordWheelEvent("virtual_horizontal_enabled", on ? 1 : 0, [&](corv::QBAnalytics& analytics) {
      analytics.virtualHorizontalEnabledForProductExtended(on, this->modelId(), this->extendedModelId());
    });
  }
  void scrollForceValueChanged(QObject* sender) {
    const int value = storeSliderValue(this->outlets.scrollForceSliderOutlet, kDaemonKeyCurrentTunableTorque, sender);
    recordWheelEvent("scroll_force_changed", value, [&](corv::QBAnalytics& analytics) {
      analytics.scrollForceChangedForProductExtended(plist::Value(static_cast<std::int64_t>(value)), this->modelId(),
                                                     this->extendedModelId());
    });
  }

  // The device's support page on the maker's site (its Japanese-brand domain in the JP
  // region); domains and page path are host settings with no built-in value.
  // The flagship family's pages open their family's link (a model's web page or the local
  // help page).
  void learnMoreAboutPivexClicked() {
    paneLog(this->className(), 3, "learnMoreAboutPivexClicked");
    WindowAnalytics::record(this->editorServices().analytics,
                            "pivex_learn_more_button_clicked", &corv::QBAnalytics::pivexLearnMoreButtonClicked);
    std::string opened;
    if (this->catalogueRow().isKindOf("XX_6B012Controller")) {
      const PivexSupportPage::FamilyLink link =
          PivexSupportPage::familyLink(this->resources(), this->shell(), this->modelId());
      if (link.address && this->editorServices().links.openLink(QUrl(QString::fromStdString(*link.address))))
        opened = *link.address;
      else if (!link.localPage.empty() && this->editorServices().links.openResourcePage(link.localPage))
        opened = link.localPage.string();
    } else if (const auto address = PivexSupportPage::address(this->shell(), this->modelId());
               address && this->editorServices().links.openLink(QUrl(QString::fromStdString(*address)))) {
      opened = *address;
    }
    if (opened.empty()) return;
    char ids[64];
    std::snprintf(ids, sizeof ids, " product 0x%x extended 0x%x", static_cast<unsigned>(this->modelId()),
                  static_cast<unsigned>(this->extendedModelId()));
    WindowAnalytics::record(this->editorServices().analytics,
                            "external_link_opened " + opened + ids, [&](corv::QBAnalytics& analytics) {
      analytics.externalLinkOpenedForProductExtended(opened, this->modelId(), this->extendedModelId());
    });
  }

  // Automatic wheel-mode switching is on: in a locked application profile with values put
  // aside, the profile's own value.
  bool pivexEnabled() const {
    if (lockedWithPutAsideValues()) return settingFlag(*this->dictPreferences.getDict(kDaemonKeyLockedSettings), kDaemonKeyPivex);
    return settingFlag(this->dictPreferences, kDaemonKeyPivex);
  }
  // A button of the list carries the manual wheel-mode shift.
  bool isManualShiftAssigned() const {
    const plist::Dictionary* controls = this->dictPreferences.getDict(kCarriedAssignments);
    if (!controls) return false;
    for (const char* control : kManualShiftControls)
      if (const plist::Dictionary* entry = controls->getDict(control))
        if (settingInteger(*entry, "currentAssignment") == kManualShiftTask) return true;
    return false;
  }
  void updateDefaultWheelModeExplanation() {
    QLabel* explanation = this->outlets.defaultWheelModeExplanation;
    if (!explanation) return;
    const char* key = isManualShiftAssigned() || pivexEnabled()
                          ? "Fixed mode is inactive. (Disable Pivex and confirm mode shift isn\u2019t assigned to any button.)"
                          : "Fixed mode is active.";
    explanation->setText(paneLocalizedString(this->resources(), key));
  }

  void valueChanged(QObject* sender) override {
    MousePage<Base>::valueChanged(sender);
    if (!this->settingValues()) updateDefaultWheelModeExplanation();
  }
  void settingsUpdated() override {
    MousePage<Base>::settingsUpdated();
    updateDefaultWheelModeExplanation();
  }
  // A locked application profile's pointer speed is that of all applications: speeds set
  // from outside the slider are ignored then.
  void updateMasterTrackingSpeed(std::int32_t speed) override {
    if (lockedWithPutAsideValues()) return;
    MousePage<Base>::updateMasterTrackingSpeed(speed);
  }
  void masterTrackingSpeedChangeNotification(const plist::Dictionary& userInfo) override {
    if (lockedWithPutAsideValues()) return;
    MousePage<Base>::masterTrackingSpeedChangeNotification(userInfo);
  }

  // A restored application profile comes back locked, its defaults put aside.
  void prepareDefaultSettings(plist::Dictionary& defaults) override {
    MousePage<Base>::prepareDefaultSettings(defaults);
    if (!this->catalogueRow().hasPointAndScrollLock()) return;
    ApplicationProfileDefaults::prepare(defaults, this->currentConfiguredProfilePath,
                                        this->catalogueRow().lockedSettingsKeys, this->dictPreferences, this->className());
  }

  // The newest pages name the tasks of the plug-in that serves the edited application, and
  // restore that plug-in's assignments with an application's defaults.
  bool namesPluginTasks() const { return this->catalogueRow().behaviour == Behaviour::Newest; }
  const ProfilePluginTasks& pluginTasks() const { return pluginTasks_; }

  void userSelectedAllAplicationsOrSpecificProfile(bool allApplications) override {
    MousePage<Base>::userSelectedAllAplicationsOrSpecificProfile(allApplications);
    if (namesPluginTasks())
      pluginTasks_.profileSelected(this->proxy(), this->modelId(), this->currentConfiguredProfilePath,
                                   this->className(), pluginFiles_);
  }
  TaskIdMappings taskIdMappings() const override {
    TaskIdMappings base = MousePage<Base>::taskIdMappings();
    if (!namesPluginTasks() || this->currentConfiguredProfilePath.empty()) return base;
    return pluginTasks_.overlaid(std::move(base));
  }
  std::map<std::string, std::string> localizedEntries() override {
    if (!namesPluginTasks() || this->currentConfiguredProfilePath.empty()) return MousePage<Base>::localizedEntries();
    return pluginTasks_.localizedEntries(pluginFiles_);
  }
  // The tasks the edited application's plug-in offers for the control (none for all
  // applications or without a plug-in).
  plist::Array additionalAssignmentsForControlID(std::int32_t controlId) override {
    if (!namesPluginTasks()) return MousePage<Base>::additionalAssignmentsForControlID(controlId);
    const PluginAssignmentsReader reader(this->modelId(), static_cast<std::uint32_t>(controlId),
                                         this->currentConfiguredProfilePath, pluginFiles_,
                                         this->editorServices().pluginTexts, this->editorServices().resources);
    return reader.arrayAssignments().value_or(plist::Array{});
  }
  // A control assigned one of the plug-in's tasks shows the plug-in's text of it, with the
  // task editor's custom description after " : "; on the emoji mouse the emoji task shows
  // the emoji's description alone when its editor gives one.
  std::string getControlIDAssignment(std::int32_t controlId) const override {
    const auto task = agentvalues::integer(this->controlEntry(controlId), kDaemonKeyCurrentAssignment);
    const std::optional<std::string> text =
        namesPluginTasks() && !this->currentConfiguredProfilePath.empty() && task
            ? pluginTasks_.textOfTask(*task, pluginFiles_)
            : std::nullopt;
    if (!text) return MousePage<Base>::getControlIDAssignment(controlId);
    if (this->catalogueRow().name == kEmojiMouse && *task == kEmojiTask) {
      const std::optional<std::string> emoji = emojiControlIDTaskDescription(controlId);
      return emoji && !emoji->empty() ? *emoji : *text;
    }
    const auto custom = this->customControlIDTaskDescription(controlId);
    return custom && !custom->empty() ? *text + " : " + *custom : *text;
  }
  // The emoji editor's description of the control's emoji; nullopt when its task's editor
  // gives none.
  std::optional<std::string> emojiControlIDTaskDescription(std::int32_t controlId) const {
    const plist::Dictionary* entry = this->controlEntry(controlId);
    const std::int64_t task = agentvalues::integer(entry, kDaemonKeyCurrentAssignment).value_or(0);
    const AssignmentOptionsEditorClass* editor = this->editorServices().optionEditors.findClassFromTid(task);
    if (!editor || !editor->emojiTaskDescriptionTextForAssignmentData) return std::nullopt;
    const plist::Dictionary* data = agentvalues::dict(entry, kDaemonKeyAssignmentData);
    return editor->emojiTaskDescriptionTextForAssignmentData(data ? data->get(agentvalues::controlKey(task)) : nullptr,
                                                             this->editorServices().resources);
  }
  static constexpr const char* kEmojiMouse = "XX_2B030Controller";
  static constexpr std::int64_t kEmojiTask = 627;

  // After the settings, an application's restore brings back the assignments of the
  // plug-in serving it, when the agent lists that plug-in for the device's model.
  void restoreDefaultSettings() override {
    MousePage<Base>::restoreDefaultSettings();
    if (namesPluginTasks()) restorePluginAssignmentsOfProfile();
  }
  bool restorePluginAssignmentsOfProfile() {
    const auto agent = this->proxy();
    const std::string path = this->currentConfiguredProfilePath;
    if (!agent || path.empty()) return false;
    const std::optional<plist::Dictionary> info = agent->getPluginInfoForApplicationPath(path);
    const std::string guid = info ? info->getString("pluginGUID") : std::string();
    if (guid.empty() || !this->isSupportedPlugin(guid)) return false;
    paneLog(this->className(), 3, "-- restoring the assignments of plug-in %s for %s", guid.c_str(), path.c_str());
    agent->restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath(this->modelId(), this->unitId(), guid,
                                                                                path);
    this->refreshDeviceSettings();
    return true;
  }

  // The default and Fn group buttons of the linked pair, as the catalogue row says.
  static constexpr bool kOnColvetBase = std::is_base_of_v<PMouseSharedBaseControllerWithColvet, Base>;
  GroupButtons groupButtons() const { return kOnColvetBase ? this->catalogueRow().groupButtons : GroupButtons::Base; }

  // Arriving from a linked keyboard's page opens the Fn group; any other arrival the
  // default group.
  void viewWillSlideOnScreenFromController(DeviceViewController* previous) override {
    MousePage<Base>::viewWillSlideOnScreenFromController(previous);
    if constexpr (kOnColvetBase) {
      if (groupButtons() == GroupButtons::Base) return;
      if (groupButtons() == GroupButtons::LinkedPair && previous && isColvetKeyboard(previous->modelId())) {
        this->fnGroupButtonClicked();
        this->didComeFromKeyboard = true;
        return;
      }
      this->selectDefaultGroup();
    }
  }
  // Back on the mouse tab the default group, except the first time after an arrival from
  // a linked keyboard's page.
  void currentTabViewDidFadeOutGoingToIndex(std::int64_t index) override {
    MousePage<Base>::currentTabViewDidFadeOutGoingToIndex(index);
    if constexpr (kOnColvetBase) {
      if (groupButtons() == GroupButtons::Base) return;
      if (index == 0 && !this->didComeFromKeyboard) {
        paneLog(this->className(), 3, "Going back to Mouse tab. Selecting \"Default\" group.");
        this->selectDefaultGroup();
      }
      this->didComeFromKeyboard = false;
    }
  }
  // A page that never shows the group buttons fades them out at every tab change (the
  // framework's own bookkeeping of the change still runs).
  void tabTransitionWillBegin(std::int64_t index) override {
    if constexpr (kOnColvetBase) {
      if (groupButtons() == GroupButtons::DefaultOnly) {
        this->PMouseSharedBaseController::tabTransitionWillBegin(index);
        this->fadeInOutColvetButtons(false);
        return;
      }
    }
    MousePage<Base>::tabTransitionWillBegin(index);
  }
  // A linked keyboard arriving shows the group buttons; on a page that never shows them,
  // any arrival hides them.
  void deviceAdded(const PrefDeviceModel& device) override {
    if constexpr (kOnColvetBase) {
      if (groupButtons() != GroupButtons::Base) {
        paneLog(this->className(), 3, "[deviceAdded: %s]", device.name.c_str());
        const bool show = groupButtons() == GroupButtons::LinkedPair && isColvetKeyboard(device.modelId);
        if (show) paneLog(this->className(), 3, "-- a linked keyboard was added: showing the Default/Fn buttons");
        if (this->defaultFnButtons) this->defaultFnButtons->setHidden(!show);
        return;
      }
    }
    MousePage<Base>::deviceAdded(device);
  }

  // The manual wheel-mode shift task and the buttons checked for it, in order.
  static constexpr std::int64_t kManualShiftTask = 157;
  static constexpr const char* kManualShiftControls[] = {"0xc4", "0x52", "0xc3", "0x53", "0x56"};
  // Of the two Pivex pages, the one that opens the article after a skipped notice too.
  static constexpr const char* kOpensArticleWhateverTheContext = "XX_2B02DController";

  // The switch of the application's own point-and-scroll settings: the user's change
  // holds after an OK, and is turned back after Cancel.
  void enableAppSpecificSettingsPointScrollSettingsButtonChanged(QBUIThumbSwitch* sender) {
    if (!sender) return;
    QPointer<QBUIThumbSwitch> changed = sender;
    askForConfirmation(this->resources(), this->shell(),
                       sender->state() != 0 ? "TURNING_ON_APP_SPECIFIC_POINT_SCROLL" : "TURNING_OFF_APP_SPECIFIC_POINT_SCROLL",
                       "TURNING_OFFON_APP_SPECIFIC_POINT_SCROLL_TITLE", this->lifeAnchor(),
                       [this, changed](bool confirmed) {
                         if (!changed) return;
                         // The state the user chose, even when it is turned back next.
                         const plist::Dictionary step{{"dataKey", changed->state() == 1 ? "on" : "off"},
                                                      {"statusKey", confirmed ? "ok" : "cancel"}};
                         const std::string event = "point_scroll_settings_toggle " + step.getString("dataKey") + " " +
                                                   step.getString("statusKey");
                         if (confirmed) handleEnableAppSpecificSettingsPointScrollSettingsButtonChanged(changed);
                         else changed->setStateShouldAnimateStateChange(changed->state() == 0 ? 1 : 0, false);
                         WindowAnalytics::record(this->editorServices().analytics,
                                                 event, [&](corv::QBAnalytics& analytics) {
                           analytics.pointAndScrollSettingsToggleForDeviceUnitIdDictionary(this->modelId(),
                                                                                           this->unitId(), step);
                         });
                       });
  }

  // Puts the switch's state into the working copy and sends it: turned on, the values put
  // aside come back (on the first time, the values on display become the profile's own);
  // turned off, the profile's values of the locked keys are put aside and the working copy
  // takes those of all applications, read from the default group.
  void handleEnableAppSpecificSettingsPointScrollSettingsButtonChanged(QObject* sender) {
    const char* tag = this->className();
    plist::Dictionary& cache = this->dictPreferences;
    const QBUIThumbSwitch* lockSwitch = this->outlets.enableAppSpecificPointScrollSettingsButton;
    const std::int64_t state = lockSwitch ? lockSwitch->state() : 0;
    const std::string& path = this->currentConfiguredProfilePath;
    cache.set(kDaemonKeyPointAndScrollLockedState, plist::Value(state == 0));
    const bool wasActivated = settingFlag(cache, kDaemonKeyPointAndScrollAppSpecificPreviouslyActivated);
    if (state == 1) {
      paneLog(tag, 3, "===> App Specific Point & Scroll Settings turned ON for profile: %s", path.c_str());
      if (!cache.contains(kDaemonKeyLockedSettings)) {
        paneLog(tag, 3, "-- there are no locked settings so far");
      } else {
        plist::Dictionary restored;
        if (wasActivated) {
          if (const plist::Dictionary* aside = cache.getDict(kDaemonKeyLockedSettings)) restored = *aside;
          paneLog(tag, 3, "-- there are locked settings in the profile. Applying them...");
          paneLog(tag, 3, "-- locked settings: %s", plist::Value(restored).describe().c_str());
        } else {
          paneLog(tag, 3, "-- this is the first time the user turns ON app specific point & scroll settings.");
          restored.set(kDaemonKeyPointAndScrollAppSpecificPreviouslyActivated, plist::Value(true));
        }
        restored = mergedKeepingOwn(restored, cache);
        restored.set(kDaemonKeyLockedSettings, plist::Value(plist::Dictionary{}));
        this->setAllPreferencesForProfilePath(restored, path);
      }
    } else {
      paneLog(tag, 3, "===> App Specific Point & Scroll Settings turned OFF for profile: %s", path.c_str());
      paneLog(tag, 3, "-- setting aside these settings.");
      plist::Dictionary aside;
      for (const std::string& key : this->catalogueRow().lockedSettingsKeys)
        if (const plist::Value* value = cache.get(key)) {
          aside.set(key, *value);
          paneLog(tag, 3, "   -- backing up setting %s with value %s", key.c_str(), value->describe().c_str());
        }
      cache.set(kDaemonKeyLockedSettings, plist::Value(aside));
      paneLog(tag, 3, "-- reading all applications settings to cache them.");
      const auto agent = this->proxy();
      const plist::Dictionary all = agent ? agent->getDeviceSettingsUnitIdForAppPathForSettingsGroup(
                                                this->modelId(), this->unitId(), "", kSettingsGroupDefault)
                                          : plist::Dictionary{};
      for (const std::string& key : this->catalogueRow().lockedSettingsKeys) {
        const plist::Value* value = all.get(key);
        if (value) cache.set(key, *value);
        else cache.remove(key);
        paneLog(tag, 3, "   -- reading all applications settings %s with value %s", key.c_str(),
                value ? value->describe().c_str() : "(none)");
      }
      updatePointAndScrollUIState();
    }
    (void)sender;
    this->sendEverySettingShown();
  }

  // The point-and-scroll controls are enabled for all applications and for a profile with
  // its own settings; the switch shows only for an application.
  void updatePointAndScrollUIState() {
    if (!this->catalogueRow().hasPointAndScrollLock()) return;
    const bool allApplications = this->currentConfiguredProfilePath.empty();
    const bool enabled = allApplications || !settingFlag(this->dictPreferences, kDaemonKeyPointAndScrollLockedState);
    for (QWidget* control : lockFollowingControls())
      if (control) control->setEnabled(enabled);
    if (QWidget* s = this->outlets.enableAppSpecificPointScrollSettingsButton) s->setHidden(allApplications);
    if (QWidget* l = this->outlets.enableAppSpecificPointScrollSettingsLabel) l->setHidden(allApplications);
  }

  // The popup's apply-to-all button: with application-specific settings on, while all
  // applications are edited and the device has application profiles.
  bool applyToAllButtonVisible() override {
    if (!keyTable().pointAndScrollKeys) return false;
    if (!settingFlag(this->dictPreferences, kDaemonKeyProfilesEnabledForDevice)) return false;
    PageShell* pane = this->shell();
    if (!pane || !pane->aspc() || pane->aspc()->numberOfProfiles() == 0) return false;
    return this->currentConfiguredProfilePath.empty();
  }

  // Asks first; the popup stays open (modal) while the question is up.
  void applyToAllClicked() override {
    paneLog(this->className(), 3, "'Apply to all' was clicked.");
    setPopupModal(this->assignmentPopupViewController(), true);
    askForConfirmation(this->resources(), this->shell(), "APPLY_TO_ALL_PROFILES_CONFIRMATION",
                       "APPLY_TO_ALL_PROFILES_TITLE", this->lifeAnchor(),
                       [this](bool confirmed) {
                         AssignmentPopupViewControllerProtocol* popup = this->assignmentPopupViewController();
                         setPopupModal(popup, false);
                         ApplyToAllProfiles::recordAnalytics(this->editorServices().analytics, this->proxy(),
                                                             applyToAllTarget(),
                                                             currentPopupSettings(popup).value_or(plist::Dictionary{}),
                                                             confirmed);
                         if (confirmed) applyPopupSettingsToAll();
                       });
  }

  // Copies the open popup's settings into every application profile; when every profile
  // was read, the popup's badge goes and the account hears of the change.
  void applyPopupSettingsToAll() {
    AssignmentPopupViewControllerProtocol* popup = this->assignmentPopupViewController();
    const std::optional<plist::Dictionary> settings = currentPopupSettings(popup);
    if (!settings) {
      paneLog(this->className(), 0, "[%s applyPopupSettingsToAll] no assignment popup open: nothing to apply",
              this->className());
      return;
    }
    if (!ApplyToAllProfiles::copy(this->proxy(), applyToAllTarget(), *settings)) return;
    clearPopupApplyToAllBadge(popup);
    PageShell* pane = this->shell();
    if (!pane) return;
    const char* tag = this->className();
    pane->sso().settingsChanged([tag](bool success, const plist::Dictionary& reply, const std::string& error) {
      if (success) return;
      if (reply.getInteger("error_code") == 408) paneLog(tag, 3, "SSO request timed out.");
      else paneLog(tag, 3, "SSO error : %s", error.c_str());
    });
  }

 protected:
  // An application profile locked to all applications with values put aside.
  bool lockedWithPutAsideValues() const {
    if (this->currentConfiguredProfilePath.empty() ||
        !settingFlag(this->dictPreferences, kDaemonKeyPointAndScrollLockedState))
      return false;
    const plist::Dictionary* aside = this->dictPreferences.getDict(kDaemonKeyLockedSettings);
    return aside && !aside->empty();
  }
  // The two Pivex pages warn before virtual horizontal scrolling.
  bool warnsAboutVirtualHorizontalScrolling() const { return this->catalogueRow().fnLimit == std::int64_t{5}; }
  // Stores the slider's value under the key and sends the settings; the value.
  int storeSliderValue(const QSlider* slider, const char* key, QObject* sender) {
    const int value = slider ? slider->value() : 0;
    this->dictPreferences.set(key, plist::Value(value));
    this->valueChanged(sender);
    return value;
  }
  void recordWheelEvent(const char* event, std::int64_t value, const std::function<void(corv::QBAnalytics&)>& send,
                        const char* more = "") const {
    char line[160];
    std::snprintf(line, sizeof line, "%s %lld%s product 0x%x extended 0x%x", event, static_cast<long long>(value), more,
                  static_cast<unsigned>(this->modelId()), static_cast<unsigned>(this->extendedModelId()));
    WindowAnalytics::record(this->editorServices().analytics, line, send);
  }

  ApplyToAllTarget applyToAllTarget() const {
    ApplyToAllTarget target;
    target.logTag = this->className();
    target.modelId = this->modelId();
    target.unitId = this->unitId();
    target.settingsGroup = this->settingsGroupBeingConfigured;
    // The trackball logs the heading only.
    target.traceSettings = this->catalogueRow().name != "XX_6b01dCTRL";
    return target;
  }

  // The controls whose keys the page writes: they follow the lock.
  std::vector<QWidget*> lockFollowingControls() const {
    const SettingsKeyTable table = keyTable();
    const MousePageOutlets& o = this->outlets;
    std::vector<QWidget*> controls = {this->trackingSpeedOutlet, this->scrollDirectionIndexOutlet};
    const auto add = [&controls](bool written, QWidget* control) {
      if (written) controls.push_back(control);
    };
    add(table.scrollingSpeed, this->scrollingSpeedOutlet);
    add(table.smoothScrolling, this->smoothScrollingPopupOutlet);
    add(table.pivex, o.pivexIndexOutlet);
    add(table.pivexThreshold, o.pivexThresholdOutlet);
    add(table.pivexWheelMode, o.defaultWheelModeOutlet);
    add(table.virtualHorizontalScroll, o.virtualHorizontalScrollPopupButtonOutlet);
    add(table.scrollForce, o.scrollForceSliderOutlet);
    add(table.thumbwheelSensitivity, o.thumbwheelSensitivityOutlet);
    add(table.thumbWheelDirection, o.thumbWheelDirectionIndexOutlet);
    return controls;
  }

  void awakeFromNib() override {
    MousePage<Base>::awakeFromNib();
    if constexpr (kOnColvetBase)
      if (groupButtons() == GroupButtons::DefaultOnly && this->colvetButtonCluster) this->colvetButtonCluster->hide();
    const MousePageOutlets& o = this->outlets;
    if (QBUIThumbSwitch* lockSwitch = o.enableAppSpecificPointScrollSettingsButton)
      lockSwitch->setAction([this](QBUIThumbSwitch* sender) { enableAppSpecificSettingsPointScrollSettingsButtonChanged(sender); });
    const auto onPick = [this](CorvanePopupButtonView* popup, void (KeyTableMousePage::*handler)(QObject*)) {
      if (!popup) return;
      popup->setTarget(this->lifeAnchor());
      popup->setAction([this, handler](CorvanePopupButtonView* sender) { (this->*handler)(sender); });
    };
    onPick(o.thumbWheelDirectionIndexOutlet, &KeyTableMousePage::thumbwheelDirectionChanged);
    onPick(o.pivexIndexOutlet, &KeyTableMousePage::pivexChanged);
    onPick(o.defaultWheelModeOutlet, &KeyTableMousePage::defaultWheelModeChanged);
    onPick(o.virtualHorizontalScrollPopupButtonOutlet, &KeyTableMousePage::virtualHorizontalScrollChanged);
    const auto onSlide = [this](QSlider* slider, void (KeyTableMousePage::*handler)(QObject*)) {
      if (slider)
        QObject::connect(slider, &QSlider::actionTriggered, this->lifeAnchor(),
                         [this, slider, handler] { (this->*handler)(slider); }, Qt::QueuedConnection);
    };
    onSlide(o.thumbwheelSensitivityOutlet, &KeyTableMousePage::thumbwheelSensitivityChanged);
    onSlide(o.pivexThresholdOutlet, &KeyTableMousePage::pivexThresholdChanged);
    onSlide(o.scrollForceSliderOutlet, &KeyTableMousePage::scrollForceValueChanged);
    if (CorvaneRoundedButtonView* link = o.learnMoreAboutPivexButton)
      QObject::connect(link, &QAbstractButton::clicked, this->lifeAnchor(), [this] { learnMoreAboutPivexClicked(); });
  }

  void fillControls(const plist::Dictionary& received, const std::string&) override {
    const SettingsKeyTable table = keyTable();
    const MousePageOutlets& o = this->outlets;
    // An application profile received locked shows the values it put aside; the cache
    // keeps what was received.
    plist::Dictionary settings = received;
    locked_ = table.pointAndScrollKeys && !this->currentConfiguredProfilePath.empty() &&
              settingFlag(received, kDaemonKeyPointAndScrollLockedState);
    if (locked_)
      if (const plist::Dictionary* aside = received.getDict(kDaemonKeyLockedSettings))
        for (const auto& [key, value] : *aside) settings.set(key, value);
    if (table.onboarding == SettingsKeyTable::Onboarding::AsReceived)
      onboardingOpened = settingFlag(settings, kOnboardingOpened);
    const auto select = [](CorvanePopupButtonView* popup, bool first) {
      if (popup) popup->selectItemAtIndex(first ? 0 : 1);
    };
    if (table.scrollDirection) select(this->scrollDirectionIndexOutlet, !settingFlag(settings, kDaemonKeyScrollDirectionNatural));
    if (table.thumbWheelDirection)
      select(o.thumbWheelDirectionIndexOutlet, settingFlag(settings, kDaemonKeyHorizontalDirectionNatural));
    const bool deviceSwapped = settingInteger(settings, kDaemonKeySecondaryClickValue) == 4;
    setCheckbox(this->swapButtonsOutlet, deviceSwapped != (QBGestureSync2::SettingSwapLeftRightButton(this->shell()) == 1));
    if (table.pivex) select(o.pivexIndexOutlet, !settingFlag(settings, kDaemonKeyPivex));
    if (table.pivexThreshold) setSlider(o.pivexThresholdOutlet, settingInteger(settings, kDaemonKeyPivexAutoDisengageValue));
    setSlider(this->trackingSpeedOutlet, pointerSpeedInForce(settings));
    if (table.scrollingSpeed) setSlider(this->scrollingSpeedOutlet, settingInteger(settings, kDaemonKeyScrollingSpeed));
    if (table.smoothScrolling) select(this->smoothScrollingPopupOutlet, smoothScrollingIndex(settings) == 0);
    if (table.thumbwheelSensitivity)
      setSlider(o.thumbwheelSensitivityOutlet, settingInteger(settings, kDaemonKeyThumbwheelSensitivity));
    if (table.virtualHorizontalScroll)
      select(o.virtualHorizontalScrollPopupButtonOutlet, settingFlag(settings, kDaemonKeyVirtualHorizontalScroll));
    if (table.pivexWheelMode)
      select(o.defaultWheelModeOutlet, settingInteger(settings, kDaemonKeyPivexWheelMode) != kWheelModeFreeSpin);
    if (table.scrollForce) setSlider(o.scrollForceSliderOutlet, settingInteger(settings, kDaemonKeyCurrentTunableTorque));
    this->updateSwapButtonsImage();
    this->dictPreferences = received;
    // On exactly for an application profile that is not locked.
    if (QBUIThumbSwitch* lockSwitch = o.enableAppSpecificPointScrollSettingsButton)
      lockSwitch->setStateShouldAnimateStateChange(!this->currentConfiguredProfilePath.empty() && !locked_ ? 1 : 0, false);
    updatePointAndScrollUIState();
    updateDefaultWheelModeExplanation();
  }

  plist::Dictionary collectSettings(const std::string& path) override {
    const SettingsKeyTable table = keyTable();
    const MousePageOutlets& o = this->outlets;
    plist::Dictionary settings;
    const auto first = [](const CorvanePopupButtonView* popup) { return popup && popup->selectedIndex() == 0; };
    const auto value = [](const QSlider* slider) { return slider ? slider->value() : 0; };
    if (table.scrollDirection)
      settings.set(kDaemonKeyScrollDirectionNatural,
                   plist::Value(this->scrollDirectionIndexOutlet && this->scrollDirectionIndexOutlet->selectedIndex() == 1));
    if (table.thumbWheelDirection)
      settings.set(kDaemonKeyHorizontalDirectionNatural, plist::Value(first(o.thumbWheelDirectionIndexOutlet)));
    settings.set(kDaemonKeySecondaryClickValue, plist::Value(this->secondaryClickValue()));
    settings.set(kDaemonKeyTrackingSpeed, plist::Value(value(this->trackingSpeedOutlet)));
    if (table.scrollingSpeed) settings.set(kDaemonKeyScrollingSpeed, plist::Value(value(this->scrollingSpeedOutlet)));
    if (table.pivexThreshold) settings.set(kDaemonKeyPivexAutoDisengageValue, plist::Value(value(o.pivexThresholdOutlet)));
    if (table.pivex)
      settings.set(kDaemonKeyPivex, plist::Value(o.pivexIndexOutlet && o.pivexIndexOutlet->selectedIndex() > 0));
    if (table.smoothScrolling) settings.set(kDaemonKeySmoothScrolling, plist::Value(first(this->smoothScrollingPopupOutlet)));
    if (table.thumbwheelSensitivity)
      settings.set(kDaemonKeyThumbwheelSensitivity, plist::Value(value(o.thumbwheelSensitivityOutlet)));
    if (table.pivexWheelMode)
      settings.set(kDaemonKeyPivexWheelMode,
                   plist::Value(first(o.defaultWheelModeOutlet) ? kWheelModeRatchet : kWheelModeFreeSpin));
    if (table.virtualHorizontalScroll)
      settings.set(kDaemonKeyVirtualHorizontalScroll, plist::Value(first(o.virtualHorizontalScrollPopupButtonOutlet)));
    if (table.scrollForce) settings.set(kDaemonKeyCurrentTunableTorque, plist::Value(value(o.scrollForceSliderOutlet)));
    for (const char* key : table.carried)
      if (const plist::Value* kept = this->dictPreferences.get(key)) settings.set(key, *kept);
    if (table.onboarding == SettingsKeyTable::Onboarding::AlwaysOpened) settings.set(kOnboardingOpened, plist::Value(true));
    if (table.onboarding == SettingsKeyTable::Onboarding::AsReceived)
      settings.set(kOnboardingOpened, plist::Value(onboardingOpened));
    if (table.pointAndScrollKeys && !path.empty()) {
      // An application profile: locked while the switch is off; sent locked with its
      // put-aside values, its locked keys then carry the working copy's (all
      // applications') values, whatever the disabled controls show.
      const QBUIThumbSwitch* lockSwitch = o.enableAppSpecificPointScrollSettingsButton;
      const bool lockedNow = lockSwitch ? lockSwitch->state() == 0 : locked_;
      settings.set(kDaemonKeyPointAndScrollLockedState, plist::Value(lockedNow));
      const plist::Dictionary* aside = this->dictPreferences.getDict(kDaemonKeyLockedSettings);
      const bool sentLocked = lockedNow && aside && !aside->empty();
      settings.set(kDaemonKeyLockedSettings, plist::Value(sentLocked ? *aside : plist::Dictionary{}));
      if (const plist::Value* kept = this->dictPreferences.get(kDaemonKeyPointAndScrollAppSpecificPreviouslyActivated))
        settings.set(kDaemonKeyPointAndScrollAppSpecificPreviouslyActivated, *kept);
      if (sentLocked)
        for (const std::string& key : this->catalogueRow().lockedSettingsKeys) {
          const plist::Value* value = this->dictPreferences.get(key);
          if (value) settings.set(key, *value);
          else settings.remove(key);
          paneLog(this->className(), 3, "-- current all applications key: %s value: %s", key.c_str(),
                  value ? value->describe().c_str() : "(none)");
        }
    }
    return settings;
  }

 private:
  bool locked_ = false;
  ProfilePluginTasks pluginTasks_{this->editorServices().pluginTexts};
  mutable AgentPluginFiles pluginFiles_{this->agentLink()};  // the plug-ins' files, as the page's link answers
};

inline std::vector<const char*> switchKeys() {
  return {kCarriedAssignments, kDaemonKeyDPISwitchToggle, kCarriedSwitchAlternateValue, kDaemonKeyDPILastSwitchControlID,
          kDaemonKeyDPILastSwitchDirection};
}

}  // namespace prefpane::mousepages
