#pragma once
// The hover frame of a host-channel row: a 1-point border in the palette's border grey with
// corners rounded by 4 points.

#include <QWidget>

namespace prefpane {

class HoprHighlightView : public QWidget {
 public:
  static constexpr double kBorderWidth = 1.0;
  static constexpr double kCornerRadius = 4.0;
  explicit HoprHighlightView(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace prefpane
