#pragma once
// One tile of the device selector: the device's selector picture centred in the tile,
// scaled by the grid's picture ratio. A device that is gone (pending removal) or that the
// successor product serves shows at half alpha and takes no clicks. Hovering the picture
// zooms it (a 0.2 s scale about its centre; the zoomed rectangle answers the pointer at
// once) and makes the device active; clicking it zooms it back and opens the device's page.

#include <QGraphicsOpacityEffect>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <optional>

#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorDelegate.h"

namespace prefpane {

class PaneResources;

class DeviceSelectorItemView final : public QWidget {
 public:
  static constexpr double kDimmedAlpha = 0.5;
  static constexpr int kAlphaFadeMilliseconds = 250;
  static constexpr int kZoomMilliseconds = 200;

  // `resources`: the window's pictures, which outlive the tile.
  explicit DeviceSelectorItemView(const PaneResources& resources, QWidget* parent = nullptr);

  const std::shared_ptr<PrefDeviceModel>& device() const { return device_; }
  // Sets the alpha at once; null leaves the tile empty.
  void setDevice(std::shared_ptr<PrefDeviceModel> device);
  // The device's record changed (gone, back, successor product): the alpha fades to its rule.
  void deviceStateChanged();
  void updateImage(const std::optional<QPixmap>& image);
  void setDelegate(DeviceSelectorDelegate* delegate) { delegate_ = delegate; }
  void setHoverFactor(double factor) { hoverFactor_ = factor; }
  void setConfigureNowButtonSize(QSizeF size, double titleSize) {
    configureNowButtonSize_ = size;
    configureNowButtonTitleFontSize_ = titleSize;
  }
  QSizeF configureNowButtonSize() const { return configureNowButtonSize_; }

  double alphaValue() const { return effect_->opacity(); }
  bool hover() const { return hover_; }
  double animationFactor() const { return animationFactor_; }
  // The scale the picture is drawn at now (running towards animationFactor).
  double shownScale() const { return shownScale_; }
  // The picture's rectangle in the tile, zoomed while hovered: the area that answers the pointer.
  QRectF actualAnimatedImageRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool isDimmed() const;
  double targetAlpha() const { return isDimmed() ? kDimmedAlpha : 1.0; }
  QRectF imageRect() const;
  QSizeF pictureSize() const;
  void enterHover();
  void exitHover();
  // Scales the drawn picture from `from` to `to` in kZoomMilliseconds.
  void zoom(double from, double to);

  const PaneResources& resources_;
  std::shared_ptr<PrefDeviceModel> device_;
  DeviceSelectorDelegate* delegate_ = nullptr;
  std::optional<QPixmap> picture_;
  mutable QRectF imageRect_;
  double hoverFactor_ = 1.0;
  double animationFactor_ = 1.0;
  double shownScale_ = 1.0;
  bool hover_ = false;
  QSizeF configureNowButtonSize_{144, 36};
  double configureNowButtonTitleFontSize_ = 14;
  QGraphicsOpacityEffect* effect_;
  QPropertyAnimation fade_;
  QVariantAnimation zoom_;
};

}  // namespace prefpane
