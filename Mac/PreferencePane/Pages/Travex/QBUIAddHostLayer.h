#pragma once
// The arrangement editor's add-host tile: a clickable layer with a large "+" kept at its
// left, right and vertical middle as the tile's size changes.

#include <memory>

#include "Mac/PreferencePane/Pages/Travex/QBUIClickableLayer.h"
#include "Mac/PreferencePane/Pages/Travex/QBUIClickableTextLayer.h"

namespace prefpane {

class QBUIAddHostLayer : public QBUIClickableLayer {
 public:
  QBUIAddHostLayer();

  // Builds the "+" once; later calls only reset the tile's own look.
  void prepareLayer();

  QBUIClickableTextLayer* plusTextLayer() const { return plusTextLayer_.get(); }
  double contentScalingFactor() const { return contentScalingFactor_; }
  void setContentScalingFactor(double factor) { contentScalingFactor_ = factor; }
  double borderWidth() const { return borderWidth_; }

  void setFrame(const QRectF& frame) override;
  bool hitTest(QPointF position) const override;
  void mouseDown() override;
  void mouseUp() override;
  void paint(QPainter& painter, const QRectF& widgetRect) const override;

 private:
  void layoutPlus();

  std::unique_ptr<QBUIClickableTextLayer> plusTextLayer_;
  double contentScalingFactor_ = 1;
  double borderWidth_ = 1;
};

}  // namespace prefpane
