#pragma once
// The screen-arrangement editor of the cross-computer tab. From the bridges of the
// device's configuration it places each paired, configured computer in a grid of at most
// 3 x 3 places and shows one tile (PHostView) per placed computer with monitors, centred in
// the view, the current computer marked; an add-host tile sits at its right edge while the
// mouse has a free host slot. While the user drags a tile the editor closes the hole the
// tile leaves, slips it in between two neighbours or bridges it to its closest neighbour,
// shows on the real screen which edges of the paired computer lead elsewhere, and at the
// release rebuilds the arrangement and hands the configuration to its delegate to store.
// Geometry is kept in unflipped view coordinates (y up). Main thread only.

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/Utils/CRL2DArray.h"
#include "Mac/PreferencePane/Pages/Travex/PHostView.h"
#include "Mac/PreferencePane/Pages/Travex/QBTravexConfiguration.h"

class QAbstractAnimation;

namespace corv {
class QBAnalytics;
}

namespace prefpane {

class DeviceViewController;
class PaneResources;
class QBUIDaemonInterface;
class PHighlightingOverlayWindowController;
class QBUIAddHostLayer;

class QBUIMonitorConfigurationViewDelegate {
 public:
  virtual ~QBUIMonitorConfigurationViewDelegate() = default;
  virtual void monitorDragDidStart(QBTravexHost* host) = 0;
  virtual void monitorDragDidEndWithUpdatedConfiguration(QBTravexHost* host, QBTravexConfiguration& configuration) = 0;
  virtual void onDeleteHostClicked(QBTravexHost& host) = 0;
  virtual void onAddHostClicked() = 0;
  // The mouse's model id: some models reach two computers only.
  virtual std::uint32_t modelId() const = 0;
  // The page the window shows now (null: none, or no window), which a tile's commands count
  // for.
  virtual const DeviceViewController* pageShownByWindow() const { return nullptr; }
  // Where a tile's commands are recorded: the window's analytics (null: nowhere).
  virtual corv::QBAnalytics* analytics() const = 0;
};

// Columns and rows that the placed computers span.
struct Size2D {
  int horizontal = 0;
  int vertical = 0;
  bool operator==(const Size2D&) const = default;
};

class QBUIMonitorConfigurationView : public QWidget {
 public:
  static constexpr int kRepositionDurationMs = 250;
  static constexpr int kFadeOutDurationMs = 4000;

  // The tiles read the agent's preferences through `link` and the window's texts from
  // `resources`, which outlive the editor.
  QBUIMonitorConfigurationView(const QBUIDaemonInterface& link, const PaneResources& resources,
                               QWidget* parent = nullptr);
  ~QBUIMonitorConfigurationView() override;

  void setTravexConfiguration(std::shared_ptr<QBTravexConfiguration> configuration);
  QBTravexConfiguration* travexConfiguration() const { return configuration_.get(); }
  const QBUIDaemonInterface& agentLink() const { return link_; }
  const PaneResources& resources() const { return resources_; }
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setHotCorners(bool hotCorners);
  void setConnectedStateForHostIndexConnected(std::int64_t hostIndex, bool connected);
  void setPairedHostIndex(std::int64_t index);
  std::int64_t pairedHostIndex() const { return pairedHostIndex_; }
  void setActiveHostIndex(std::int64_t index);  // -1: no computer is current
  std::int64_t activeHostIndex() const { return activeHostIndex_; }
  void setDelegate(QBUIMonitorConfigurationViewDelegate* delegate) { delegate_ = delegate; }
  QBUIMonitorConfigurationViewDelegate* delegate() const { return delegate_; }

  // From the tiles' controllers.
  void modelChanged(const std::shared_ptr<QBTravexHost>& host);
  void onDeleteHostClicked(const std::shared_ptr<QBTravexHost>& host);
  void onAddHostClicked();
  // From the tiles while dragged.
  void onHostMouseDown(PHostView* view);
  void onHostMouseDragged(PHostView* view);
  void onHostMouseUp(PHostView* view);

  // The arrangement.
  const std::vector<QPointer<PHostView>>& travexHostViewList() const { return hostViews_; }
  const corv::CRL2DArray<QBTravexHost>& hostsArray() const { return grid_; }
  Size2D numberOfHostsOnBothDimensions() const;
  int highestNumberOfMonitorsOnEitherDimension() const;
  static QSizeF hostViewSizeForArrangement(Size2D arrangement);
  bool doLayersMatch(const QBTravexConfiguration& configuration) const;
  PHostView* viewFromHost(const QBTravexHost* host) const;
  void updateHostLayoutArray();
  void updateBridgeLayersVisibility();
  void dumpArray() const;
  // Creates the add-host tile on the first call; sets its visibility and background.
  void layoutPass();
  QBUIAddHostLayer* addHostLayer() const { return addHostLayer_.get(); }

  // The drag.
  PHostView* hostViewBeingDragged() const { return dragged_; }
  QPointF draggedMonitorCenterPoint() const { return draggedCenter_; }
  PHighlightingOverlayWindowController* highlightingOverlayWindowController() const { return overlay_.get(); }
  std::size_t forgettableHighlightOverlayCount() const { return forgottenOverlays_.size(); }
  static std::string oppositeSide(const std::string& side);
  static std::string getClosestSideWithStationaryRectWithMovingRect(const QRectF& stationary, const QRectF& moving);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct ForgottenOverlay {
    QPointer<QAbstractAnimation> animation;
    std::shared_ptr<PHighlightingOverlayWindowController> controller;
  };

  int pairedConfiguredHosts() const;
  std::vector<PHostView*> otherHostsWhileDragging() const;
  void updateCenterPoint();
  bool snapHostsToFillHoles();
  bool reachedThresholdToDetachHost(double threshold) const;
  bool snapHostsHorizontally(PHostView* a, PHostView* b);
  bool snapHostsVertically(PHostView* a, PHostView* b);
  bool snapHostsFromDiagonal(PHostView* a, PHostView* b);
  bool squeezeHostBetweenOtherHosts();
  void performHorizontalSqueeze(PHostView* a, PHostView* b);
  void performVerticalSqueeze(PHostView* a, PHostView* b);
  void updateBridgesWhileDraggingMonitorLayer();
  void showHighlightingOverlay(bool show);
  void updateBridgeHighlighting();
  void moveBy(PHostView* view, QPointF delta);
  QPointF unflippedPosition(QPointF widgetPosition) const;
  bool forwardsToAddHost() const;

  const QBUIDaemonInterface& link_;
  const PaneResources& resources_;
  std::shared_ptr<QBTravexConfiguration> configuration_;
  QBUIMonitorConfigurationViewDelegate* delegate_ = nullptr;
  std::vector<QPointer<PHostView>> hostViews_;
  corv::CRL2DArray<QBTravexHost> grid_{3, 3};
  std::unique_ptr<QBUIAddHostLayer> addHostLayer_;
  std::int64_t pairedHostIndex_ = -1;
  std::int64_t activeHostIndex_ = -1;
  bool enabled_ = true;

  QPointer<PHostView> dragged_;
  QPointF draggedCenter_;
  std::optional<std::vector<QPointer<PHostView>>> closestWhileDragging_;
  bool clickingOnLayer_ = false;
  std::shared_ptr<PHighlightingOverlayWindowController> overlay_;
  QPointer<QAbstractAnimation> fadeOut_;
  std::vector<ForgottenOverlay> forgottenOverlays_;
};

}  // namespace prefpane
