#pragma once
// The option editor of task 615, the dial's rotation in a plug-in's profile: the options of
// the plug-in's configurable tool ("tools.json") as check boxes with their pictures; the
// chosen ones are stored under "rotate" -> "assignmentData" -> "0x267" -> the tool ->
// "toolOptions", and the agent reloads the plug-in. The last option left on cannot be
// switched off. Texts come from the plug-in's language file, pictures from its "Gallery".
// The profile, the notifications and the page reported on are, unless set, those of the
// window its host has (the page that window shows).

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Platform/ipc/NotificationCenter.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Editors/OptionEditorBase.h"

namespace prefpane {

class AssignmentPage;
class PluginFiles;
class PluginLocalizedStringReader;

class CustomizableTaskListAssignmentViewController final : public OptionEditorBase {
 public:
  static constexpr std::int32_t kTaskId = 615;
  static constexpr std::uint32_t kDialKeyboard = 0x6B350;
  static constexpr const char* kLightroomPlugin = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";
  static constexpr double kOptionRowHeight = 44;
  static constexpr double kFooterRowHeight = 100;
  // Posted to the user's distributed notifications at every change made for a profile,
  // with the profile's path under "path".
  static constexpr const char* kToolOptionsChangedNotification = "com.corvane.manager.daemon.tool.options.changed";
  // The application profile the current page edits (empty: all applications).
  using ProfilePath = std::function<std::string()>;
  // Where the change is posted (the window's distributed notifications; null: nowhere).
  using Notifications = std::function<ipc::NotificationCenter*()>;

  // The plug-in's manifests and translations are found in `files` (never null), in the
  // language of the window's plug-in texts; the choices made are recorded with `analytics`
  // (none: nowhere), which outlives the editor.
  CustomizableTaskListAssignmentViewController(std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                                               std::shared_ptr<PluginFiles> files,
                                               const PluginLocalizedStringReader& texts,
                                               corv::QBAnalytics* analytics);
  ~CustomizableTaskListAssignmentViewController() override;
  static AssignmentOptionsEditorClass editorClass();

  void populateContents() override;
  bool respondsToPopupIsClosing() const override { return true; }
  void popupIsClosing() override;

  void setProfilePath(ProfilePath path) { profilePath_ = std::move(path); }
  void setNotifications(Notifications notifications) { notifications_ = std::move(notifications); }
  void setRetina(bool retina) { retina_ = retina; }
  void checked(QCheckBox* box);
  void updateSettings();
  std::string translateStringForPlugin(const std::string& text, const std::string& guid) const;

  int numberOfRows() const { return static_cast<int>(options_.size()) + 1; }
  // The check box of each option, in order (null for an option without a name).
  const std::vector<QPointer<QCheckBox>>& checkboxes() const { return boxes_; }
  std::optional<std::size_t> solo() const { return solo_; }
  // The picture file found for an option.
  std::optional<std::string> pictureFile(const std::string& option) const;
  // The last closing report: (name, enabled) of each option.
  const std::vector<std::pair<std::string, bool>>& closingReport() const { return report_; }
  static void clearTranslations();

 private:
  void determineSoloCheckbox();
  void reloadTable();
  plist::Dictionary* storedChoice();
  std::optional<std::string> pluginGUID() const;
  // The page the host's window shows, or null.
  AssignmentPage* shownPage() const;

  std::int32_t controlId_;
  std::shared_ptr<PluginFiles> files_;
  const PluginLocalizedStringReader& texts_;
  corv::QBAnalytics* analytics_;
  ProfilePath profilePath_;
  Notifications notifications_;
  bool retina_;
  plist::Array options_;
  std::string toolName_;
  std::map<std::string, std::string> pictures_;
  std::optional<std::size_t> solo_;
  QPointer<QLabel> footer_;
  std::vector<QPointer<QCheckBox>> boxes_;
  std::vector<std::pair<std::string, bool>> report_;
};

}  // namespace prefpane
