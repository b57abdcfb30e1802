/*
 * Builds the notice's sheet in one pass: the body through a virtual hook, then a centred row of
 * buttons whose clicks close or cancel the sheet. Texts and titles are read while the sheet is
 * built, so they have to be set before that.
 */
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {

CorvaneRoundedButtonView* button(QWidget* sheet, const char* name, const QString& title) {
  auto* b = new CorvaneRoundedButtonView("mainButtonStyleSheet", sheet);
  b->setObjectName(name);
  b->setTitle(title);
  b->setFixedSize(144, 36);
  return b;
}

}  // namespace

GenericModalNotificationViewController::UntitledButtons GenericModalNotificationViewController::UntitledButtons::in(
    const PaneResources& resources) {
  return {paneLocalizedString(resources, "OK"), paneLocalizedString(resources, "Cancel")};
}

QWidget* GenericModalNotificationViewController::loadSheet() {
  QVBoxLayout* layout = nullptr;
  // nibName is static, so this passes the plain notice's name even for a derived notice.
  QWidget* sheet = newSheetWindow(nibName(), 460, &layout);
  layout->setSpacing(20);
  addBody(sheet, layout);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const QString okTitle = okButtonTitle_.isEmpty() ? untitled_.ok : okButtonTitle_;
  const QString cancelTitle = cancelButtonTitle_.isEmpty() ? untitled_.cancel : cancelButtonTitle_;
  // A notice whose two buttons would say the same offers one action: one button says it.
  if (hasCancelButton_ && cancelTitle != okTitle) {
    cancelButton_ = button(sheet, "cancelButtonOutlet", cancelTitle);
    // The sheet is the connection's context, so the connection ends when the sheet is destroyed.
    QObject::connect(cancelButton_, &QAbstractButton::clicked, sheet, [this] { cancelSheet(); });
    buttons->addWidget(cancelButton_);
  }
  okButton_ = button(sheet, "OkButtonOutlet", okTitle);
  QObject::connect(okButton_, &QAbstractButton::clicked, sheet, [this] { closeSheet(); });
  buttons->addWidget(okButton_);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // The size is fitted last, once the body and the buttons are in the layout.
  sheet->adjustSize();
  return sheet;
}

// A derived notice can put widgets above the text by adding them before it calls this.
void GenericModalNotificationViewController::addBody(QWidget* sheet, QVBoxLayout* layout) {
  addNotificationText(sheet, layout);
}

void GenericModalNotificationViewController::addNotificationText(QWidget* sheet, QVBoxLayout* layout) {
  auto* text = new CorvaneTextFieldView(sheet);
  text->setObjectName("notificationTextOutlet");
  text->setStringValue(notificationText_);
  text->setTextFieldTextColor(CorvaneAdditions::ostrelWhite());
  text->setAlignment(Qt::AlignCenter);
  text->setMinimumHeight(60);
  layout->addWidget(text);
}

}  // namespace prefpane
