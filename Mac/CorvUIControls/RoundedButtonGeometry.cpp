#include "Mac/CorvUIControls/RoundedButtonGeometry.h"

#include <algorithm>
#include <cmath>

namespace corv::ui {

namespace {
double round1(double value) { return std::round(static_cast<float>(value)); }
}  // namespace

std::optional<FaceLayout> roundedButtonFaceLayout(const FaceLayoutInput& in) {
  const double W = in.bounds.width, H = in.bounds.height;
  const float lm = static_cast<float>(in.leftMargin), pad = static_cast<float>(in.padding),
              vo = static_cast<float>(in.textVerticalOffset);
  const double tw = in.text.width, th = in.text.height;
  const bool badgeShown = in.badge && in.showBadge;
  FaceLayout layout;
  switch (in.imagePosition) {
    case kNoImage:
    case kImageRight:
    case kImageOverlaps: {
      // A button that sizes itself to its title has the margin on both sides; one its owner
      // made wider centres its title all the same (an image beside it keeps it at the margin).
      const double x = !in.autoResize ? round1((W - tw) / 2)
                       : in.image     ? round1(lm)
                                      : round1(std::max<double>(lm, (W - tw) / 2));
      layout.text = Rect{x, round1(vo + (H - th) / 2), tw, th};
      if (in.image)
        layout.image = Rect{round1(lm + tw + pad), round1((H - in.image->height) / 2), in.image->width, in.image->height};
      if (badgeShown)
        layout.badge = Rect{W - in.badge->width, in.badge->height - H / 2 + 2, in.badge->width, in.badge->height};
      return layout;
    }
    case kImageLeft: {
      double iw = 0;
      if (in.image) {
        iw = in.image->width;
        const double ih = in.image->height;
        const Rect image{in.autoResize ? round1(lm) : round1((W - iw) / 2), round1((H - ih) / 2), iw, ih};
        layout.image = image;
        if (badgeShown) {
          const double bw = in.badge->width, bh = in.badge->height;
          layout.badge = Rect{std::min(image.x + iw - bw / 2 - 2, W - bw), std::max(image.y - ih + bh / 2, 0.0), bw, bh};
        }
      }
      layout.text = Rect{round1(lm + iw + pad), round1(vo + (H - th) / 2), tw, th};
      return layout;
    }
    default:
      return std::nullopt;
  }
}

std::optional<DualImageFaceLayout> dualImageFaceLayout(const DualImageFaceLayoutInput& in) {
  const FaceLayoutInput& f = in.face;
  DualImageFaceLayout layout;
  switch (f.imagePosition) {
    case kNoImage:
    case kImageRight:
    case kImageOverlaps: {
      FaceLayoutInput plain = f;
      plain.badge.reset();
      const auto base = roundedButtonFaceLayout(plain);
      layout.text = base->text;
      layout.image = base->image;
      return layout;
    }
    case kImageLeft: {
      const double W = f.bounds.width, H = f.bounds.height;
      double iw = 0;
      if (f.image) {
        iw = f.image->width;
        const double ih = f.image->height;
        const Rect image{f.autoResize ? round1(f.leftMargin) : round1((W - iw) / 2), round1((H - ih) / 2), iw, ih};
        layout.image = image;
        if (f.badge && f.showBadge) {
          const double bw = f.badge->width, bh = f.badge->height;
          layout.badge = Rect{image.x + iw - bw / 2, image.y - ih + bh / 2, bw, bh};
        } else {
          layout.badge = Rect{};
        }
      }
      const double tw = f.text.width, th = f.text.height;
      layout.text = Rect{round1(f.leftMargin + iw + f.padding), round1(f.textVerticalOffset + (H - th) / 2), tw, th};
      if (in.otherImage && in.showOtherImage) {
        layout.otherImage = Rect{round1(f.leftMargin + iw + f.padding + tw + f.padding),
                                 round1((H - in.otherImage->height) / 2), in.otherImage->width, in.otherImage->height};
      }
      return layout;
    }
    default:
      return std::nullopt;
  }
}

double dualImageIntrinsicWidth(double textWidth, double leftMargin, double rightMargin,
                               std::optional<double> imageWidth, std::optional<double> otherImageWidth,
                               double padding) {
  return round1(textWidth) + leftMargin + (imageWidth ? *imageWidth + padding : 0) +
         (otherImageWidth ? *otherImageWidth + padding : 0) + rightMargin + 1;
}

double roundedButtonIntrinsicWidth(double textWidth, double leftMargin, double rightMargin,
                                   std::optional<double> imageWidth, double padding) {
  return round1(textWidth) + leftMargin + (imageWidth ? *imageWidth + padding : 0) + rightMargin + 1;
}

}  // namespace corv::ui
