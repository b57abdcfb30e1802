/*
 * Builds the text line and the two buttons shown after a failed sign-in, and passes a new attempt
 * on to the controller. The line starts with the general failure text, and setNotKept switches it
 * between that and the not-kept text. The cancel button only closes the sheet, while login opens
 * the browser first.
 */
#include "Mac/PreferencePane/Account/QBSSOFailureViewController.h"

#include <QHBoxLayout>

#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

void QBSSOFailureViewController::loadView(QWidget* view, QVBoxLayout* layout) {
  fnameTxtOutlet_ = new CorvaneTextFieldView(view);
  fnameTxtOutlet_->setObjectName("fnameTxtOutlet");
  fnameTxtOutlet_->setStringValue(localized("SSO_SIGN_IN_FAILED"));
  layout->addWidget(fnameTxtOutlet_);
  auto* row = new QHBoxLayout;
  auto* closeButton = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", view);
  closeButton->setObjectName("closeButton");
  closeButton->setTitle(localized("CANCEL"));
  QObject::connect(closeButton, &QAbstractButton::clicked, view, [this] { close(); });
  loginButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  loginButton_->setObjectName("loginButton");
  loginButton_->setTitle(localized("LOG_IN"));
  QObject::connect(loginButton_, &QAbstractButton::clicked, view, [this] { login(); });
  row->addStretch(1);
  row->addWidget(closeButton);
  row->addWidget(loginButton_);
  layout->addLayout(row);
}

void QBSSOFailureViewController::login() {
  paneLog("QBSSO", 3, "Open login browser web sso");
  if (!parent_) return;
  parent_->openWebSSOBrowser();
  parent_->close();
}

void QBSSOFailureViewController::setNotKept(bool notKept) {
  // loadView does not look at this flag, so the text has to be set here as well; the accessor goes
  // through view() before it reads the line.
  notKept_ = notKept;
  if (CorvaneTextFieldView* line = fnameTxtOutlet())
    line->setStringValue(localized(notKept ? "SSO_SIGN_IN_NOT_KEPT" : "SSO_SIGN_IN_FAILED"));
}

void QBSSOFailureViewController::viewDidAppear() {
  // Focus moves only when the line is still there and its policy accepts focus.
  if (fnameTxtOutlet_ && fnameTxtOutlet_->focusPolicy() != Qt::NoFocus) fnameTxtOutlet_->setFocus();
}

}  // namespace prefpane
