#pragma once
// A view that fills its bounds with its colour (nothing when it has none).

#include <QColor>
#include <QWidget>

#include <optional>

namespace prefpane {

class ColorView : public QWidget {
 public:
  explicit ColorView(QWidget* parent = nullptr) : QWidget(parent) {}
  const std::optional<QColor>& color() const { return color_; }
  void setColor(const std::optional<QColor>& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> color_;
};

}  // namespace prefpane
