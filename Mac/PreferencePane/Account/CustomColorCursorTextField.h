#pragma once
// A text field whose form chooses its font by name and size, its placeholder colour and its
// caret colour. Without a caret colour the field never takes keyboard focus (neither by
// click nor by Tab). The secure twin echoes a password's characters as dots.

#include <QColor>
#include <QLineEdit>
#include <QString>

#include <optional>

namespace prefpane {

class CustomColorCursorTextField : public QLineEdit {
 public:
  // The placeholder's colour when the form sets none: RGB 138, 139, 140.
  static QColor defaultPlaceholderColor() { return QColor(138, 139, 140); }

  explicit CustomColorCursorTextField(QWidget* parent = nullptr);

  std::optional<double> textFieldTextSize;
  std::optional<QString> textFieldFont;
  std::optional<QColor> cursorColor;
  std::optional<QColor> placeholderColor;

  // Applies font and placeholder colour once the form has set the properties; a font name
  // that does not exist leaves the form's font and placeholder alone.
  void awakeFromNib();
  // Takes keyboard focus only with a caret colour, which it then uses.
  bool becomeFirstResponder();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void applyCursorColor();
};

class CustomColorCursorSecureTextField : public CustomColorCursorTextField {
 public:
  explicit CustomColorCursorSecureTextField(QWidget* parent = nullptr) : CustomColorCursorTextField(parent) {
    setEchoMode(QLineEdit::Password);
  }
};

}  // namespace prefpane
