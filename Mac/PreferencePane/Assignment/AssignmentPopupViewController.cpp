#include "Mac/PreferencePane/Assignment/AssignmentPopupViewController.h"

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
}  // namespace

AssignmentPopupViewController::AssignmentPopupViewController(std::string nibName,
                                                             std::shared_ptr<PrefDeviceModel> model,
                                                             std::int32_t controlId, bool forceListOpen,
                                                             TaskIdMappings taskIdMappings)
    : nibName_(std::move(nibName)),
      model_(std::move(model)),
      controlId_(controlId),
      forceListOpen_(forceListOpen),
      mappings_(std::move(taskIdMappings)) {}

AssignmentPopupViewController::~AssignmentPopupViewController() = default;

AssignmentPopupViewControllerClass AssignmentPopupViewController::popupClass() {
  return [](const std::string& nib, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId, bool forceListOpen,
            const TaskIdMappings& mappings) -> std::unique_ptr<AssignmentPopupViewControllerProtocol> {
    return std::make_unique<AssignmentPopupViewController>(nib, std::move(model), controlId, forceListOpen, mappings);
  };
}

CorvaneRectangularPopupView* AssignmentPopupViewController::view() {
  if (view_) return view_;
  view_ = new CorvaneRectangularPopupView;
  view_->setObjectName(QString::fromStdString(nibName_));
  view_->setDelegate(this);
  auto* layout = new QVBoxLayout(view_);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  for (const char* name : kOfferedTasks) {
    const auto task = mappings_.taskIdForName(name);
    if (!task) continue;
    const auto text = localized_.find(name);
    auto* button = new QPushButton(QString::fromStdString(text != localized_.end() ? text->second : name), view_);
    button->setObjectName(name);
    button->setProperty(kTaskIdProperty, QVariant::fromValue<qlonglong>(*task));
    QObject::connect(button, &QPushButton::clicked, this, [this, id = *task] { chooseTask(id); });
    layout->addWidget(button);
  }
  view_->resize(preferredViewSize());
  return view_;
}

std::vector<QPushButton*> AssignmentPopupViewController::taskButtons() const {
  std::vector<QPushButton*> buttons;
  if (view_)
    for (QPushButton* b : view_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) buttons.push_back(b);
  return buttons;
}

QSize AssignmentPopupViewController::preferredViewSize() const {
  return {kWidth, 2 * kMargin + kRowHeight * static_cast<int>(std::size(kOfferedTasks))};
}

void AssignmentPopupViewController::populateAssignmentWithPosition(QPoint origin) {
  CorvaneRectangularPopupView* popup = view();
  popup->setGeometry(QRect(origin, preferredViewSize()));
  popup->setRoundedPopupViewAllowDismissing(1);
  PageFades::setOpacity(popup, 1.0);
  popup->show();
  popup->raise();
}

void AssignmentPopupViewController::chooseTask(std::int64_t taskId) {
  if (!delegate_) return;
  paneLog(kTag, 3, "-- task %lld chosen for control 0x%02x", static_cast<long long>(taskId), controlId_);
  delegate_->settingsWillChangeForControlIdAndTaskId(controlId_, taskId);
  plist::Dictionary& settings = delegate_->preferences();
  // The control's entry is made where it is missing or not a dictionary.
  plist::Value& controls = settings[kDaemonKeyControlIDPreferences];
  if (!controls.isDict()) controls = plist::Dictionary();
  plist::Value& entry = (*controls.asDict())[agentvalues::controlKey(controlId_)];
  if (!entry.isDict()) entry = plist::Dictionary();
  entry.asDict()->set(kDaemonKeyCurrentAssignment, plist::Value(taskId));
  delegate_->settingsUpdated();
}

void AssignmentPopupViewController::popupDidDismiss(CorvaneRectangularPopupView* popup) {
  if (delegate_) delegate_->requestPopupClose(popup->reasonForDismissing());
}

void AssignmentPopupViewController::deInit() {
  if (!view_) return;
  view_->setDelegate(nullptr);
  view_->removeMonitors();
  for (QPushButton* b : taskButtons()) QObject::disconnect(b, nullptr, this, nullptr);
}

}  // namespace prefpane
