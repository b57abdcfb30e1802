/*
 * Shows the Fn gesture editor in a popup and stands between that editor and the page that opened
 * it. populateAssignmentWithPosition() builds the view once, then creates the editor, sizes the
 * popup around it and shows it. The editor gets this object as its delegate, so its reads and
 * writes of settings pass through here into the page delegate's preferences, under one fixed
 * control key. Without a page delegate, reads find nothing and writes have no effect on the page.
 * removeOptionsControllerAdjustMatrix() ends the editor but leaves the view, so that a later
 * populate can fill it again.
 */
#include "Mac/PreferencePane/Assignment/Gestures/FnGesturePopupViewController.h"

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"
#include "Mac/PreferencePane/Assignment/Gestures/AssignmentOptionsGestureEnableController.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "FnGesturePopupViewController";
constexpr int kLeadSpacingGrowth = 224;
constexpr int kRadioWidthGrowth = 200;
// The settings key of kVirtualGestureButton in hexadecimal: 13 * 16 + 7 = 215. The two have to
// change together, or the editor would work on one control while the settings are read from
// another.
constexpr const char* kControlKey = "0xd7";
}  // namespace

FnGesturePopupViewController::FnGesturePopupViewController(std::string, std::shared_ptr<PrefDeviceModel> model,
                                                           std::int32_t, bool, const TaskIdMappings&,
                                                           const EditorServices& services)
    : model_(std::move(model)), services_(services) {}

// Covers an editor that is still open. removeOptionsControllerAdjustMatrix() resets the pointer
// after its own deInit(), so an editor it closed is not shut down a second time here.
FnGesturePopupViewController::~FnGesturePopupViewController() {
  if (editor_) editor_->deInit();
}

assignment::AssignmentPopupView* FnGesturePopupViewController::view() {
  // A QPointer turns null when Qt destroys the widget, so this test also makes a later call build
  // a new view in place of a destroyed one.
  if (view_) return view_;
  view_ = new assignment::AssignmentPopupView;
  view_->setObjectName("FnGesturePopupView");
  view_->setRoundedPopupViewBackgroundColor(CorvaneAdditions::ostrelBlack());
  view_->setAction([this](assignment::AssignmentPopupView* v) {
    // Clearing the action destroys this closure: nothing of it is read after.
    FnGesturePopupViewController* self = this;
    // With no delegate the action stays installed, so a later dismissal can still be reported once
    // a delegate is set. Otherwise it is cleared before the request, which keeps one view from
    // asking for its closing twice.
    if (!self->delegate_) return;
    v->setAction({});
    self->delegate_->requestPopupClose(v->reasonForDismissing());
  });
  title_ = new QLabel(QString::fromStdString(services_.resources.XlocalizedStringForKey("FN + Gesture")), view_);
  title_->setObjectName("currentAssignmentTextOutlet");
  title_->setGeometry(16, 12, 400, 20);
  contents_ = new QWidget(view_);
  contents_->setObjectName("contentsViewOutlet");
  applyToAllButton_ = new QPushButton(QString::fromStdString(services_.resources.XlocalizedStringForKey("Apply to all")), view_);
  // Applies a visibility that was set before the button existed; setApplyToAllButtonVisible()
  // merely stores it in that case.
  applyToAllButton_->setVisible(applyToAllVisible_);
  QObject::connect(applyToAllButton_, &QPushButton::clicked, this, [this] {
    if (applyToAll_) applyToAll_();
  });
  return view_;
}

void FnGesturePopupViewController::setApplyToAllButtonVisible(bool visible) {
  applyToAllVisible_ = visible;
  if (applyToAllButton_) applyToAllButton_->setVisible(visible);
}

void FnGesturePopupViewController::populateAssignmentWithPosition(QPoint topLeftInPage) {
  view();
  requested_ = topLeftInPage;
  // When no editor is registered for the gesture task, the view exists and the point is stored,
  // but nothing is laid out or shown.
  if (!services_.optionEditors.findClassFromTid(kGestureButtonTask)) return;
  expanded_ = true;
  addOptionsController(false);
  view_->setRoundedPopupViewAllowDismissing(1);
  view_->show();
  view_->raise();
}

QRect FnGesturePopupViewController::targetFrame(int width) const {
  // The page's coordinates are top-left: the popup's top edge at the requested point.
  int x = requested_.x();
  const int superWidth = view_ && view_->parentWidget() ? view_->parentWidget()->width() : 1 << 20;
  if (x > superWidth - kRightMargin - width) x = superWidth - kRightMargin - width;
  return QRect(x, requested_.y(), width, kHeight);
}

void FnGesturePopupViewController::addOptionsController(bool) {
  auto& registry = services_.optionEditors;
  // Populating again while an editor is open keeps that editor and the present frame, even though
  // requested_ has changed by then.
  if (editor_) {
    paneLog(kTag, 3, "-- controller is already open. Ignoring.");
    return;
  }
  editor_ =
      registry.createControllerFromTidDeviceModelControlID(kGestureButtonTask, model_, kVirtualGestureButton, services_);
  if (!editor_) return;
  editor_->setDelegate(this);
  const AssignmentOptionsEditorClass* editorClass = registry.findClassFromTid(kGestureButtonTask);
  QWidget* editorView = editor_->view();
  const QSize size = editor_->requiredOptionsViewSize();
  // The growth is added to the editor's current values, so it must run once per editor; the check
  // for an open editor above ensures that. An editor of another class keeps its own layout.
  if (auto* gesture = dynamic_cast<AssignmentOptionsGestureEnableController*>(editor_.get())) {
    gesture->setLeadSpacingToVerticalLine(gesture->leadSpacingToVerticalLine() + kLeadSpacingGrowth);
    gesture->setRadioMatrixWidth(gesture->radioMatrixWidth() + kRadioWidthGrowth);
    gesture->gestureButtonControlsOutlet()->hide();
    gesture->fnGestureControlsOutlet()->show();
  }
  int width = kWidth;
  // Leaves room for a scroller on the right: 978 + 11 + 16 = 1005. The editor view itself keeps
  // kWidth, so the additional 27 points lie to its right.
  if (editorClass && !editorClass->assignmentScrollBarOnLeft) width += kSmallScrollerWidth + 16;
  required_ = QSize(width, kHeight);
  view_->setGeometry(targetFrame(width));
  contents_->setGeometry(0, 40, width, kHeight - 40);
  editorView->setParent(contents_);
  // Centres the editor vertically below the 40-point title strip. The contents are 455 - 40 = 415
  // high, so an editor 315 high starts at y = 50.
  editorView->setGeometry(0, (contents_->height() - size.height()) / 2, kWidth, size.height());
  editorView->show();
  editor_->populateContents();
}

// Moves the popup only while it sits at the parent's origin; a popup placed elsewhere stays where
// it is. view() must have run before this call.
void FnGesturePopupViewController::repositionFrame() {
  const QRect target = targetFrame(view_->width());
  if (target == view_->geometry()) {
    paneLog(kTag, 3, "--- frame already repositioned. No changes in coordinates / size.");
    return;
  }
  if (view_->pos() == QPoint(0, 0)) view_->setGeometry(target);
}

void FnGesturePopupViewController::removeOptionsControllerAdjustMatrix(bool unassign, bool) {
  if (!editor_) return;
  // Unassigning needs a live editor, so it comes before deInit() and the reset. The reset is what
  // lets addOptionsController() create an editor again.
  if (unassign) editor_->unassignAction();
  editor_->deInit();
  editor_.reset();
}

void FnGesturePopupViewController::deInit() {}

// Gives a pointer into the delegate's own preferences, so changes made through it land there. It
// is null without a delegate or when a level of the path is missing.
plist::Dictionary* FnGesturePopupViewController::controlEntry() {
  plist::Value* controls = delegate_ ? delegate_->preferences().get(kAssignmentKeyControlIDPreferences) : nullptr;
  plist::Value* entry = controls && controls->isDict() ? controls->get(kControlKey) : nullptr;
  return entry ? entry->asDict() : nullptr;
}

plist::Dictionary& FnGesturePopupViewController::preferences() {
  // One dictionary shared by all calls made without a delegate. It is emptied each time, so
  // anything written to it is gone at the next such call.
  static plist::Dictionary none;
  if (!delegate_) return none = plist::Dictionary();
  return delegate_->preferences();
}

std::optional<plist::Value> FnGesturePopupViewController::readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(
    std::int32_t taskId, const std::string& key, bool& settingsUpdated) {
  settingsUpdated = false;
  const plist::Dictionary* entry = controlEntry();
  const plist::Dictionary* data = entry ? entry->getDict(kAssignmentKeyAssignmentData) : nullptr;
  const plist::Dictionary* task = data ? data->getDict(taskKeyOfTaskId(taskId)) : nullptr;
  const plist::Value* value = task ? task->get(key) : nullptr;
  return value ? std::optional<plist::Value>(*value) : std::nullopt;
}

void FnGesturePopupViewController::setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(std::int32_t taskId,
                                                                                              const std::string& key,
                                                                                              plist::Value value) {
  plist::Dictionary* entry = controlEntry();
  plist::Value* data = entry ? entry->get(kAssignmentKeyAssignmentData) : nullptr;
  plist::Value* task = data && data->isDict() ? data->get(taskKeyOfTaskId(taskId)) : nullptr;
  // Writes into an existing task dictionary and creates no missing level, so a value for a task
  // without stored data is dropped.
  if (task && task->isDict()) task->set(key, std::move(value));
}

void FnGesturePopupViewController::settingsUpdated() {
  // The badge is raised only while the apply-to-all button is meant to be visible, and stays until
  // clearApplyToAllBadge().
  if (applyToAllVisible_) badge_ = true;
  if (delegate_) delegate_->settingsUpdated();
}

void FnGesturePopupViewController::setModal(bool modal) {
  if (view_) view_->setModalMode(modal);
}

// Builds a fresh settings tree for the gesture task on the virtual control, without touching the
// stored preferences. Data stored for the control's other tasks are left out.
plist::Dictionary FnGesturePopupViewController::currentPopupSettings() const {
  plist::Dictionary control{{kAssignmentKeyCurrentAssignment, kGestureButtonTask}};
  const plist::Dictionary* controls = delegate_ ? delegate_->preferences().getDict(kAssignmentKeyControlIDPreferences) : nullptr;
  const plist::Dictionary* entry = controls ? controls->getDict(kControlKey) : nullptr;
  const plist::Dictionary* data = entry ? entry->getDict(kAssignmentKeyAssignmentData) : nullptr;
  if (const plist::Value* gesture = data ? data->get(taskKeyOfTaskId(kGestureButtonTask)) : nullptr)
    control.set(kAssignmentKeyAssignmentData, plist::Dictionary{{taskKeyOfTaskId(kGestureButtonTask), *gesture}});
  plist::Dictionary settings{{kAssignmentKeyControlIDPreferences, plist::Dictionary{{kControlKey, control}}}};
  if (editor_)
    if (std::optional<plist::Dictionary> more = editor_->additionalAssignmentSettings())
      for (const auto& [key, value] : *more) {
        plist::Value* mine = settings.get(key);
        // Merges one level deep. If the editor also supplies control preferences, its controls are
        // added beside this one, but an entry under the same control key replaces this one whole.
        // Other top-level keys are taken over as they are.
        if (mine && mine->isDict() && value.isDict())
          for (const auto& [k, v] : *value.asDict()) mine->set(k, v);
        else
          settings.set(key, value);
      }
  return settings;
}

}  // namespace prefpane
