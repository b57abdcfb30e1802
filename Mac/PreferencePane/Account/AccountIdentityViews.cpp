/*
 * Builds the opening views of the account pages. Each function makes its views as children of
 * `view`, appends them to `layout` from top to bottom and returns pointers to them. The page owns
 * the views, so the pointers hold only as long as the page keeps them.
 */
#include "Mac/PreferencePane/Account/AccountIdentityViews.h"

#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
CorvaneTextFieldView* addTextField(QWidget* view, QVBoxLayout* layout, const char* name) {
  auto* field = new CorvaneTextFieldView(view);
  field->setObjectName(name);
  layout->addWidget(field);
  return field;
}
}  // namespace

AccountIdentityViews addAccountIdentityViews(QWidget* view, QVBoxLayout* layout) {
  AccountIdentityViews views;
  views.avatar = new QLabel(view);
  views.avatar->setObjectName("avatarOutlet");
  layout->addWidget(views.avatar, 0, Qt::AlignHCenter);
  // The order of these calls is the order on the page: picture, name, address.
  views.userName = addTextField(view, layout, "userNameOutlet");
  views.userEmail = addTextField(view, layout, "userEmailOutlet");
  return views;
}

VerificationViews addVerificationViews(const PaneResources& resources, QWidget* view, QVBoxLayout* layout) {
  VerificationViews views;
  // Unlike the other views, the instructions get no object name; callers reach them through the
  // returned struct.
  views.instructions = new CorvaneTextFieldView(view);
  views.instructions->setStringValue(paneLocalizedString(resources, "SSO_VERIFY_INSTRUCTIONS"));
  layout->addWidget(views.instructions);
  views.subscription = new CorvaneCheckboxView(view);
  views.subscription->setObjectName("subscriptionOutlet");
  views.subscription->setTitle(paneLocalizedString(resources, "SSO_EMAIL_SUBSCRIPTION"));
  layout->addWidget(views.subscription);
  return views;
}

}  // namespace prefpane
