#include "Mac/PreferencePane/Pages/Hopline/HoplineRow.h"

#include <cmath>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace prefpane {

namespace {

// The shown name's colour: current host, other host, row disabled.
struct NameColours {
  QColor currentHost;
  QColor otherHost;
};
const NameColours& nameColours() {
  static const NameColours colours{QColor(255, 255, 255), QColor(153, 153, 153)};
  return colours;
}

constexpr int kCapsuleWidth = 66;
constexpr int kCapsuleHeight = 36;
constexpr int kNameX = 80;
constexpr int kNameWidth = 300;
constexpr int kNameHeight = 20;
constexpr int kNameBoxHeight = 28;
constexpr double kNamePointSize = 18;
constexpr int kButtonSize = 24;

void setButtonEnabled(QAbstractButton* button, bool enabled) {
  if (button) button->setEnabled(enabled);
}
bool buttonEnabled(const QAbstractButton* button) { return button && button->isEnabled(); }

}  // namespace

HoplineRow::HoplineRow(const PaneResources& resources, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  highlightView_ = new HoprHighlightView(this);
  highlightView_->hide();
  rowLabel_ = new HoprLabelView(resources, this);
  platformNameFieldNotDuringEditing_ = new CorvaneTextFieldView(this);
  platformNameFieldNotDuringEditing_->setEditable(false);
  platformNameFieldNotDuringEditing_->textFieldFont = QString("CorvText-Light");
  platformNameFieldNotDuringEditing_->textFieldTextSize = kNamePointSize;
  platformNameFieldNotDuringEditing_->setTextFieldTextColor(nameColours().currentHost);
  platformNameFieldDuringEditing_ = new CorvaneRoundedTextFieldView(this);
  platformNameFieldDuringEditing_->hide();
  for (QPointer<CorvaneRoundedButtonView>* button : {&renameButton_, &moveUpButton_, &moveDownButton_, &deleteButton_}) {
    *button = new CorvaneRoundedButtonView(this);
    (*button)->hide();
  }
  connect(renameButton_, &QAbstractButton::clicked, this, [this] { renameButtonWasPressed(); });
  connect(moveUpButton_, &QAbstractButton::clicked, this, [this] { moveUpButtonWasPressed(); });
  connect(moveDownButton_, &QAbstractButton::clicked, this, [this] { moveDownButtonWasPressed(); });
  connect(deleteButton_, &QAbstractButton::clicked, this, [this] { deleteButtonWasPressed(); });
  layOut();
}

void HoplineRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

// Bottom-up offsets from the row's height H: the capsule at (H - 36) / 2, the name at
// round((H - 28) / 2).
void HoplineRow::layOut() {
  const int h = height();
  const int capsuleBottom = (h - kCapsuleHeight) / 2;
  rowLabel_->setGeometry(0, h - capsuleBottom - kCapsuleHeight, kCapsuleWidth, kCapsuleHeight);
  const int nameBottom = static_cast<int>(std::lround((h - kNameBoxHeight) / 2.0));
  const QRect name(kNameX, h - nameBottom - kNameHeight, kNameWidth, kNameHeight);
  platformNameFieldNotDuringEditing_->setGeometry(name);
  platformNameFieldDuringEditing_->setGeometry(name);
  highlightView_->setGeometry(rect());
  int x = kNameX + kNameWidth + 8;
  for (CorvaneRoundedButtonView* button : {renameButton_.data(), moveUpButton_.data(), moveDownButton_.data(),
                                           deleteButton_.data()}) {
    button->setGeometry(x, (h - kButtonSize) / 2, kButtonSize, kButtonSize);
    x += kButtonSize + 4;
  }
}

void HoplineRow::setLabel(const QString& label) {
  label_ = label;
  rowLabel_->setLabel(label);
}

void HoplineRow::setPlatform(const QString& platform) {
  platform_ = platform;
  updateName();
}

void HoplineRow::setName(const QString& name) {
  name_ = name;
  updateName();
}

void HoplineRow::updateName() {
  platformNameFieldDuringEditing_->setStringValue(name_);
  QString shown;
  if (!platform_.isEmpty() && !name_.isEmpty()) shown = platform_ + "  >  " + name_;
  else if (!platform_.isEmpty()) shown = platform_;
  else shown = name_;
  platformNameFieldNotDuringEditing_->setStringValue(shown);
}

void HoplineRow::setIsCurrentHost(bool current) {
  isCurrentHost_ = current;
  rowLabel_->setEnabled(current);
  updateNameColor();
}

void HoplineRow::updateNameColor() {
  if (!rowEnabled_) platformNameFieldNotDuringEditing_->setTextFieldTextColor(CorvaneAdditions::disabledGray());
  else
    platformNameFieldNotDuringEditing_->setTextFieldTextColor(isCurrentHost_ ? nameColours().currentHost
                                                                            : nameColours().otherHost);
}

std::optional<QColor> HoplineRow::nameColor() const { return platformNameFieldNotDuringEditing_->textFieldTextColor(); }

void HoplineRow::setBusType(std::int32_t busType) {
  busType_ = busType;
  rowLabel_->setBusType(busType);
}

bool HoplineRow::isRenameEnabled() const { return buttonEnabled(renameButton_); }
void HoplineRow::setRenameEnabled(bool enabled) { setButtonEnabled(renameButton_, enabled); }
bool HoplineRow::isUpArrowEnabled() const { return buttonEnabled(moveUpButton_); }
void HoplineRow::setUpArrowEnabled(bool enabled) { setButtonEnabled(moveUpButton_, enabled); }
bool HoplineRow::isDownArrowEnabled() const { return buttonEnabled(moveDownButton_); }
void HoplineRow::setDownArrowEnabled(bool enabled) { setButtonEnabled(moveDownButton_, enabled); }
bool HoplineRow::isDeleteEnabled() const { return buttonEnabled(deleteButton_); }
void HoplineRow::setDeleteEnabled(bool enabled) { setButtonEnabled(deleteButton_, enabled); }

void HoplineRow::setEnabled(bool enabled) {
  rowEnabled_ = enabled;
  platformNameFieldDuringEditing_->setEnabled(enabled);
  if (enabled) return;
  rowLabel_->setEnabled(false);
  platformNameFieldNotDuringEditing_->setTextFieldTextColor(CorvaneAdditions::disabledGray());
  stringValueBeforeEditing_.reset();
  platformNameFieldDuringEditing_->hide();
  platformNameFieldNotDuringEditing_->show();
  setRenameEnabled(false);
  setUpArrowEnabled(false);
  setDownArrowEnabled(false);
  setDeleteEnabled(false);
}

void HoplineRow::setButtonsHidden(bool hidden) {
  for (CorvaneRoundedButtonView* button : {renameButton_.data(), moveUpButton_.data(), moveDownButton_.data(),
                                           deleteButton_.data()})
    if (button) button->setVisible(!hidden);
}

void HoplineRow::hideBluetoothLogoInLabel() { rowLabel_->hideBluetoothLogo(); }

void HoplineRow::renameButtonWasPressed() {
  platformNameFieldDuringEditing_->show();
  platformNameFieldNotDuringEditing_->hide();
  platformNameFieldDuringEditing_->setFocus();
}

bool HoplineRow::controlTextShouldBeginEditing() {
  stringValueBeforeEditing_ = platformNameFieldDuringEditing_->stringValue();
  return true;
}

void HoplineRow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  highlightView_->show();
  setButtonsHidden(false);
}

void HoplineRow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  highlightView_->hide();
  setButtonsHidden(true);
}

}  // namespace prefpane
