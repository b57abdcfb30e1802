#pragma once
// The suite's check box: the box drawn from three named images (empty, empty under the
// pointer, checked) and a title whose colour follows the enabled state and the pointer.
// Optionally the secondary button toggles it too, and a linked text field takes the
// title's colour at set-up.

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/AttributedString.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/CorvUIControls/UIGeometry.h"

class CorvaneTextFieldView;

class CorvaneCheckboxView : public QAbstractButton {
  Q_OBJECT
 public:
  enum State { Off = 0, On = 1, Mixed = -1 };

  explicit CorvaneCheckboxView(QWidget* parent = nullptr);

  void commonSetup();
  void setTitleHonoringStyleSettings(const QString& title);
  void setTitle(const QString& title);
  State state() const { return state_; }
  void setState(State state);
  void resetHoveredState();
  void setImagePosition(int position) { imagePosition_ = position; update(); }
  int imagePosition() const { return imagePosition_; }

  // The caller's action for secondary clicks (sent while the target lives).
  void setTarget(QObject* target) { target_ = target; }
  void setAction(std::function<void(CorvaneCheckboxView*)> action) { action_ = std::move(action); }

  std::optional<double> checkboxCellTextOffsetX;
  std::optional<double> checkboxCellTextOffsetY;
  std::optional<double> elementKerningValue;
  std::optional<double> textFieldFontSize;
  bool CheckboxAmbidextrous = false;
  bool ignoreIntrinsicContentSize = false;
  bool doNotHighlightOnSetState = false;
  QPointer<CorvaneTextFieldView> linkedTextField;
  // The width the owner fixes for the box, and whether it is only an upper limit.
  struct WidthConstraint {
    double constant = 0;
    bool lessThanOrEqual = false;
  };
  std::optional<WidthConstraint> widthConstraint;

  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  const corv::ui::AttributedString& attributedTitle() const { return title_; }
  // The title as the box draws and measures it: a title that names no font of its own is in
  // the box's font, as a button's plain title is.
  corv::ui::AttributedString shownTitle() const;
  void setAttributedTitle(const corv::ui::AttributedString& title);
  const std::optional<QColor>& checkboxTextColor() const { return checkboxTextColor_; }
  const QString& imageName() const { return imageName_; }
  bool hovered() const { return hovered_; }
  QSizeF intrinsicContentSize() const;
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void internalSetState();
  void setImageNamed(const QString& name);
  void toggleState();

  std::shared_ptr<QBStyleSheet> styleSheet_;
  corv::ui::AttributedString title_;
  std::optional<QColor> checkboxTextColor_;
  std::optional<QPixmap> image_;
  QString imageName_;
  State state_ = Off;
  bool hovered_ = false;
  int imagePosition_ = 0;
  QPointer<QObject> target_;
  std::function<void(CorvaneCheckboxView*)> action_;
};
