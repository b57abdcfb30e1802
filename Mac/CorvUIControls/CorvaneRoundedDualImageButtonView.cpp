/*
 * Adds a second image to the rounded button by replacing its face layout, hover step and width.
 * The image setters store each image twice: in this class, which measures it, and on the main
 * face, which holds what is shown. Layout and width both take the show flag into account, so a
 * stored second image adds no width while the flag is off.
 */
#include "Mac/CorvUIControls/CorvaneRoundedDualImageButtonView.h"

namespace {
// Sizes are in device-independent units: a 32 by 32 pixmap with a pixel ratio of 2 counts as 16 by
// 16.
std::optional<corv::ui::Size> sizeOf(const std::optional<QPixmap>& image) {
  if (!image) return std::nullopt;
  const QSizeF size = image->deviceIndependentSize();
  return corv::ui::Size{size.width(), size.height()};
}
}  // namespace

CorvaneRoundedDualImageButtonView::CorvaneRoundedDualImageButtonView(QWidget* parent)
    : CorvaneRoundedButtonView(parent) {}

void CorvaneRoundedDualImageButtonView::setOtherImage(const std::optional<QPixmap>& image) {
  otherImage_ = image;
  mainFace().otherImage = image;
  updateGeometry();
  updateLayers();
}

void CorvaneRoundedDualImageButtonView::setOtherHoveredImage(const std::optional<QPixmap>& image) {
  otherHoveredImage_ = image;
  mainFace().otherHoveredImage = image;
  // The hover variant takes no part in the width or the layout, so a repaint is enough here.
  update();
}

void CorvaneRoundedDualImageButtonView::layOutFace(ButtonFacadeLayer& face, const corv::ui::AttributedString& text) {
  corv::ui::DualImageFaceLayoutInput in;
  in.face = faceLayoutInput(text);
  in.otherImage = sizeOf(otherImage_);
  in.showOtherImage = showOtherImage_;
  const auto layout = corv::ui::dualImageFaceLayout(in);
  // With no layout the face keeps its previous text and frames together, so the two never
  // disagree.
  if (!layout) return;
  face.text = text;
  face.textFrame = layout->text;
  if (layout->image) face.imageFrame = *layout->image;
  if (layout->badge) face.badgeFrame = *layout->badge;
  if (layout->otherImage) face.otherImageFrame = *layout->otherImage;
}

// Sets the opacities at once, with no animation. Without a leading hover image nothing changes,
// for the second image either.
void CorvaneRoundedDualImageButtonView::crossFade(bool toHovered) {
  // The hover images are drawn over the plain ones, which stay.
  if (!hoveredImage()) return;
  ButtonFacadeLayer& face = mainFace();
  face.hoveredImageOpacity = toHovered ? 1 : 0;
  if (otherHoveredImage_) face.otherHoveredImageOpacity = toHovered ? 1 : 0;
  update();
}

double CorvaneRoundedDualImageButtonView::intrinsicWidth() const {
  std::optional<double> imageWidth, otherWidth;
  if (image()) imageWidth = image()->deviceIndependentSize().width();
  if (otherImage_ && showOtherImage_) otherWidth = otherImage_->deviceIndependentSize().width();
  return corv::ui::dualImageIntrinsicWidth(attributedTitle().size().width(), buttonLeftMargin.value_or(0),
                                           buttonRightMargin.value_or(0), imageWidth, otherWidth,
                                           buttonTextToImagePadding.value_or(0));
}
