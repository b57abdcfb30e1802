#pragma once
// The dial tab's controller: a picture of the dial with three hover zones, one per action
// (turn, press, press and turn), an overlay of the action shown while its zone is hovered,
// and under the picture the task each action has, plug-in tasks named by their plug-in's
// texts. Clicking a zone opens the assignment popup for that action over the hosting
// page's settings ("0x4600" -> "events"), which the page then writes whole.
//
// Settings read: "0x4600" -> "taskMappings" (task id written "0x..." -> plug-in task name;
// keys shorter than three characters or without hexadecimal digits after the prefix are
// skipped) and "events" (action name -> {"currentAssignment": task id}). Main thread.

#include <QLabel>
#include <QObject>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/AppKitAdditions/ImageViewHover.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupDelegate.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"

namespace prefpane {

class CTView;
class PaneResources;
class SlidingTabBaseViewController;

class CTViewController final : public QObject, public corv::ImageViewHoverDelegate, public AssignmentPopupDelegate {
 public:
  static constexpr const char* kNibName = "XX_CTView";
  static constexpr const char* kDialSettingsKey = "0x4600";
  static constexpr const char* kTaskMappingsKey = "taskMappings";
  static constexpr const char* kEventsKey = "events";
  static constexpr const char* kAssignmentPopupNibName = "AssignmentPopupView";
  static constexpr const char* kChangeInAllApplicationsKey = "CHANGE_IN_ALL_APPLICATIONS";
  static constexpr double kPopupX = 343.0;
  static constexpr double kPopupTopInset = 16.0;
  static constexpr double kPopupCloseSeconds = 0.25;
  static constexpr int kWidth = 620;
  static constexpr int kHeight = 440;

  // The dial's actions: the zone's tag and the action's name in the settings.
  struct Action {
    int tag;
    const char* name;
  };
  static constexpr std::array<Action, 3> kActions{{{1, "rotate"}, {2, "press"}, {3, "pressandrotate"}}};
  // The string table's keys of the actions' labels, in the order of kActions.
  static constexpr std::array<const char*, 3> kActionLabelKeys{
      {"DialRotateLabel", "DialPressLabel", "DialPressAndRotateLabel"}};

  // The window's texts name the actions and the tasks.
  CTViewController(std::string nibName, const PaneResources& resources);
  ~CTViewController() override;

  QWidget* view() const { return view_; }
  const std::string& nibName() const { return nibName_; }
  corv::ImageViewHover* hoverZone(int tag) const;
  QLabel* overlay(int tag) const;
  CorvaneTextFieldView* taskTextField(int tag) const;
  // The action's name left of its task's text.
  CorvaneTextFieldView* actionLabel(int tag) const;
  assignment::AssignmentPopupViewController* assignmentPopupViewController() const { return popup_.get(); }
  const TaskIdMappings& dictTaskIdMappings() const { return dictTaskIdMappings_; }
  plist::Dictionary dictAssignmentPreferences;

  // The task id of a "taskMappings" key, when it is one.
  static std::optional<std::int32_t> taskIdFromMappingKey(const std::string& key);

  // Fills the three texts from the hosting page's settings (the arguments are not read).
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path);
  void addMappingFromTaskIdToTaskName(std::int32_t taskId, const std::string& name);
  void setBackgroundUIElementsEnabled(bool enabled);
  void currentTabViewDidFadeOutGoingToIndex(std::int64_t) {}

  void imageViewWasHoveredForTag(int tag) override;
  void imageViewWasLeftForTag(int tag) override;
  void imageViewHoverClicked(corv::ImageViewHover* zone) override;

  plist::Dictionary& preferences() override { return dictAssignmentPreferences; }
  void settingsUpdated() override;
  void settingsUpdatedWithContext(std::int32_t) override { settingsUpdated(); }
  void requestPopupClose(std::int32_t reason) override;
  bool shouldForceAssignmentsListOpen() const { return false; }
  const std::optional<plist::Dictionary>& notificationSettings() const override { return notificationSettings_; }
  void setNotificationSettings(std::optional<plist::Dictionary> s) override { notificationSettings_ = std::move(s); }

 private:
  CTView* hostView() const;
  SlidingTabBaseViewController* host() const;
  // The plug-in tasks of the host's dial settings taken into the mappings; their texts.
  std::map<std::string, std::string> takePluginMappings();
  void buildView();

  std::string nibName_;
  const PaneResources& resources_;
  QPointer<QWidget> view_;
  std::array<QPointer<corv::ImageViewHover>, 3> hoverZones_;
  std::array<QPointer<QLabel>, 3> overlays_;
  std::array<QPointer<CorvaneTextFieldView>, 3> taskTextFields_;
  std::array<QPointer<CorvaneTextFieldView>, 3> actionLabels_;
  TaskIdMappings dictTaskIdMappings_;
  std::unique_ptr<assignment::AssignmentPopupViewController> popup_;
  std::optional<plist::Dictionary> notificationSettings_;
};

}  // namespace prefpane
