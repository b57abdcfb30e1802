#pragma once
// The suite's styled text field, used mostly as a label: font, size, kerning and colours
// come from its sheet and are applied to whatever text it is given; woken from an
// interface file it rewrites "@key", colour tags and brand tokens in its text. Clicks
// on a label pass through to the view behind it. An editable field takes keys through a
// frameless line editor laid under its look: what is typed, pasted or deleted becomes the
// field's value and is told to its delegate. The rounded variant paints a rounded
// background.

#include <QColor>
#include <QWidget>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/AttributedString.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"

class QLineEdit;
class CorvaneTextFieldView;

// What an editable field tells while the user edits it; each method is optional.
class CorvaneTextFieldDelegate {
 public:
  virtual ~CorvaneTextFieldDelegate() = default;
  virtual void controlTextDidBeginEditing(CorvaneTextFieldView*) {}
  virtual void controlTextDidChange(CorvaneTextFieldView*) {}
  virtual void controlTextDidEndEditing(CorvaneTextFieldView*) {}
};

class CorvaneTextFieldView : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString stringValue READ stringValue)
 public:
  explicit CorvaneTextFieldView(QWidget* parent = nullptr, bool fromInterfaceFile = false);

  void setUp();
  void awakeFromNib();

  const corv::ui::AttributedString& attributedStringValue() const { return value_; }
  void setAttributedStringValue(const corv::ui::AttributedString& value);
  void setStringValue(const std::optional<QString>& value);
  QString stringValue() const { return value_.string(); }
  void setTextFieldTextColor(const std::optional<QColor>& color);
  const std::optional<QColor>& textFieldTextColor() const { return textFieldTextColor_; }
  const corv::ui::AttributedString& placeholder() const { return placeholder_; }
  void setPlaceholderString(const QString& text);
  bool editable() const { return editable_; }
  // An editable field gets its editor and takes clicks and keys; a label passes them on.
  void setEditable(bool editable);
  void setDelegate(CorvaneTextFieldDelegate* delegate) { delegate_ = delegate; }
  CorvaneTextFieldDelegate* delegate() const { return delegate_; }
  // The editor of an editable field (null for a label).
  QLineEdit* fieldEditor() const { return editor_; }
  // The text's alignment, applied to the text shown now and to every text after.
  void setAlignment(Qt::Alignment alignment);
  void setStyleSheetKey(const QString& key) { setProperty(QBStyleSheet::kStyleSheetKeyProperty, key); }
  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }

  std::optional<QString> textFieldFont;
  std::optional<double> textFieldTextSize;
  std::optional<double> elementKerningValue;
  std::optional<QColor> textFieldDisabledTextColor;
  std::optional<double> textFieldLineHeight;
  bool useMeasuredTextWidthForDrawing = false;
  bool gotProperties = false;
  // The width the owner fixes for the field, if any (its layout's width rule).
  std::optional<double> widthConstraint;

  QSizeF intrinsicContentSize() const;
  QSize sizeHint() const override;
  // A label's text wraps at the width it is given: it needs the height of its lines there
  // (a field with a fixed width, or an editor, keeps its own height).
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Keys that reach the field itself go to its editor.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  int leftInset() const;
  void editorEdited(const QString& text);
  void editorFinished();
  void styleEditor();

  std::shared_ptr<QBStyleSheet> styleSheet_;
  corv::ui::AttributedString value_;
  corv::ui::AttributedString placeholder_;
  std::optional<QColor> textFieldTextColor_;
  std::optional<QColor> backgroundColor_;
  bool editable_ = false;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  QLineEdit* editor_ = nullptr;
  CorvaneTextFieldDelegate* delegate_ = nullptr;
  bool editing_ = false;
  bool forwardingKey_ = false;
};

// The text field on a rounded background; its look values are read from its sheet once,
// at its first layout.
class CorvaneRoundedTextFieldView : public CorvaneTextFieldView {
  Q_OBJECT
 public:
  explicit CorvaneRoundedTextFieldView(QWidget* parent = nullptr, bool fromInterfaceFile = false);

  void obtainProperties();
  void updateLayers();

  std::optional<double> roundedTextFieldCornerRadius;
  std::optional<QColor> roundedTextFieldLineColor;
  std::optional<QColor> roundedTextFieldBackgroundColor;
  const std::shared_ptr<QBStyleSheet>& roundedStyleSheet() const { return roundedStyleSheet_; }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool gotRoundedProperties_ = false;
  std::shared_ptr<QBStyleSheet> roundedStyleSheet_;
};
