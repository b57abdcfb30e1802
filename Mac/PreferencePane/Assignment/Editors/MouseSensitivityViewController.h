#pragma once
// The option editor of task 601: a control switches the pointer speed between the
// device's master speed ("trackingSpeed") and the assignment's custom speed ("custom").
// Two sliders, each with an icon that picks that preset; the icons are disabled while the
// device runs at the custom speed of another control or gesture direction. The agent's
// pointer-speed switches (notices of type 6) for the edited profile keep the editor in
// step; speed changes are reported with the device's converted speeds. The profile edited and
// the page told of a new master speed are, unless set, those of the page shown by the window
// its host has.

#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterfaceDelegate.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class AssignmentPage;

class MouseSensitivityViewController final : public QObject,
                                             public AssignmentOptionsControllerFactoryProtocol,
                                             public QBUIDaemonInterfaceDelegate {
 public:
  static constexpr std::int32_t kTaskId = 601;
  static constexpr runloop::Duration kCustomSpeedDelay = std::chrono::milliseconds(50);
  static constexpr std::int64_t kPointerSpeedSwitchNotice = 6;
  // The profile path and settings group the current page edits.
  using ProfileContext = std::function<std::pair<std::string, std::string>()>;

  // The editor hears the agent's speed switches through `link` and asks it the device's
  // units; its texts come from `resources`; a custom speed dragged is set after a wait on
  // `loop`; it records the speeds set with `analytics` (none: nowhere). All outlive the
  // editor.
  MouseSensitivityViewController(std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                                 QBUIDaemonInterface& link, const PaneResources& resources, runloop::RunLoop& loop,
                                 corv::QBAnalytics* analytics);
  ~MouseSensitivityViewController() override;
  static AssignmentOptionsEditorClass editorClass();
  // Ends a removed assignment's custom speed when it was the one the device runs at.
  static bool unassignActionWithAssignmentData(const plist::Value* data, std::int32_t controlId,
                                               plist::Dictionary& preferences);

  // Once it has its host, the editor asks the window for the host's notice.
  void setDelegate(AssignmentOptionsControllerDelegate* delegate) override;
  AssignmentOptionsControllerDelegate* delegate() const override { return delegate_; }
  QSize requiredOptionsViewSize() override { return view_->size(); }
  QWidget* view() override { return view_; }
  void populateContents() override;
  void unassignAction() override;
  void deInit() override;
  std::optional<plist::Dictionary> additionalAssignmentSettings() override;
  void dataFromDaemon(const plist::Dictionary& userInfo) override;

  void masterSliderChanged();
  void customSliderChanged();
  void setModal(bool modal);
  void setProfileContext(ProfileContext context) { profileContext_ = std::move(context); }

  QSlider* masterSliderOutlet() const { return master_; }
  QSlider* customSliderOutlet() const { return custom_; }
  QPushButton* masterIconOutlet() const { return masterIcon_; }
  QPushButton* customIconOutlet() const { return customIcon_; }
  QLabel* bottomTextOutlet() const { return bottom_; }
  std::int32_t toggleState() const { return toggleState_; }

 private:
  void updateToggleState(bool enabled);
  void sliderChangedAction(int value);
  void tellDelegate();
  // The page the host's window shows, or null.
  AssignmentPage* shownPage() const;
  void report(int changedMode);

  std::int32_t controlId_;
  std::uint32_t devicePid_ = 0, extendedId_ = 0, unitId_ = 0;
  std::int32_t toggleState_ = 0;
  std::string assignmentDirection_ = "none";
  QBUIDaemonInterface& link_;
  runloop::RunLoop& loop_;
  corv::QBAnalytics* analytics_;
  AssignmentOptionsControllerDelegate* delegate_ = nullptr;
  ProfileContext profileContext_;
  QPointer<QWidget> view_;
  QPointer<QSlider> master_, custom_;
  QPointer<QPushButton> masterIcon_, customIcon_;
  QPointer<QLabel> caption_, bottom_;
  std::vector<runloop::SourceRef> pending_;
  bool registered_ = false;
  bool noticeAsked_ = false;
};

}  // namespace prefpane
