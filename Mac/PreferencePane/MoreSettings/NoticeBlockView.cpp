/*
 * Adds a one-pixel separator and a localized title to a page's layout, then shows or hides the two
 * together. Both widgets are children of the page widget passed in, so Qt deletes them with it.
 */
#include "Mac/PreferencePane/MoreSettings/NoticeBlockView.h"

#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane::moresettings {

void NoticeBlockView::build(const PaneResources& resources, QWidget* parent, QVBoxLayout* layout) {
  notificationsHorizontalLineOutlet = new CorvaneHorizontalLineView(parent);
  notificationsHorizontalLineOutlet->setObjectName("notificationsHorizontalLineOutlet");
  notificationsHorizontalLineOutlet->setFixedHeight(1);
  layout->addWidget(notificationsHorizontalLineOutlet);
  notificationTitleTextFieldOutlet = new CorvaneTextFieldView(parent);
  notificationTitleTextFieldOutlet->setObjectName("notificationTitleTextFieldOutlet");
  notificationTitleTextFieldOutlet->setStringValue(paneLocalizedString(resources, "Notifications"));
  layout->addWidget(notificationTitleTextFieldOutlet);
}

// Call build first, since both pointers are used without a null check.
void NoticeBlockView::setHidden(bool hidden) {
  notificationsHorizontalLineOutlet->setHidden(hidden);
  notificationTitleTextFieldOutlet->setHidden(hidden);
}

}  // namespace prefpane::moresettings
