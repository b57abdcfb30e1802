#pragma once
// A hotspot that shows one picture at rest and another while hovered or selected.

#include <QPixmap>
#include <optional>

#include "Mac/CorvUIControls/CorvaneHotspotProtocol.h"

class CorvaneImageHotspotView : public CorvaneHotspotProtocol {
  Q_OBJECT
 public:
  // `image`: the picture the view was made with, shown at rest.
  explicit CorvaneImageHotspotView(std::optional<QPixmap> image = std::nullopt, QWidget* parent = nullptr);

  // Loads the hovered and clicked pictures by name and starts tracking.
  void awakeFromNib();
  void resetHotspot();
  void setSelected(bool selected) override;
  void setHoverable(bool hoverable) override;

  std::optional<std::int64_t> controlId;
  QString alternateImageName;
  QString clickedStateImageName;
  std::optional<QPixmap> normalImage;
  std::optional<QPixmap> hoveredImage;
  std::optional<QPixmap> clickedImage;
  // The picture shown now.
  const std::optional<QPixmap>& image() const { return image_; }

 protected:
  void mouseEnteredTrackingArea() override;
  void mouseExitedTrackingArea() override;
  void acceptedClick(const corv::ui::Point& point) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void show(const std::optional<QPixmap>& image);
  std::optional<QPixmap> image_;
};
