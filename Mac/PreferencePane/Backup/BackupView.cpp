#include "Mac/PreferencePane/Backup/BackupView.h"

#include <QGridLayout>
#include <QPushButton>

namespace prefpane {

BackupView::BackupView(QWidget* parent) : ColorView(parent) {
  setObjectName(kIdentifier);
  setFixedHeight(64);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(10, 6, 10, 6);
  layout->setVerticalSpacing(2);
  name_ = new CorvaneRadioboxView(this);
  name_->setObjectName("name");
  name_->setMinimumWidth(260);
  name_->setFixedHeight(24);  // the radio box has no size of its own
  layout->addWidget(name_, 0, 0);
  iron_ = new CorvaneTextFieldView(this);
  iron_->setObjectName("iron");
  layout->addWidget(iron_, 1, 0);
  when_ = new CorvaneTextFieldView(this);
  when_->setObjectName("when");
  layout->addWidget(when_, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
  // Over the labels, under the radio button: a click anywhere else on the row.
  auto* button = new QPushButton(this);
  button->setObjectName("button");
  button->setFlat(true);
  button->setStyleSheet("background: transparent; border: none;");
  button_ = button;
  button_->lower();
}

void BackupView::resizeEvent(QResizeEvent* event) {
  ColorView::resizeEvent(event);
  if (button_) button_->setGeometry(rect());
}

}  // namespace prefpane
