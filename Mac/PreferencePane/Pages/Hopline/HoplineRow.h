#pragma once
// One host channel of a keyboard in its Hopline section: the channel's capsule and the
// name of the computer paired on it (its platform, its name, or "platform  >  name"); the
// current host's row is highlighted. Hovering shows a frame and the rename, move and
// delete buttons, whose actions are not settled yet and do nothing.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Pages/Hopline/HoprHighlightView.h"
#include "Mac/PreferencePane/Pages/Hopline/HoprLabelView.h"

namespace prefpane {

class HoplineRow : public QWidget {
 public:
  // `resources`: the window's pictures, which outlive the row.
  explicit HoplineRow(const PaneResources& resources, QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  void setLabel(const QString& label);
  const QString& platform() const { return platform_; }
  void setPlatform(const QString& platform);
  const QString& name() const { return name_; }
  void setName(const QString& name);
  bool isCurrentHost() const { return isCurrentHost_; }
  void setIsCurrentHost(bool current);
  std::int32_t busType() const { return busType_; }
  void setBusType(std::int32_t busType);
  bool isRenameEnabled() const;
  void setRenameEnabled(bool enabled);
  bool isUpArrowEnabled() const;
  void setUpArrowEnabled(bool enabled);
  bool isDownArrowEnabled() const;
  void setDownArrowEnabled(bool enabled);
  bool isDeleteEnabled() const;
  void setDeleteEnabled(bool enabled);

  // Disabling also leaves editing and disables the four buttons; enabling restores no
  // colours (the page sets the current host again).
  void setEnabled(bool enabled);
  void setButtonsHidden(bool hidden);
  void hideBluetoothLogoInLabel();

  void renameButtonWasPressed();
  void moveUpButtonWasPressed() {}
  void moveDownButtonWasPressed() {}
  void deleteButtonWasPressed() {}
  bool controlTextShouldBeginEditing();
  void controlTextDidEndEditing() {}

  HoprLabelView* rowLabel() const { return rowLabel_; }
  CorvaneTextFieldView* shownNameField() const { return platformNameFieldNotDuringEditing_; }
  CorvaneRoundedTextFieldView* editingField() const { return platformNameFieldDuringEditing_; }
  HoprHighlightView* highlightView() const { return highlightView_; }
  CorvaneRoundedButtonView* renameButton() const { return renameButton_; }
  CorvaneRoundedButtonView* moveUpButton() const { return moveUpButton_; }
  CorvaneRoundedButtonView* moveDownButton() const { return moveDownButton_; }
  CorvaneRoundedButtonView* deleteButton() const { return deleteButton_; }
  const std::optional<QString>& stringValueBeforeEditing() const { return stringValueBeforeEditing_; }
  // The shown name's colour.
  std::optional<QColor> nameColor() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOut();
  void updateName();
  void updateNameColor();

  QPointer<HoprHighlightView> highlightView_;
  QPointer<HoprLabelView> rowLabel_;
  QPointer<CorvaneTextFieldView> platformNameFieldNotDuringEditing_;
  QPointer<CorvaneRoundedTextFieldView> platformNameFieldDuringEditing_;
  QPointer<CorvaneRoundedButtonView> renameButton_;
  QPointer<CorvaneRoundedButtonView> moveUpButton_;
  QPointer<CorvaneRoundedButtonView> moveDownButton_;
  QPointer<CorvaneRoundedButtonView> deleteButton_;
  std::optional<QString> stringValueBeforeEditing_;
  QString label_;
  QString platform_;
  QString name_;
  bool isCurrentHost_ = false;
  bool rowEnabled_ = true;
  std::int32_t busType_ = 0;
};

}  // namespace prefpane
