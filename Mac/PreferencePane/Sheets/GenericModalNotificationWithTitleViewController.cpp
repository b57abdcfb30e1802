/*
 * Puts the title label into the layout first and then lets the plain notice add its text below.
 */
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"

#include <QVBoxLayout>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace prefpane {

void GenericModalNotificationWithTitleViewController::addBody(QWidget* sheet, QVBoxLayout* layout) {
  // loadSheet uses the base class's static nibName, so the titled notice's own name is set here.
  sheet->setObjectName(nibName());
  titleTextOutlet_ = new CorvaneTextFieldView(sheet);
  titleTextOutlet_->setObjectName("titleTextOutlet");
  titleTextOutlet_->setStringValue(titleText_);
  titleTextOutlet_->setTextFieldTextColor(CorvaneAdditions::ostrelCiano());
  titleTextOutlet_->setAlignment(Qt::AlignCenter);
  titleTextOutlet_->setMinimumHeight(30);
  layout->addWidget(titleTextOutlet_);
  GenericModalNotificationViewController::addBody(sheet, layout);
}

}  // namespace prefpane
