#pragma once
// A hotspot drawn as the outline of a rounded rectangle whose corners come from a
// geometry string ("12px", "4px:4px:0px:0px", "10px/5px:..."), in one colour at rest and
// another while hovered or selected. Clicks anywhere in the view count.

#include <QPainterPath>
#include <optional>

#include "Mac/CorvUIControls/CorvaneHotspotProtocol.h"

class CorvaneBezierPathHotspotView : public CorvaneHotspotProtocol {
  Q_OBJECT
 public:
  explicit CorvaneBezierPathHotspotView(QWidget* parent = nullptr);

  // Fills in what the interface file left unset, resets and starts tracking.
  void awakeFromNib();
  void resetHotspot();

  void setSelected(bool selected) override;
  void setHoverable(bool hoverable) override;
  void setEnabledColor(const QColor& color);
  void setLineWidth(double width);
  double lineWidth() const { return lineWidth_; }
  void setShape(const std::optional<QString>& shape);
  const std::optional<QString>& shape() const { return shape_; }
  void rebuildPath();
  // Leaves the hover state (delegate told).
  void mouseExited();

  std::optional<std::int64_t> controlId;
  std::optional<QColor> disabledColor;
  std::optional<QColor> hoverColor;
  std::optional<double> hoverTipPos;
  double rotationAngle = 0;
  const std::optional<QColor>& currentColor() const { return currentColor_; }
  const std::optional<QPainterPath>& path() const { return path_; }

 protected:
  void mouseEnteredTrackingArea() override;
  void mouseExitedTrackingArea() override { mouseExited(); }
  void acceptedClick(const corv::ui::Point& point) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double lineWidth_ = 0;
  std::optional<QString> shape_;
  std::optional<QColor> currentColor_;
  std::optional<QPainterPath> path_;
  double pathRotation_ = 0;
};
