#pragma once
// The option editors of a keystroke per turning direction: task 504 (turn up stored under
// "right", turn down under "left"; stored 0.1 s after a capture; on the thumb wheel each
// capture is counted for analytics) and task 502 (turn right and turn left, stored at once,
// with a name for the custom function stored 0.5 s after the last change of its field).
// A capture changes a deep copy of its direction's dictionary and stores it back whole;
// a direction without a dictionary gets nothing.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Capture/CorvaneKeystrokeCaptureStaticTextFieldView.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class KeystrokeDirectionsAssignmentViewController : public QObject,
                                                    public AssignmentOptionsControllerFactoryProtocol,
                                                    public CorvaneKeystrokeCaptureDelegate {
 public:
  static constexpr int kWidth = 240;
  static constexpr runloop::Duration kNameDelay = std::chrono::milliseconds(500);
  static constexpr runloop::Duration kUpDownStoreDelay = std::chrono::milliseconds(100);
  static constexpr std::uint32_t kThumbWheelControl = 0xFF01;

  struct Kind {
    std::int32_t taskId;
    const char* className;
    const char* viewName;
    const char* firstTitle;   // the field stored under "right"
    const char* secondTitle;  // the field stored under "left"
    const char* firstLog;
    const char* secondLog;
    bool hasName;
    bool delayedStore;
  };
  static const Kind kUpDown;
  static const Kind kLeftRight;

  // `grabs` makes the capture fields' keyboard grabs; the texts come from `resources`; the
  // stores after a capture or a typed name wait on `loop`; `analytics` records the thumb
  // wheel's assignments (none: nowhere). All outlive the editor.
  KeystrokeDirectionsAssignmentViewController(const Kind& kind, std::shared_ptr<PrefDeviceModel> model,
                                              std::int32_t controlId, KeyboardGrabMaker& grabs,
                                              const PaneResources& resources, runloop::RunLoop& loop,
                                              corv::QBAnalytics* analytics);
  ~KeystrokeDirectionsAssignmentViewController() override;

  void setDelegate(AssignmentOptionsControllerDelegate* delegate) override { delegate_ = delegate; }
  AssignmentOptionsControllerDelegate* delegate() const override { return delegate_; }
  QSize requiredOptionsViewSize() override { return view_->size(); }
  QWidget* view() override { return view_; }
  void populateContents() override;
  void unassignAction() override {}
  void deInit() override;

  void validKeyCombination(CorvaneKeystrokeCaptureStaticTextFieldView* field) override;
  void textFieldFocusChangeWithFocus(CorvaneKeystrokeCaptureStaticTextFieldView* field, bool focus) override;

  // The name field's text changed: the save waits 0.5 s for the next change.
  void controlTextDidChange();
  void killTextChangerTimer();
  void updateSettings();

  CorvaneKeystrokeCaptureStaticTextFieldView* firstField() const { return first_; }
  CorvaneKeystrokeCaptureStaticTextFieldView* secondField() const { return second_; }
  QLineEdit* textFieldCustomFunctionName() const { return name_; }
  // The analytics counts of captures on the thumb wheel: (up flag) per capture.
  const std::vector<bool>& thumbwheelCaptures() const { return thumbwheelCaptures_; }

 private:
  void populateKeystrokeEntryFieldForDirection(CorvaneKeystrokeCaptureStaticTextFieldView* field,
                                               const char* direction);
  void store(const char* direction, std::vector<std::int32_t> modifiers, std::uint32_t key, bool up);
  QWidget* backgroundOf(CorvaneKeystrokeCaptureStaticTextFieldView* field) const;

  const Kind& kind_;
  std::int32_t controlId_;
  const PaneResources& resources_;
  runloop::RunLoop& loop_;
  corv::QBAnalytics* analytics_;
  std::uint32_t productId_ = 0, unitId_ = 0, extendedModelId_ = 0;
  AssignmentOptionsControllerDelegate* delegate_ = nullptr;
  QPointer<QWidget> view_;
  QPointer<QLineEdit> name_;
  QPointer<QWidget> firstBackground_, secondBackground_;
  QPointer<CorvaneKeystrokeCaptureStaticTextFieldView> first_, second_;
  runloop::SourceRef textChangeTimer_;
  runloop::SourceRef storeTimer_;
  std::vector<bool> thumbwheelCaptures_;
};

AssignmentOptionsEditorClass keystrokeUpDownEditorClass();
AssignmentOptionsEditorClass keystrokeLeftRightEditorClass();

}  // namespace prefpane

namespace prefpane {

class KeystrokeUpDownAssignmentViewController final : public KeystrokeDirectionsAssignmentViewController {
 public:
  KeystrokeUpDownAssignmentViewController(std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                                          KeyboardGrabMaker& grabs, const PaneResources& resources,
                                          runloop::RunLoop& loop, corv::QBAnalytics* analytics)
      : KeystrokeDirectionsAssignmentViewController(kUpDown, std::move(model), controlId, grabs, resources, loop,
                                                    analytics) {}
};

class KeystrokeLeftRightAssignmentViewController final : public KeystrokeDirectionsAssignmentViewController {
 public:
  KeystrokeLeftRightAssignmentViewController(std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                                             KeyboardGrabMaker& grabs, const PaneResources& resources,
                                             runloop::RunLoop& loop, corv::QBAnalytics* analytics)
      : KeystrokeDirectionsAssignmentViewController(kLeftRight, std::move(model), controlId, grabs, resources, loop,
                                                    analytics) {}
};

}  // namespace prefpane
