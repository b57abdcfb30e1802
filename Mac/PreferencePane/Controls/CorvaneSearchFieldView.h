#pragma once
// The suite's search field: its own border, corner, colours and fonts (each an optional
// property with a default), a placeholder in the search button's colour, and a cyan border
// once it takes focus, which it tells its delegate. Losing focus keeps the border; the owner
// sets it back.

#include <QColor>
#include <QLineEdit>
#include <QString>
#include <optional>

class CorvaneSearchFieldView;

class CorvaneSearchFieldViewDelegate {
 public:
  virtual ~CorvaneSearchFieldViewDelegate() = default;
  virtual void corvaneSearchFieldBecomeFirstResponder(CorvaneSearchFieldView*) {}
};

class CorvaneSearchFieldView : public QLineEdit {
 public:
  explicit CorvaneSearchFieldView(QWidget* parent = nullptr);

  void commonSetup();
  void updateLayers();

  std::optional<double> searchFieldTextSize;
  std::optional<QString> searchFieldFont;
  std::optional<QColor> searchFieldDisabledTextColor;
  std::optional<double> searchFieldLineHeight;
  std::optional<double> searchFieldBorderWidth;
  std::optional<double> searchFieldCornerRadius;
  std::optional<QColor> searchFieldBackgroundColor;

  const std::optional<QColor>& searchFieldTextColor() const { return searchFieldTextColor_; }
  void setSearchFieldTextColor(const QColor& color);
  const std::optional<QColor>& searchFieldBorderColor() const { return searchFieldBorderColor_; }
  void setSearchFieldBorderColor(const QColor& color);
  // Nothing for an empty text.
  void setPlaceholderString(const QString& text);
  void setStringValue(const std::optional<QString>& text);
  void setDelegate(CorvaneSearchFieldViewDelegate* delegate) { delegate_ = delegate; }

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::optional<QColor> searchFieldTextColor_;
  std::optional<QColor> searchFieldBorderColor_;
  CorvaneSearchFieldViewDelegate* delegate_ = nullptr;
};
