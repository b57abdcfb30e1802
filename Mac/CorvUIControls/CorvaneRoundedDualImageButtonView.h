#pragma once
// The rounded button with a second image after the title (a chevron in the settings
// window), each image with a hover variant drawn over it, and a badge on the leading
// image's corner. It is not made busy and does not slide titles.

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"

class CorvaneRoundedDualImageButtonView : public CorvaneRoundedButtonView {
  Q_OBJECT
 public:
  explicit CorvaneRoundedDualImageButtonView(QWidget* parent = nullptr);

  void setOtherImage(const std::optional<QPixmap>& image);
  void setOtherHoveredImage(const std::optional<QPixmap>& image);
  // Only stored: it shows at the next layout.
  void setShowOtherImage(bool show) { showOtherImage_ = show; }
  bool showOtherImage() const { return showOtherImage_; }
  double intrinsicWidth() const override;

 protected:
  void layOutFace(ButtonFacadeLayer& face, const corv::ui::AttributedString& text) override;
  void crossFade(bool toHovered) override;

 private:
  std::optional<QPixmap> otherImage_;
  std::optional<QPixmap> otherHoveredImage_;
  bool showOtherImage_ = false;
};
