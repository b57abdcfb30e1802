#include "Mac/PreferencePane/MoreSettings/MoreSettingsTextPage.h"

#include <QVBoxLayout>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

MoreSettingsTextPage::~MoreSettingsTextPage() { delete view_.data(); }

std::string MoreSettingsTextPage::settingsItemName() const {
  return paneLocalizedString(resources_, nameKey_).toStdString();
}

QWidget* MoreSettingsTextPage::view() {
  if (view_) return view_;
  view_ = new QWidget;
  view_->setObjectName(QString::fromUtf8(nameKey_));
  auto* layout = new QVBoxLayout(view_);
  auto* title = new CorvaneTextFieldView(view_);
  title->setObjectName("titleField");
  title->setTextFieldTextColor(CorvaneAdditions::ostrelCiano());
  title->setStringValue(QString::fromStdString(settingsItemName()));
  title->setMinimumHeight(28);
  layout->addWidget(title);
  textField_ = new CorvaneTextFieldView(view_);
  textField_->setObjectName("textField");
  textField_->setTextFieldTextColor(CorvaneAdditions::ostrelWhite());
  textField_->setMinimumHeight(60);
  textField_->setStringValue(paneLocalizedString(resources_, textKey_.c_str()));
  layout->addWidget(textField_);
  layout->addStretch(1);
  return view_;
}

void MoreSettingsTextPage::setText(const QString& text) {
  MoreSettingsTextPage::view();
  textField_->setStringValue(text);
}

}  // namespace prefpane
