/*
 * Builds the greeting, a fixed signed-in line and a button that closes the sheet; the greeting
 * stays unset until setGreeting fills it.
 */
#include "Mac/PreferencePane/Account/QBSSOSuccessViewController.h"

#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

void QBSSOSuccessViewController::loadView(QWidget* view, QVBoxLayout* layout) {
  fnameTxtOutlet_ = new CorvaneTextFieldView(view);
  fnameTxtOutlet_->setObjectName("fnameTxtOutlet");
  layout->addWidget(fnameTxtOutlet_);
  auto* signedIn = new CorvaneTextFieldView(view);
  signedIn->setStringValue(localized("SSO_SIGNED_IN"));
  layout->addWidget(signedIn);
  closeButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  closeButton_->setObjectName("closeButton");
  closeButton_->setTitle(localized("OK"));
  QObject::connect(closeButton_, &QAbstractButton::clicked, view, [this] { close(); });
  layout->addWidget(closeButton_, 0, Qt::AlignRight);
}

// The accessor goes through view() before it reads the line, as the text is held by the widget and
// not by a member.
void QBSSOSuccessViewController::setGreeting(const QString& text) { fnameTxtOutlet()->setStringValue(text); }

void QBSSOSuccessViewController::viewDidAppear() {
  if (fnameTxtOutlet_ && fnameTxtOutlet_->focusPolicy() != Qt::NoFocus) fnameTxtOutlet_->setFocus();
}

}  // namespace prefpane
