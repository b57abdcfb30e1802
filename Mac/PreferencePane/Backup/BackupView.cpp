#include "Mac/PreferencePane/Backup/BackupView.h"

#include <QGridLayout>
#include <QPushButton>

namespace prefpane {

BackupView::BackupView(QWidget* parent) : ColorView(parent) {
  setObjectName(kIdentifier);
  setFixedHeight(56);
  auto* layout = new QGridLayout(this);
  name_ = new CorvaneRadioboxView(this);
  name_->setObjectName("name");
  name_->setMinimumWidth(260);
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
