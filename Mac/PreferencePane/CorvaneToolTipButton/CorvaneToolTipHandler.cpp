#include "Mac/PreferencePane/CorvaneToolTipButton/CorvaneToolTipHandler.h"

#include <QVBoxLayout>
#include <chrono>

#include "Mac/Common/AppKitAdditions/NSFont+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"
#include "Mac/PreferencePane/CorvaneToolTipButton/CorvaneToolTipViewController.h"

namespace {
constexpr double kToolTipFontPoints = 10;
}

std::shared_ptr<CorvaneToolTipHandler> CorvaneToolTipHandler::corvaneToolTipHandlerWithText(const QString& text,
                                                                                            runloop::RunLoop& loop) {
  return std::make_shared<CorvaneToolTipHandler>(text, loop);
}

CorvaneToolTipHandler::CorvaneToolTipHandler(QString text, runloop::RunLoop& loop)
    : toolTipText_(std::move(text)), loop_(loop) {}

CorvaneToolTipHandler::~CorvaneToolTipHandler() { delete panel_.data(); }

void CorvaneToolTipHandler::mouseEntered(QWidget* view) {
  mouseStillInside_ = true;
  std::weak_ptr<CorvaneToolTipHandler> weak = weak_from_this();
  QPointer<QWidget> target = view;
  auto delay = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(kShowDelaySeconds));
  loop_.addTimer(delay, [weak, target] {
    if (auto self = weak.lock()) self->showToolTipIfMouseStillInside(target);
  });
}

void CorvaneToolTipHandler::mouseExited() {
  mouseStillInside_ = false;
  delete panel_.data();
  panel_ = nullptr;
}

void CorvaneToolTipHandler::showToolTipIfMouseStillInside(QWidget* view) {
  if (mouseStillInside_ && !panel_) panel_ = showToolTipWithText(view, toolTipText_);
}

QString CorvaneToolTipHandler::attributedToolTip(const QString& text) {
  QFont font = CorvaneFonts::brownProRegular(kToolTipFontPoints);
  return QStringLiteral("<span style=\"color:%1; font-family:'%2'; font-size:%3pt;\">%4</span>")
      .arg(EmojiPickerAdditions::unicodeEmojiToolTipTextColor().name(), font.family())
      .arg(kToolTipFontPoints)
      .arg(text.toHtmlEscaped());
}

QPoint CorvaneToolTipHandler::anchorPoint(QWidget* view) {
  if (!view || !view->window()) return {0, 0};
  return view->mapToGlobal(QPoint(0, -kGapAboveView));
}

QWidget* CorvaneToolTipHandler::showToolTipWithText(QWidget* view, const QString& text) {
  auto* panel = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                         Qt::WindowDoesNotAcceptFocus);
  panel->setObjectName("CorvaneToolTipPanel");
  panel->setAttribute(Qt::WA_TranslucentBackground);
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  // The panel keeps the controller's view; the controller itself is not needed afterwards.
  auto controller = CorvaneToolTipViewController::corvaneToolTipViewControllerWithAttributedToolTip(
      attributedToolTip(text));
  layout->addWidget(controller->view(panel));
  panel->adjustSize();
  QPoint lowerLeft = anchorPoint(view);
  panel->move(lowerLeft.x(), lowerLeft.y() - panel->height());
  panel->show();
  return panel;
}
