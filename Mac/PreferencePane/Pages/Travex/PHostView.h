#pragma once
// One computer's tile in the arrangement editor. It shows its host record through its
// controller, moves itself with the pointer while dragged (kept wholly inside the editor)
// and reports press, drag and release to the editor, which does the snapping and the
// bridge editing. Frames are in the editor's unflipped coordinates (y up); targetFrame()
// is where the tile stands or where its running animated move ends.

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

#include "Mac/PreferencePane/Pages/Travex/PHostViewController.h"
#include "Mac/PreferencePane/Pages/Travex/QBTravexConfiguration.h"

namespace prefpane {

class QBUIMonitorConfigurationView;

class PHostView : public QWidget {
 public:
  // A tile of the editor for a host record; it starts connected.
  PHostView(const QRectF& frame, std::shared_ptr<QBTravexHost> host, QBUIMonitorConfigurationView* configurationView);
  ~PHostView() override;

  const std::shared_ptr<QBTravexHost>& hostModel() const { return hostModel_; }
  void setHostModel(std::shared_ptr<QBTravexHost> host);
  QBUIMonitorConfigurationView* configurationView() const { return configurationView_; }
  PHostViewController* myViewController() const { return myViewController_.get(); }

  bool isCurrentHost() const { return isCurrentHost_; }
  void setIsCurrentHost(bool current);
  bool connected() const { return connected_; }
  void setConnected(bool connected);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool hotCorners() const { return hotCorners_; }
  void setHotCorners(bool hotCorners);
  bool draggable() const { return draggable_; }
  void setDraggable(bool draggable) { draggable_ = draggable; }
  // "left", "right", "top" or "bottom"; any other text changes nothing.
  void showBridge(const std::string& side, bool show);
  void enableRemove(bool enable);

  void setFrame(const QRectF& frame);
  void animatedSetFrame(const QRectF& frame, int durationMs);
  QRectF targetFrame() const { return currentFrame_; }
  QRectF frame() const;
  bool animationInProgress() const { return animationInProgress_; }
  int animationID() const { return animationID_; }
  QPointF clickedPoint() const { return clickedPoint_; }

  QSize sizeHint() const override { return QSize(420, 245); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void pressAt(QPointF tilePoint);
  QPointF tilePoint(const QMouseEvent* event) const;
  qreal parentHeight() const;

  std::shared_ptr<QBTravexHost> hostModel_;
  QPointer<QBUIMonitorConfigurationView> configurationView_;
  std::unique_ptr<PHostViewController> myViewController_;
  QPointer<QVariantAnimation> animation_;
  QRectF currentFrame_;
  QPointF clickedPoint_;
  int animationID_ = 0;
  bool animationInProgress_ = false;
  bool draggable_ = false;
  bool enabled_ = true;
  bool isCurrentHost_ = false;
  bool connected_ = true;
  bool hotCorners_ = false;
  bool pressed_ = false;
};

}  // namespace prefpane
