#pragma once
// The option editor of task 73: one key combination, captured by a capture field and
// stored 0.1 s later as the task's "modifiers" (usages 0xE0-0xE7) and "keystroke" (the
// key's usage). The field shows the stored combination, or "(Press Key Combination)".

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/Capture/CorvaneKeystrokeCaptureStaticTextFieldView.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class KeystrokeAssignmentViewController final : public QObject,
                                                public AssignmentOptionsControllerFactoryProtocol,
                                                public CorvaneKeystrokeCaptureDelegate {
 public:
  static constexpr std::int32_t kTaskId = 73;
  static constexpr int kWidth = 240;
  // The wait between a capture and its store.
  static constexpr runloop::Duration kStoreDelay = std::chrono::milliseconds(100);

  // `grabs` makes the capture field's keyboard grabs; the texts come from `resources`; the
  // store after a capture waits on `loop`; `analytics` records the assignments (none:
  // nowhere). All outlive the editor.
  KeystrokeAssignmentViewController(std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                                    KeyboardGrabMaker& grabs, const PaneResources& resources, runloop::RunLoop& loop,
                                    corv::QBAnalytics* analytics);
  ~KeystrokeAssignmentViewController() override;

  static AssignmentOptionsEditorClass editorClass();
  static std::optional<std::string> customDescriptionTextForAssignmentData(const plist::Value* data,
                                                                           const corv::ui::UIStrings& texts,
                                                                           const PaneResources& resources);

  void setDelegate(AssignmentOptionsControllerDelegate* delegate) override { delegate_ = delegate; }
  AssignmentOptionsControllerDelegate* delegate() const override { return delegate_; }
  QSize requiredOptionsViewSize() override;
  QWidget* view() override { return view_; }
  void populateContents() override;
  void unassignAction() override {}
  void deInit() override;

  void validKeyCombination(CorvaneKeystrokeCaptureStaticTextFieldView* field) override;
  void textFieldFocusChangeWithFocus(CorvaneKeystrokeCaptureStaticTextFieldView* field, bool focus) override;

  CorvaneKeystrokeCaptureStaticTextFieldView* textFieldOutlet() const { return field_; }
  QWidget* skinnedViewKeystrokeBackground() const { return background_; }

 private:
  void awakeFromNib();

  std::int32_t controlId_;
  const PaneResources& resources_;
  runloop::RunLoop& loop_;
  corv::QBAnalytics* analytics_;
  std::uint32_t productId_ = 0, unitId_ = 0, extendedModelId_ = 0;
  AssignmentOptionsControllerDelegate* delegate_ = nullptr;
  QPointer<QWidget> view_;
  QPointer<QLabel> title_;
  QPointer<QWidget> background_;
  QPointer<CorvaneKeystrokeCaptureStaticTextFieldView> field_;
  QPointer<QLabel> description_;
  runloop::SourceRef storeTimer_;
};

}  // namespace prefpane
