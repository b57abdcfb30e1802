#pragma once
// The popup of the Fn gesture (Fn held on the linked keyboard while the mouse moves),
// opened from a mouse page's highest hotspots in place of the assignment popup. It lists
// no tasks: it shows the gesture button editor at once, in its Fn form, for the virtual
// gesture button 215 ("0xd7") whatever control the page passes, 978 x 455 points below the
// requested point and 11 points inside the page's right edge.

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupDelegate.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindowHandle.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupView.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"

namespace prefpane {

struct PrefDeviceModel;

class FnGesturePopupViewController final : public QObject, public AssignmentOptionsControllerDelegate {
 public:
  static constexpr std::int32_t kVirtualGestureButton = 215;
  static constexpr std::int32_t kGestureButtonTask = 156;
  static constexpr int kWidth = 978;
  static constexpr int kHeight = 455;
  static constexpr int kRightMargin = 11;
  static constexpr int kSmallScrollerWidth = 11;

  // The gesture button editor it shows is made with `services`, the window's.
  FnGesturePopupViewController(std::string nibName, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                               bool forceListOpen, const TaskIdMappings& taskIdMappings,
                               const EditorServices& services);
  ~FnGesturePopupViewController() override;

  void setDelegate(AssignmentPopupDelegate* delegate) { delegate_ = delegate; }
  // The window that shows the opening page, handed on to the gesture button editor.
  void setWindow(AssignmentWindow* window) { window_ = AssignmentWindowHandle(window); }
  void setApplyToAllButtonVisible(bool visible);
  void setApplyToAllAction(std::function<void()> action) { applyToAll_ = std::move(action); }
  assignment::AssignmentPopupView* view();
  void populateAssignmentWithPosition(QPoint topLeftInPage);
  QSize preferredViewSize() const { return required_; }
  void repositionFrame();
  void removeOptionsControllerAdjustMatrix(bool unassign, bool adjust);
  void deInit();
  plist::Dictionary currentPopupSettings() const;
  void clearApplyToAllBadge() { badge_ = false; }
  bool applyToAllBadge() const { return badge_; }
  AssignmentOptionsControllerFactoryProtocol* currentOptionsController() const { return editor_.get(); }

  plist::Dictionary& preferences() override;
  std::optional<plist::Value> readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(
      std::int32_t taskId, const std::string& key, bool& settingsUpdated) override;
  void setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(std::int32_t taskId, const std::string& key,
                                                                  plist::Value value) override;
  void settingsUpdated() override;
  void setModal(bool modal) override;
  AssignmentWindow* window() const override { return window_.get(); }

 private:
  void addOptionsController(bool animated);
  QRect targetFrame(int width) const;
  plist::Dictionary* controlEntry();

  std::shared_ptr<PrefDeviceModel> model_;
  const EditorServices services_;
  AssignmentPopupDelegate* delegate_ = nullptr;
  AssignmentWindowHandle window_;
  bool applyToAllVisible_ = false;
  bool badge_ = false;
  std::function<void()> applyToAll_;
  QPointer<assignment::AssignmentPopupView> view_;
  QPointer<QLabel> title_;
  QPointer<QWidget> contents_;
  QPointer<QPushButton> applyToAllButton_;
  std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> editor_;
  QPoint requested_;
  QSize required_;
  bool expanded_ = false;
};

}  // namespace prefpane
