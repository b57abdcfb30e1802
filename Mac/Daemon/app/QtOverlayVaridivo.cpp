/*
 * Keeps one record of path, tool, option and value for a plug-in and session, and paints the
 * record a request names into a single window with three labels. Requests create a missing record
 * through stateOf, so an update may arrive before the registration. A touch, a tap that finds an
 * option and a value update bring the window up, while a tool change repaints it only if it is
 * already visible. Records can change before init has made the window; show then does nothing.
 */
#include "Mac/Daemon/app/QtOverlayVaridivo.h"

#include <QVBoxLayout>
#include <algorithm>

namespace agent {

namespace {

std::string keyOf(const std::string& plugin, const std::string& session) { return plugin + " " + session; }

}  // namespace

void QtOverlayVaridivo::init() {
  window_ = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                                                   Qt::WindowDoesNotAcceptFocus);
  window_->setAttribute(Qt::WA_ShowWithoutActivating);
  window_->setFocusPolicy(Qt::NoFocus);
  window_->setObjectName("DialOverlay");
  auto* layout = new QVBoxLayout(window_.get());
  // The window is the labels' parent and deletes them, so these plain pointers live as long as
  // window_ does.
  tool_ = new QLabel(window_.get());
  option_ = new QLabel(window_.get());
  value_ = new QLabel(window_.get());
  for (QLabel* label : {tool_, option_, value_}) {
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
}

QtOverlayVaridivo::Shown& QtOverlayVaridivo::stateOf(const std::string& plugin, const std::string& session) {
  // Inserts an empty record when the key is new, so the result is never null. Adding other keys to
  // the map leaves the reference valid; erasing this key ends it.
  return plugins_[keyOf(plugin, session)];
}

void QtOverlayVaridivo::registerPlugin(std::string plugin, const std::string& applicationPath, std::string session,
                                       const std::string&, bool) {
  stateOf(plugin, session).applicationPath = applicationPath;
}

void QtOverlayVaridivo::unregisterPlugin(std::string plugin, std::string session, const void*) {
  plugins_.erase(keyOf(plugin, session));
}

void QtOverlayVaridivo::show(const Shown& shown) {
  if (!window_) return;
  tool_->setText(QString::fromStdString(shown.tool));
  option_->setText(QString::fromStdString(shown.option));
  value_->setText(QString::fromStdString(shown.value));
  // Fits the window to the new texts first, since a longer value would otherwise be shown in the
  // old size.
  window_->adjustSize();
  window_->show();
}

std::string QtOverlayVaridivo::nextOption(const Shown& shown) {
  std::vector<std::string> offered;
  for (const auto& [name, enabled] : callback_.ToolOptionsEnabledArray("", shown.applicationPath, shown.tool))
    if (enabled) offered.push_back(name);
  if (offered.empty()) return {};
  // With a, b and c enabled, b gives c, c wraps round to a, and an option that is no longer
  // enabled gives a as well.
  const auto current = std::find(offered.begin(), offered.end(), shown.option);
  if (current == offered.end() || current + 1 == offered.end()) return offered.front();
  return *(current + 1);
}

VaridivoAnswer QtOverlayVaridivo::dispatchToOverlayForPlugin(const std::string& plugin, std::string session,
                                                             const VaridivoRequest& request) {
  Shown& shown = stateOf(plugin, session);
  VaridivoAnswer answer;
  switch (static_cast<VaridivoRequest::Type>(request.type)) {
    case VaridivoRequest::WheelTouch:
      show(shown);
      break;
    case VaridivoRequest::WheelTap:
      answer.text = nextOption(shown);
      if (!answer.text.empty()) {
        shown.option = answer.text;
        // The old value belonged to the option just left; the label stays blank until an
        // UpdateOptionValue brings a new one.
        shown.value.clear();
        show(shown);
      }
      break;
    case VaridivoRequest::UpdateOptionValue:
      shown.option = request.option;
      shown.value = request.value;
      answer.text = request.option;
      show(shown);
      break;
    case VaridivoRequest::WheelRelease:
    case VaridivoRequest::Timeout:
      if (window_) window_->hide();
      break;
    case VaridivoRequest::TurnStart:
    case VaridivoRequest::TurnStep:
    case VaridivoRequest::TurnEnd:
    case VaridivoRequest::PressDown:
    case VaridivoRequest::PressUp:
    case VaridivoRequest::ChangeTool:
      break;
  }
  return answer;
}

VaridivoAnswer QtOverlayVaridivo::changeToolOptionForPlugin(const std::string& plugin, std::string session,
                                                            const VaridivoRequest& request) {
  Shown& shown = stateOf(plugin, session);
  shown.tool = request.tool.empty() ? request.taskName : request.tool;
  shown.option = request.option;
  shown.value.clear();
  // While the window is hidden the change is just recorded, and the next touch shows it.
  if (window_ && window_->isVisible()) show(shown);
  return {};
}

// Before init the labels are null and the three texts read as empty.
std::string QtOverlayVaridivo::shownTool() const { return tool_ ? tool_->text().toStdString() : std::string(); }
std::string QtOverlayVaridivo::shownOption() const { return option_ ? option_->text().toStdString() : std::string(); }
std::string QtOverlayVaridivo::shownValue() const { return value_ ? value_->text().toStdString() : std::string(); }

}  // namespace agent
