/*
 * Shows a short list of tasks as buttons and writes the clicked one into the page's settings. The
 * delegate, texts and options have to be set before populateAssignmentWithPosition, which builds
 * the view if needed, refills it and shows it. A click goes through chooseTask, which edits the
 * delegate's preferences in place and reports the change. A dismissal goes from the view through
 * popupDidDismiss to the page, which is asked to do the closing.
 */
#include "Mac/PreferencePane/Assignment/AssignmentPopupViewController.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Pages/PageSettingsKeys.h"
#include "Mac/PreferencePane/PaneLog.h"
#include "Mac/PreferencePane/PrefDeviceModel.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "AssignmentPopupViewController";
constexpr int kRowHeight = 32;
constexpr int kWidth = 260;
constexpr int kMargin = 12;
constexpr const char* kTaskIdProperty = "taskId";
constexpr const char* kBottomTextName = "bottomText";
}  // namespace

AssignmentPopupViewController::AssignmentPopupViewController(std::string nibName,
                                                             std::shared_ptr<PrefDeviceModel> model,
                                                             std::int32_t controlId, bool forceListOpen,
                                                             TaskIdMappings taskIdMappings)
    : AssignmentPopupViewController(std::move(nibName), std::move(model), agentvalues::controlKey(controlId),
                                    forceListOpen, std::move(taskIdMappings)) {
  // Set after the delegated constructor, which leaves the id at 0. A control made by name keeps
  // that 0, so its key is what identifies it.
  controlId_ = controlId;
}

AssignmentPopupViewController::AssignmentPopupViewController(std::string nibName,
                                                             std::shared_ptr<PrefDeviceModel> model,
                                                             std::string controlName, bool forceListOpen,
                                                             TaskIdMappings taskIdMappings)
    : nibName_(std::move(nibName)),
      model_(std::move(model)),
      controlId_(0),
      controlKey_(std::move(controlName)),
      forceListOpen_(forceListOpen),
      mappings_(std::move(taskIdMappings)) {}

AssignmentPopupViewController::~AssignmentPopupViewController() = default;

AssignmentPopupViewControllerClass AssignmentPopupViewController::popupClass() {
  return [](const std::string& nib, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId, bool forceListOpen,
            const TaskIdMappings& mappings) -> std::unique_ptr<AssignmentPopupViewControllerProtocol> {
    return std::make_unique<AssignmentPopupViewController>(nib, std::move(model), controlId, forceListOpen, mappings);
  };
}

// Built on first use and without a parent, so it belongs to the superview it is added to. view_ is
// a QPointer: once that superview deletes the view it reads null, and the next call builds a fresh
// one.
CorvaneRectangularPopupView* AssignmentPopupViewController::view() {
  if (view_) return view_;
  view_ = new CorvaneRectangularPopupView;
  view_->setObjectName(QString::fromStdString(nibName_));
  view_->setDelegate(this);
  new QVBoxLayout(view_);
  view_->layout()->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  fillList();
  return view_;
}

// Follows the settings from the control entries to this control's key to its current assignment.
// Without a delegate there are no settings to read, hence no task.
std::optional<std::int64_t> AssignmentPopupViewController::currentTask() const {
  if (!delegate_) return std::nullopt;
  const plist::Dictionary* controls = agentvalues::dict(&delegate_->preferences(), kDaemonKeyControlIDPreferences);
  return agentvalues::integer(agentvalues::dict(controls, controlKey_), kDaemonKeyCurrentAssignment);
}

std::vector<std::int64_t> AssignmentPopupViewController::listedTasks() const {
  std::vector<std::int64_t> tasks;
  if (onlyShowCurrentTask_) {
    // With no current task the list stays empty; it does not fall back to the offered tasks.
    if (const auto current = currentTask()) tasks.push_back(*current);
    return tasks;
  }
  // A name the mappings have no id for is left out, so the list can be shorter than kOfferedTasks.
  for (const char* name : kOfferedTasks)
    if (const auto task = mappings_.taskIdForName(name)) tasks.push_back(*task);
  return tasks;
}

void AssignmentPopupViewController::fillList() {
  // Deleted at once, not later, so that taskButtons finds just the new buttons. The layout is not
  // a widget and survives, ready for addWidget below.
  for (QWidget* old : view_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete old;
  for (const std::int64_t task : listedTasks()) {
    const std::string name = mappings_.nameForTaskId(task).value_or(agentvalues::controlKey(task));
    const auto text = localized_.find(name);
    auto* button = new QPushButton(QString::fromStdString(text != localized_.end() ? text->second : name), view_);
    button->setObjectName(QString::fromStdString(name));
    button->setProperty(kTaskIdProperty, QVariant::fromValue<qlonglong>(task));
    QObject::connect(button, &QPushButton::clicked, this, [this, task] { chooseTask(task); });
    view_->layout()->addWidget(button);
  }
  if (!bottomText_.empty()) {
    auto* bottom = new QLabel(QString::fromStdString(bottomText_), view_);
    bottom->setObjectName(kBottomTextName);
    bottom->setWordWrap(true);
    view_->layout()->addWidget(bottom);
  }
  view_->resize(preferredViewSize());
}

std::vector<QPushButton*> AssignmentPopupViewController::taskButtons() const {
  std::vector<QPushButton*> buttons;
  if (view_)
    for (QPushButton* b : view_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) buttons.push_back(b);
  return buttons;
}

QSize AssignmentPopupViewController::preferredViewSize() const {
  // The bottom text counts as one more row: three tasks with a text give 2 * 12 + 32 * 4 = 152 in
  // height, without it 120.
  const int rows = static_cast<int>(listedTasks().size()) + (bottomText_.empty() ? 0 : 1);
  return {kWidth, 2 * kMargin + kRowHeight * rows};
}

void AssignmentPopupViewController::populateAssignmentWithPosition(QPoint origin) {
  CorvaneRectangularPopupView* popup = view();
  // view() fills the list only when it creates the view, so a reopened popup needs this to pick up
  // the task, texts and options set since.
  fillList();
  popup->setGeometry(QRect(origin, preferredViewSize()));
  popup->setRoundedPopupViewAllowDismissing(1);
  PageFades::setOpacity(popup, 1.0);
  popup->show();
  popup->raise();
}

void AssignmentPopupViewController::chooseTask(std::int64_t taskId) {
  if (!delegate_) return;
  paneLog(kTag, 3, "-- task %lld chosen for control %s", static_cast<long long>(taskId), controlKey_.c_str());
  // Told before the settings are touched, so the page can still read the old assignment.
  delegate_->settingsWillChangeForControlIdAndTaskId(controlId_, taskId);
  plist::Dictionary& settings = delegate_->preferences();
  // The control's entry is made where it is missing or not a dictionary.
  plist::Value& controls = settings[kDaemonKeyControlIDPreferences];
  if (!controls.isDict()) controls = plist::Dictionary();
  plist::Value& entry = (*controls.asDict())[controlKey_];
  if (!entry.isDict()) entry = plist::Dictionary();
  entry.asDict()->set(kDaemonKeyCurrentAssignment, plist::Value(taskId));
  delegate_->settingsUpdated();
}

void AssignmentPopupViewController::popupDidDismiss(CorvaneRectangularPopupView* popup) {
  if (delegate_) delegate_->requestPopupClose(popup->reasonForDismissing());
}

// Cuts the links back to this object but does not delete the view, which its superview owns. With
// the view's delegate gone a dismissal no longer reaches popupDidDismiss, and the disconnected
// buttons no longer call chooseTask.
void AssignmentPopupViewController::deInit() {
  if (!view_) return;
  view_->setDelegate(nullptr);
  view_->removeMonitors();
  for (QPushButton* b : taskButtons()) QObject::disconnect(b, nullptr, this, nullptr);
}

}  // namespace prefpane
