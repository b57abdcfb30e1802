#pragma once
// The page of the keyboard whose application profiles take tasks from application
// plug-ins: the family's hotspot page with its own first-showing tour rules (the agent's
// record that the tour ran, a tour on screen or waiting), the tour started again on the
// application search with the profiles the user adds, the plug-ins' extra tasks offered
// for a key, and applying a key's assignment to every profile. Main thread.

#include <map>
#include <optional>
#include <string>

#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"

namespace prefpane::keyboardpages {

class PluginProfileKeyboardPage final : public HotspotKeyboardPage {
 public:
  static constexpr const char* kOnBoardingHasRunKey = "onBoardingHasRun";
  static constexpr const char* kProfilesEnabledKey = "profilesEnabled";
  // Tasks that move within a document (StandardHome, StandardEnd, StandardPageUp,
  // StandardPageDown): an assignment of one of them is not applied to all profiles.
  static constexpr std::int64_t kNotAppliedToAllTasks[] = {237, 238, 239, 240};

  using HotspotKeyboardPage::HotspotKeyboardPage;

  void viewDidSlideOnScreen() override;
  void restoreDefaultSettings() override;
  const char* pluginRestoreConfirmationKey() const override { return "RESTORE_PROFILE_DEFAULT_SETTINGS"; }
  void showOnboardingClicked();
  void installProfiles(const plist::Array& profiles) override;

  // The profile edited: for an application with a plug-in, the plug-in's tasks by id.
  void userSelectedAllAplicationsOrSpecificProfile(bool allApplications) override;
  const std::optional<std::map<std::int64_t, std::string>>& profileTaskIdMappings() const {
    return profileTaskIdMappings_;
  }
  // For an application profile, the device type's names overlaid by the plug-in's tasks and
  // the plug-in's texts of them; for all applications the names alone and no texts.
  TaskIdMappings taskIdMappings() const override;
  std::map<std::string, std::string> localizedEntries() override;
  // A key's text: for an application profile with a plug-in task, the plug-in's text.
  std::string getControlIDAssignment(std::int32_t controlId) const override;
  plist::Array additionalAssignmentsForControlID(std::int32_t controlId) override;
  bool applyToAllButtonVisible() override;
  // The popup's apply-to-all command: confirmed, the open popup's control goes to every profile.
  void applyToAllClicked() override;
  // The settings of the open popup's control, as applying to all profiles takes them.
  plist::Dictionary currentPopupSettings() const;
  void applyPopupSettingsToAll();

 private:
  void recordApplyToAll(bool confirmed);
  bool editsApplicationProfile() const { return !currentConfiguredProfilePath.empty(); }

  std::string currentProfile_;
  std::optional<std::map<std::int64_t, std::string>> profileTaskIdMappings_;
};

}  // namespace prefpane::keyboardpages
