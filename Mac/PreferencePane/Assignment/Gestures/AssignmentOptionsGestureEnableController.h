#pragma once
// The option editor of the gesture button (task 156): the gesture sets a control offers,
// as radios in their "order", and what each direction (up, down, left, right, button)
// does in the selected set. The custom set (500) shows its directions' own tasks and a
// customize button that slides the custom gesture editor over this editor's place.
// Leaving the custom set lets each direction's editor class undo what its task set up.

#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <map>
#include <memory>

#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Gestures/CustomGestureViewController.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"

namespace prefpane {


class AssignmentOptionsGestureEnableController final : public QObject,
                                                       public AssignmentOptionsControllerFactoryProtocol,
                                                       public CustomGestureViewControllerDelegate {
 public:
  static constexpr std::int32_t kTaskId = 156;
  static constexpr int kWidth = 754;
  static constexpr int kHeight = 437;
  static constexpr int kSlideMilliseconds = 300;

  // The custom gesture editor it opens is made with `services`, the window's.
  AssignmentOptionsGestureEnableController(std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                                           const EditorServices& services);
  ~AssignmentOptionsGestureEnableController() override;
  static AssignmentOptionsEditorClass editorClass();

  void setDelegate(AssignmentOptionsControllerDelegate* delegate) override;
  AssignmentOptionsControllerDelegate* delegate() const override { return delegate_; }
  QSize requiredOptionsViewSize() override { return QSize(kWidth, kHeight); }
  QWidget* view() override { return view_; }
  void populateContents() override;
  void unassignAction() override { unassignCustomGestureIfNeeded(); }
  void deInit() override;
  std::optional<plist::Dictionary> additionalAssignmentSettings() override;

  // CustomGestureViewControllerDelegate.
  void settingsUpdated() override;
  void requestClose() override;
  void setModal(bool modal) override;
  plist::Dictionary& preferences() override;
  // The window of the editor's host, handed on to the custom gesture editor.
  AssignmentWindow* window() const override { return delegate_ ? delegate_->window() : nullptr; }

  void radioAction();
  void customizeButtonClicked();
  // The device's learn-more link: a web page (the maker's Japanese domain in the region
  // "JP"), or a page of the window's resources in the resources' language.
  void learnMoreAboutGesturesClicked();
  void setLocale(corv::Locale locale) { locale_ = std::move(locale); }
  void updateDirectionLabels();
  void unassignCustomGestureIfNeeded();

  std::int32_t settingsControlid() const { return settingsControlId_; }
  // The radios in list order (their tags are the sets' task ids).
  std::vector<QRadioButton*> radios() const;
  std::optional<std::int64_t> selectedSet() const;
  QPushButton* customizeButtonOutlet() const { return customize_; }
  QLabel* directionLabel(const std::string& direction) const;
  // The picture a direction shows now (its "_Selected" form when it has an action).
  std::string directionImage(const std::string& direction) const;
  std::string buttonIndicatorImage() const { return indicatorImage_; }
  CustomGestureViewController* customGestureViewController() const { return custom_.get(); }
  // The layout handles a hosting popup turns the editor into its Fn form with: the two
  // groups of hint texts, the room left of the direction labels and the set list's width.
  QWidget* gestureButtonControlsOutlet() const { return holdButton_; }
  // The device picture and the marker over the control on it.
  QLabel* mouseDiagramImageOutlet() const { return diagram_; }
  QLabel* buttonIndicatorImageOutlet() const { return indicatorView_; }
  QPushButton* learnMoreButtonOutlet() const { return learnMore_; }
  QWidget* fnGestureControlsOutlet() const { return holdFn_; }
  int leadSpacingToVerticalLine() const { return leadSpacing_; }
  void setLeadSpacingToVerticalLine(int spacing);
  int radioMatrixWidth() const { return radioWidth_; }
  void setRadioMatrixWidth(int width);
  // The analytics name of each picked set that has one, in the order picked.
  const std::vector<std::string>& gestureEvents() const { return gestureEvents_; }

 private:
  std::string localizedTaskName(std::int64_t taskId) const;
  void slide(QWidget* widget, QPoint from, QPoint to, std::function<void()> done = {});
  void showDevicePicture();
  const plist::Dictionary* uiProperties() const;

  std::shared_ptr<PrefDeviceModel> model_;
  std::int32_t originalControlId_;
  const EditorServices services_;
  std::int32_t settingsControlId_ = 0;
  TaskIdMappings mappings_;
  std::map<std::int64_t, std::map<std::string, std::string>> dictTaskIdToLocalizedTaskNames_;
  std::map<std::int64_t, std::string> gestureNames_;
  AssignmentOptionsControllerDelegate* delegate_ = nullptr;
  QPointer<QWidget> view_;
  QPointer<QWidget> content_;
  QPointer<QButtonGroup> group_;
  QPointer<QPushButton> customize_;
  std::map<std::string, QPointer<QLabel>> labels_;
  std::map<std::string, QPointer<QLabel>> imageViews_;
  QPointer<QLabel> indicatorView_;
  QPointer<QLabel> diagram_;
  QPointer<QPushButton> learnMore_;
  bool viewSetUp_ = false;
  corv::Locale locale_ = corv::Locale::current();
  void showImages();
  std::map<std::string, std::string> images_;
  std::string indicatorImage_;
  std::unique_ptr<CustomGestureViewController> custom_;
  QPointer<QLabel> holdButton_, holdFn_;
  int leadSpacing_ = 420;
  int radioWidth_ = 200;
  void layOutLabels();
  std::vector<std::string> gestureEvents_;
};

}  // namespace prefpane
