/*
 * Shows the paired, configured computers as tiles in a 3 by 3 grid and lets the user rearrange
 * them by dragging. The bridges stored in the hosts are the source of the arrangement:
 * updateHostLayoutArray() derives the grid from them, and setTravexConfiguration() derives the
 * tiles from the grid. A drag runs onHostMouseDown(), onHostMouseDragged() and onHostMouseUp(); it
 * rewrites bridges in the shared configuration as it goes, and the release lays the tiles out
 * again and tells the delegate. Grid rows and tile frames count upwards; painting and mouse events
 * convert to and from widget coordinates.
 */
#include "Mac/PreferencePane/Pages/Travex/QBUIMonitorConfigurationView.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Pages/Travex/PHighlightingOverlayWindowController.h"
#include "Mac/PreferencePane/Pages/Travex/PHostView.h"
#include "Mac/PreferencePane/Pages/Travex/QBUIAddHostLayer.h"
#include "Mac/PreferencePane/Pages/Travex/UnflippedGeometry.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "QBUIMonitorConfiguration";
constexpr int kGridSize = 3;
constexpr const char* kSides[] = {"left", "right", "top", "bottom"};
// Models that reach two computers, not three.
constexpr std::uint32_t kTwoHostModels[] = {0x6B01D, 0x6B01B};
// The host name in a tile's menu view shows only above this height: tiles 135 or 162 high have it,
// those 102 high do not.
constexpr float kMaxLabelledTileHeight = 125;

// Tile sizes by the arrangement's extent.
struct TileSize {
  int vertical;      // 0: any
  int horizontal;    // 0: any
  QSizeF size;
};
// The first matching row wins, so the catch-all has to stay last. Three hosts in a column get 140
// by 102, three in a row or around a corner 177 by 135, and two side by side 230 by 162.
const TileSize kTileSizes[] = {
    {3, 0, QSizeF(140, 102)},
    {2, 0, QSizeF(177, 135)},
    {0, 3, QSizeF(177, 135)},
    {0, 0, QSizeF(230, 162)},
};

const char* changedText(bool changed) { return changed ? "changed" : "not changed"; }
// Bridges and monitors are not compared, so a configuration that differs only in its arrangement
// keeps its tiles.
bool sameHost(const QBTravexHost& a, const QBTravexHost& b) {
  return a.hostName() == b.hostName() && a.hostIndex() == b.hostIndex() && a.status() == b.status() &&
         a.configured() == b.configured();
}
QPointF centre(const QRectF& r) { return QPointF(r.x() + r.width() / 2, r.y() + r.height() / 2); }
// The text belongs to the host model, so use it at once, as the log calls do, and do not keep it.
const char* nameOf(const PHostView* view) {
  return view && view->hostModel() ? view->hostModel()->hostName().c_str() : "";
}

}  // namespace

QBUIMonitorConfigurationView::QBUIMonitorConfigurationView(const QBUIDaemonInterface& link,
                                                           const PaneResources& resources, QWidget* parent)
    : QWidget(parent), link_(link), resources_(resources) {
  setObjectName("monitorConfigurationView");
  // Without tracking Qt sends moves only while a button is held, and mouseMoveEvent() ignores
  // those, so the add-host tile would not react to hovering.
  setMouseTracking(true);
}

QBUIMonitorConfigurationView::~QBUIMonitorConfigurationView() {
  // A fade stopped before its end does not emit finished(), so its handler does not erase from
  // forgottenOverlays_ during the loop.
  if (fadeOut_) fadeOut_->stop();
  for (ForgottenOverlay& f : forgottenOverlays_)
    if (f.animation) f.animation->stop();
}

// Settings from the mouse page.

void QBUIMonitorConfigurationView::setEnabled(bool enabled) {
  enabled_ = enabled;
  for (PHostView* view : hostViews_)
    if (view) view->setEnabled(enabled);
  if (addHostLayer_) addHostLayer_->setEnabled(enabled);
  update();
}

void QBUIMonitorConfigurationView::setHotCorners(bool hotCorners) {
  for (PHostView* view : hostViews_)
    if (view) view->setHotCorners(hotCorners);
}

void QBUIMonitorConfigurationView::setConnectedStateForHostIndexConnected(std::int64_t hostIndex, bool connected) {
  for (PHostView* view : hostViews_)
    if (view && view->hostModel() && view->hostModel()->hostIndex() == hostIndex) view->setConnected(connected);
}

// A position in the configuration's host list, 0 to 2, used by updateBridgeHighlighting(); the
// active index is instead compared with each host's own hostIndex().
void QBUIMonitorConfigurationView::setPairedHostIndex(std::int64_t index) { pairedHostIndex_ = index; }

void QBUIMonitorConfigurationView::setActiveHostIndex(std::int64_t index) {
  activeHostIndex_ = index;
  for (PHostView* view : hostViews_)
    if (view) view->setIsCurrentHost(view->hostModel() && view->hostModel()->hostIndex() == index);
  layoutPass();
}

// From the tiles.

void QBUIMonitorConfigurationView::modelChanged(const std::shared_ptr<QBTravexHost>& host) {
  if (delegate_ && configuration_) delegate_->monitorDragDidEndWithUpdatedConfiguration(host.get(), *configuration_);
}

void QBUIMonitorConfigurationView::onDeleteHostClicked(const std::shared_ptr<QBTravexHost>& host) {
  if (delegate_ && host) delegate_->onDeleteHostClicked(*host);
}

void QBUIMonitorConfigurationView::onAddHostClicked() {
  paneLog(kTag, 3, "[QBUIMonitorConfigurationView onAddHostClicked]");
  if (delegate_) delegate_->onAddHostClicked();
}

// The arrangement.

int QBUIMonitorConfigurationView::pairedConfiguredHosts() const {
  return configuration_ ? configuration_->numberOfPairedConfiguredHosts() : 0;
}

// Places the paired, configured hosts by their bridges: a host goes next to one that is already in
// the grid, on the side its bridge implies. Take hosts 0, 1 and 2 standing as 0, 2, 1 from left to
// right. The first pass puts 0 at column 0, finds no neighbour for 1 and puts 2 at column 1; the
// second pass then finds 2 for host 1 and puts it at column 2. A host that fits nowhere in two
// passes stays out of the grid.
void QBUIMonitorConfigurationView::updateHostLayoutArray() {
  grid_ = corv::CRL2DArray<QBTravexHost>(kGridSize, kGridSize);
  const int wanted = pairedConfiguredHosts();
  paneLog(kTag, 3, "-- there are %d paired hosts to add", wanted);
  if (wanted == 0) return;
  // Kept from host to host: a host whose neighbours are not placed yet tries the previous cell,
  // usually finds it taken and waits for the second pass.
  std::int64_t row = 0, column = 0, lastRow = 0, lastColumn = 0;
  int placed = 0;
  for (int attempt = 1; attempt >= 0; --attempt) {
    paneLog(kTag, 3, "-- We have %d more attempts to layout the hosts.", attempt);
    for (const std::shared_ptr<QBTravexHost>& host : configuration_->hosts()) {
      if (host->status() == 0 || !host->configured()) {
        paneLog(kTag, 3, "-- host %d is not paired or configured.", static_cast<int>(host->hostIndex()));
        continue;
      }
      std::shared_ptr<QBTravexBridge> found;
      for (const auto& bridge : host->bridges()) {
        const auto matches = grid_.matchingObjects([&](const std::shared_ptr<QBTravexHost>& cell) {
          return cell && cell->hostIndex() == bridge->targetHostIndex();
        });
        if (matches.size() != 1) continue;
        found = bridge;
        lastRow = matches.front().row;
        lastColumn = matches.front().column;
        paneLog(kTag, 3, "--   found connected host at coordinates (%d, %d)", static_cast<int>(lastColumn),
                static_cast<int>(lastRow));
        break;
      }
      if (found) {
        const std::string& edge = found->edge();
        // The bridge leaves this host on the named edge, so the host stands on the opposite side
        // of its neighbour: a bridge on its left edge to a host in column 0 gives column 1. Row 0
        // is the lowest, so a bridge on its top edge gives the row below the neighbour.
        if (edge == "left") column = lastColumn + 1, row = lastRow;
        else if (edge == "right") column = lastColumn - 1, row = lastRow;
        else if (edge == "top") row = lastRow - 1, column = lastColumn;
        else if (edge == "bottom") row = lastRow + 1, column = lastColumn;
        // The neighbour stood in column 0. Shifting the placed hosts frees that column: host 1
        // placed left of host 0 ends with 1 in column 0 and 0 in column 1. The opposite overflow,
        // column 3, is not shifted but rejected below.
        if (column == -1) {
          grid_.shiftColumns(1);
          column = 0;
          paneLog(kTag, 3, "--   shifting by 1 column to the right");
        }
        if (row == -1) {
          grid_.shiftRows(1);
          row = 0;
          paneLog(kTag, 3, "--   shifting by 1 row to the top");
        }
      } else if (placed > 0 && host->bridges().empty() && column < 2) {
        ++column;
        paneLog(kTag, 3, "--   adding host on right side of previously added host");
      }
      // Bridges that contradict each other can point past the grid: such a host is left out.
      if (row < 0 || row >= kGridSize || column < 0 || column >= kGridSize) {
        paneLog(kTag, 0, "--   cannot add host at (%d, %d) because it lies outside the arrangement.",
                static_cast<int>(column), static_cast<int>(row));
        continue;
      }
      // A host placed in the first pass that lands on another free place in the second
      // (one without bridges moves right) keeps its first place: one cell per host.
      const bool placedAlready = !grid_.matchingObjects([&](const std::shared_ptr<QBTravexHost>& cell) {
                                       return cell == host;
                                     }).empty();
      try {
        if (placedAlready && !grid_.objectAt(row, column)) {
          paneLog(kTag, 3, "--   host %d was placed already.", static_cast<int>(host->hostIndex()));
          continue;
        }
        // In the second pass this is also the usual outcome for a host that already stands in this
        // very cell.
        if (grid_.objectAt(row, column)) {
          paneLog(kTag, 0, "--   cannot add host at (%d, %d) because another host was already added there.",
                  static_cast<int>(column), static_cast<int>(row));
          continue;
        }
        paneLog(kTag, 3, "--   going to add host at (%d, %d)", static_cast<int>(column), static_cast<int>(row));
        grid_.setObject(host, row, column);
      } catch (const std::out_of_range& e) {
        paneLog(kTag, 0, "--   %s", e.what());
        continue;
      }
      dumpArray();
      if (++placed == wanted) {
        paneLog(kTag, 3, "-- reached %d added hosts. Exiting loop.", placed);
        return;
      }
    }
  }
}

// Measures the box around the occupied cells, not their number: three hosts around a corner give 2
// by 2, and hosts in columns 1 and 2 of one row give 2 by 1.
Size2D QBUIMonitorConfigurationView::numberOfHostsOnBothDimensions() const {
  const auto cells = grid_.matchingObjects([](const std::shared_ptr<QBTravexHost>& cell) { return cell != nullptr; });
  if (cells.empty()) {
    paneLog(kTag, 3, "-- 2D host array is empty!");
    return {};
  }
  std::int64_t minColumn = std::numeric_limits<std::int64_t>::max(), maxColumn = -1;
  std::int64_t minRow = std::numeric_limits<std::int64_t>::max(), maxRow = -1;
  for (const auto& cell : cells) {
    minColumn = std::min(minColumn, cell.column);
    maxColumn = std::max(maxColumn, cell.column);
    minRow = std::min(minRow, cell.row);
    maxRow = std::max(maxRow, cell.row);
  }
  const Size2D size{static_cast<int>(maxColumn - minColumn + 1), static_cast<int>(maxRow - minRow + 1)};
  paneLog(kTag, 3, "-- there are %d hosts horizontally and %d hosts vertically", size.horizontal, size.vertical);
  return size;
}

int QBUIMonitorConfigurationView::highestNumberOfMonitorsOnEitherDimension() const {
  const Size2D size = numberOfHostsOnBothDimensions();
  const int highest = std::max(size.horizontal, size.vertical);
  paneLog(kTag, 3, "-- highest number of hosts is: %d", highest);
  return highest;
}

QSizeF QBUIMonitorConfigurationView::hostViewSizeForArrangement(Size2D arrangement) {
  for (const TileSize& t : kTileSizes)
    if ((t.vertical == 0 || t.vertical == arrangement.vertical) &&
        (t.horizontal == 0 || t.horizontal == arrangement.horizontal))
      return t.size;
  return kTileSizes[std::size(kTileSizes) - 1].size;
}

// Tells whether the tiles can be kept for this configuration. The count runs over pairs of host
// and tile and has to equal the number of paired, configured hosts exactly. A counted host without
// monitors gets no tile, so the numbers differ and the tiles are built anew.
bool QBUIMonitorConfigurationView::doLayersMatch(const QBTravexConfiguration& configuration) const {
  const int wanted = configuration.numberOfPairedConfiguredHosts();
  if (static_cast<int>(hostViews_.size()) != wanted) {
    paneLog(kTag, 3, "-- there are %d paired/configured hosts but %d layers. Layer counts don't match, need recreating.",
            wanted, static_cast<int>(hostViews_.size()));
    return false;
  }
  int matching = 0;
  for (const auto& host : configuration.hosts())
    for (PHostView* view : hostViews_)
      if (view && view->hostModel() && sameHost(*view->hostModel(), *host)) {
        paneLog(kTag, 3, "-- host %s matches", host->hostName().c_str());
        ++matching;
      }
  if (matching == wanted) paneLog(kTag, 3, "-- all %d hosts match", matching);
  else paneLog(kTag, 3, "-- only %d out of %d hosts match", matching, wanted);
  return matching == wanted;
}

PHostView* QBUIMonitorConfigurationView::viewFromHost(const QBTravexHost* host) const {
  for (PHostView* view : hostViews_)
    if (view && view->hostModel().get() == host) return view;
  return nullptr;
}

// Takes over a configuration and brings tiles, grid, bridges and add-host tile in line with it.
// Null counts as an empty configuration, so configuration_ is set from here on. The release of a
// drag passes the current configuration back in to settle the tiles in their cells.
void QBUIMonitorConfigurationView::setTravexConfiguration(std::shared_ptr<QBTravexConfiguration> configuration) {
  if (!configuration) configuration = std::make_shared<QBTravexConfiguration>();
  if (doLayersMatch(*configuration)) {
    for (PHostView* view : hostViews_) {
      if (!view || !view->hostModel()) continue;
      // The kept tiles switch to the equal host objects of the new configuration. viewFromHost()
      // compares by identity and would otherwise miss them, and the host would get a second tile.
      for (const auto& host : configuration->hosts())
        if (sameHost(*view->hostModel(), *host)) {
          view->setHostModel(host);
          break;
        }
    }
  } else {
    for (PHostView* view : hostViews_) {
      if (!view) continue;
      // Later: the tile may be handling the event that led here. Until then it is a
      // hidden child, and goes with this view at the latest.
      view->hide();
      view->deleteLater();
    }
    hostViews_.clear();
  }
  configuration_ = std::move(configuration);

  // Has to be read before updateHostLayoutArray() replaces the grid.
  const Size2D previous = numberOfHostsOnBothDimensions();
  updateHostLayoutArray();
  const Size2D current = numberOfHostsOnBothDimensions();
  const bool changed = !(previous == current);
  paneLog(kTag, 3, "-- Previous array size: (%d, %d) - Current array size: (%d, %d) / Array size has %s",
          previous.horizontal, previous.vertical, current.horizontal, current.vertical, changedText(changed));

  const QSizeF tile = hostViewSizeForArrangement(current);
  const float w = static_cast<float>(tile.width()), h = static_cast<float>(tile.height());
  // Centres the arrangement. Two tiles of 230 by 162 side by side in a view of 600 by 300 give ox
  // (600 - 460) / 2 = 70 and oy (300 - 162) / 2 = 69, so the tiles start at x 70 and x 300.
  const float ox = (static_cast<float>(width()) - static_cast<float>(current.horizontal) * w) * 0.5f;
  const float oy = (static_cast<float>(height()) - static_cast<float>(current.vertical) * h) * 0.5f;
  const int wanted = configuration_->numberOfPairedConfiguredHosts();
  for (std::int64_t r = 0; r < grid_.numberOfRows(); ++r) {
    for (std::int64_t c = 0; c < grid_.numberOfColumns(); ++c) {
      const std::shared_ptr<QBTravexHost>& host = grid_.objectAt(r, c);
      if (!host || host->monitors().empty()) continue;
      paneLog(kTag, 3, "Going through host: %s", host->hostName().c_str());
      const QRectF target(static_cast<float>(c) * w + ox, static_cast<float>(r) * h + oy, w, h);
      PHostView* view = viewFromHost(host.get());
      if (view) {
        // A changed extent can change the tile size even where the corner stays, so it forces the
        // move too.
        const bool move = view->targetFrame().topLeft() != target.topLeft() || changed;
        paneLog(kTag, 3, "Updating existing host layer: %s - repositioning: %s", host->hostName().c_str(),
                move ? "needed" : "not needed");
        if (move) view->animatedSetFrame(target, kRepositionDurationMs);
      } else {
        paneLog(kTag, 3, "Creating host layer: %s", host->hostName().c_str());
        view = new PHostView(target, host, this);
        hostViews_.emplace_back(view);
        view->show();
        paneLog(kTag, 3, "Settings host %d at frame (%f, %f, %f, %f)", static_cast<int>(host->hostIndex()), target.x(),
                target.y(), target.width(), target.height());
      }
      if (PHostViewController* controller = view->myViewController())
        controller->HostNameInMenuViewOutlet->setVisible(h > kMaxLabelledTileHeight);
      view->setIsCurrentHost(host->hostIndex() == activeHostIndex_);
      view->enableRemove(wanted != 1);
    }
  }
  // Comes after the loop because new tiles need their bridges shown, and layoutPass() decides on
  // the add-host tile by the number of tiles.
  updateBridgeLayersVisibility();
  layoutPass();
  update();
}

void QBUIMonitorConfigurationView::updateBridgeLayersVisibility() {
  for (PHostView* view : hostViews_) {
    if (!view) continue;
    // Cleared first, since a removed bridge is no longer in the list to switch its side off.
    for (const char* side : kSides) view->showBridge(side, false);
    if (view->hostModel())
      for (const auto& bridge : view->hostModel()->bridges()) view->showBridge(bridge->edge(), true);
  }
}

void QBUIMonitorConfigurationView::dumpArray() const {
  // Prints the top row first, because row 0 is the lowest. A lone host with index 0 ends the dump
  // with "[ 0 ] [ - ] [ - ]".
  for (std::int64_t r = grid_.numberOfRows() - 1; r >= 0; --r) {
    std::string line;
    for (std::int64_t c = 0; c < grid_.numberOfColumns(); ++c) {
      const auto& host = grid_.objectAt(r, c);
      line += host ? "[ " + std::to_string(host->hostIndex()) + " ] " : std::string("[ - ] ");
    }
    paneLog(kTag, 3, "%s", line.c_str());
  }
}

// Creates the add-host tile once the view has a size, then sets whether it shows and in which
// colour. It reads the number of tiles, the active host and the delegate's model, so run it after
// a change to one of these.
void QBUIMonitorConfigurationView::layoutPass() {
  if (!addHostLayer_ && width() > 0 && height() > 0) {
    paneLog(kTag, 3, "-- need to create '+' layer");
    addHostLayer_ = std::make_unique<QBUIAddHostLayer>();
    // In a view of 600 by 300 the tile is 300 / 3 - 8 = 92 high and its centre lies at x 569, y
    // 150; the frame then runs from x 544 to 594, 6 points from the right edge.
    const double tileHeight = height() / 3.0 - 8;
    const double centreX = width() - 50 / 2.0 - 6, centreY = height() / 2.0;
    addHostLayer_->setFrame(QRectF(centreX - 25, centreY - tileHeight / 2, 50, tileHeight));
    addHostLayer_->setUnhoveredBackgroundColor(std::nullopt);
    addHostLayer_->setHoveredBackgroundColor(QColor(Qt::gray));
    addHostLayer_->prepareLayer();
    addHostLayer_->setTarget(this);
    // The captured view is also the target, and a queued action is dropped with its target, so the
    // action does not run after the view is gone.
    addHostLayer_->setAction([this](QBUIClickableLayer*) { onAddHostClicked(); });
    addHostLayer_->setHidden(true);
    addHostLayer_->setEnabled(enabled_);
  }
  if (!addHostLayer_) return;
  const std::uint32_t model = delegate_ ? delegate_->modelId() : 0;
  const bool twoHosts = std::find(std::begin(kTwoHostModels), std::end(kTwoHostModels), model) != std::end(kTwoHostModels);
  const std::size_t most = twoHosts ? 2 : 3;
  // Hides the tile once the mouse has all the computers it can reach: two tiles for the listed
  // models, three for others and when there is no delegate.
  addHostLayer_->setHidden(hostViews_.size() >= most);
  bool activeUnconfigured = false;
  if (configuration_)
    for (const auto& host : configuration_->hosts())
      activeUnconfigured = activeUnconfigured || (host->hostIndex() == activeHostIndex_ && !host->configured());
  addHostLayer_->setUnhoveredBackgroundColor(activeUnconfigured ? std::optional<QColor>(CorvaneAdditions::ostrelCiano())
                                                                : std::nullopt);
  update();
}

void QBUIMonitorConfigurationView::paintEvent(QPaintEvent*) {
  if (!addHostLayer_ || addHostLayer_->hidden()) return;
  QPainter painter(this);
  addHostLayer_->paint(painter, unflipped::toWidgetRect(addHostLayer_->frame(), height()));
}

void QBUIMonitorConfigurationView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPass();
}

void QBUIMonitorConfigurationView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  layoutPass();
}

// Mouse events over the view go to the add-host tile while it shows.

QPointF QBUIMonitorConfigurationView::unflippedPosition(QPointF widgetPosition) const {
  return unflipped::fromWidgetPoint(widgetPosition, height());
}

bool QBUIMonitorConfigurationView::forwardsToAddHost() const { return addHostLayer_ && !addHostLayer_->hidden(); }

void QBUIMonitorConfigurationView::mousePressEvent(QMouseEvent* event) {
  if (forwardsToAddHost() && enabled_) addHostLayer_->outerMouseDown(unflippedPosition(event->position()));
}

void QBUIMonitorConfigurationView::mouseReleaseEvent(QMouseEvent* event) {
  if (forwardsToAddHost()) addHostLayer_->outerMouseUp(unflippedPosition(event->position()));
}

void QBUIMonitorConfigurationView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::NoButton) return;  // a drag over the view does nothing
  if (!forwardsToAddHost()) return;
  addHostLayer_->outerMouseMoved(unflippedPosition(event->position()));
  // Hovering changes just a stored colour, so the view has to ask for the repaint.
  update();
}

void QBUIMonitorConfigurationView::enterEvent(QEnterEvent* event) {
  if (forwardsToAddHost()) addHostLayer_->outerMouseEntered(unflippedPosition(event->position()));
}

void QBUIMonitorConfigurationView::leaveEvent(QEvent*) {
  if (!forwardsToAddHost()) return;
  addHostLayer_->outerMouseExited(QPointF());
  update();
}

// Dragging.

std::vector<PHostView*> QBUIMonitorConfigurationView::otherHostsWhileDragging() const {
  std::vector<PHostView*> others;
  for (PHostView* view : hostViews_)
    if (view && view != dragged_) others.push_back(view);
  return others;
}

// Sets the reference that reachedThresholdToDetachHost() measures from: the centre at the press. A
// squeeze later replaces it with the centre of the gap.
void QBUIMonitorConfigurationView::updateCenterPoint() {
  draggedCenter_ = dragged_ ? centre(dragged_->targetFrame()) : QPointF();
}

void QBUIMonitorConfigurationView::onHostMouseDown(PHostView* view) {
  const int paired = pairedConfiguredHosts();
  if (paired < 2) {
    paneLog(kTag, 3, "[QBUIMonitorConfigurationView onHostMouseDown] - only %d hosts paired / configured. Not allowing dragging.",
            paired);
    view->setDraggable(false);
    return;
  }
  if (!view->draggable()) {
    paneLog(kTag, 3, "[QBUIMonitorConfigurationView onHostMouseDown] - host %s not draggable", nameOf(view));
    return;
  }
  closestWhileDragging_.reset();
  dragged_ = view;
  if (delegate_) delegate_->monitorDragDidStart(view->hostModel().get());
  // Sets the reference before the call below needs it. At the press the distance is 0, so a host
  // between two others is not detached yet.
  updateCenterPoint();
  snapHostsToFillHoles();
  // The overlay has to exist before updateBridgeHighlighting(), which sets no edges without it.
  showHighlightingOverlay(true);
  updateBridgeHighlighting();
}

void QBUIMonitorConfigurationView::onHostMouseDragged(PHostView* view) {
  const int paired = pairedConfiguredHosts();
  if (paired < 2) {
    paneLog(kTag, 3,
            "[QBUIMonitorConfigurationView onHostMouseDragged] - only %d hosts paired / configured. Not allowing dragging.",
            paired);
    return;
  }
  if (!view->draggable()) {
    paneLog(kTag, 3, "[QBUIMonitorConfigurationView onHostMouseDragged] - host %s not draggable", nameOf(view));
    return;
  }
  if (!dragged_) {
    paneLog(kTag, 0, "[QBUIMonitorConfigurationView onHostMouseDragged] - no monitor was clicked on. Ignoring.");
    return;
  }
  // The order matters. A dragged middle host must first be pulled far enough for the gap behind it
  // to close; until then the bridges stay as they are. A squeeze writes its own bridges, so the
  // nearest-host update is skipped for that move. After a squeeze the other two are no longer
  // bridged to each other, which puts the next move back at the first check.
  const bool holesFilled = snapHostsToFillHoles();
  const bool notSqueezed = squeezeHostBetweenOtherHosts();
  if (holesFilled && notSqueezed) updateBridgesWhileDraggingMonitorLayer();
  updateBridgeHighlighting();
}

void QBUIMonitorConfigurationView::onHostMouseUp(PHostView*) {
  clickingOnLayer_ = false;
  if (!dragged_) {
    paneLog(kTag, 0, "[QBUIMonitorConfigurationView onHostMouseUp] - no monitor was clicked on. Ignoring.");
    return;
  }
  const int paired = pairedConfiguredHosts();
  if (paired < 2) {
    paneLog(kTag, 3, "[QBUIMonitorConfigurationView onHostMouseUp] - only %d hosts paired / configured. Not allowing dragging.",
            paired);
    return;
  }
  const std::shared_ptr<QBTravexHost> host = dragged_->hostModel();
  // The bridges changed during the drag; laying out the same configuration again moves the tiles
  // from where they were dropped to their cells. The host is held above because this call can
  // replace the tiles.
  setTravexConfiguration(configuration_);
  if (delegate_) delegate_->monitorDragDidEndWithUpdatedConfiguration(host.get(), *configuration_);
  dragged_ = nullptr;
  showHighlightingOverlay(false);
}

// Measures how far the dragged tile's centre has moved, as a share of the tile's own size. With
// 0.5 and a tile of 177 by 135, more than 88.5 points sideways or 67.5 up or down is enough; one
// direction suffices. dragged_ must be set.
bool QBUIMonitorConfigurationView::reachedThresholdToDetachHost(double threshold) const {
  const QRectF t = dragged_->targetFrame();
  const double dx = std::abs(t.x() + t.width() / 2 - draggedCenter_.x()) / t.width();
  const double dy = std::abs(t.y() + t.height() / 2 - draggedCenter_.y()) / t.height();
  paneLog(kTag, 3, "[QBUIMonitorConfigurationView reachedThresholdToDetachHost] xThreshold = %g, yThreshold = %g", dx, dy);
  return dx > threshold || dy > threshold;
}

// Closes the gap a dragged middle host leaves behind. False means that the host has not been
// pulled far enough and the bridges must stay. Dragging the middle of a row finds the outer two
// unconnected and waits for the threshold, while dragging an outer one finds the rest connected
// and goes on at once.
bool QBUIMonitorConfigurationView::snapHostsToFillHoles() {
  const std::vector<PHostView*> others = otherHostsWhileDragging();
  if (others.size() == 1) {
    paneLog(kTag, 3, "-- there are 2 hosts. No need to check for would-be holes.");
    return true;
  }
  if (others.size() != 2 || !dragged_) return true;
  PHostView *a = others[0], *b = others[1];
  paneLog(kTag, 3, "-- there are 3 hosts. Need to check for would-be holes.");
  if (a->hostModel()->isConnectedTo(*b->hostModel())) {
    paneLog(kTag, 3, "-- host %s and %s are already connected. No holes would be created.", nameOf(a), nameOf(b));
    return true;
  }
  paneLog(kTag, 3, "-- host %s and %s are not already connected. A hole would be created.", nameOf(a), nameOf(b));
  const Size2D extent = numberOfHostsOnBothDimensions();
  double threshold = 0.25;
  // Around a corner a quarter of a tile is enough to detach; in a line it takes half.
  bool (QBUIMonitorConfigurationView::*snap)(PHostView*, PHostView*) = &QBUIMonitorConfigurationView::snapHostsFromDiagonal;
  if (extent.vertical == 1) {
    paneLog(kTag, 3, "-- remaining hosts are on the same horizontal line.");
    threshold = 0.5;
    snap = &QBUIMonitorConfigurationView::snapHostsHorizontally;
  } else if (extent.horizontal == 1) {
    paneLog(kTag, 3, "-- remaining hosts are on the same vertical line.");
    threshold = 0.5;
    snap = &QBUIMonitorConfigurationView::snapHostsVertically;
  } else {
    paneLog(kTag, 3, "-- remaining hosts are not on the same horizontal or vertical line. Lining them up horizontally.");
  }
  if (!reachedThresholdToDetachHost(threshold)) {
    paneLog(kTag, 3, "-- we haven't reached the threshold yet to detach the center host. NOT allowing updating bridges yet.");
    return false;
  }
  (this->*snap)(a, b);
  // The snap has changed the bridges, and later extents are measured on this grid.
  updateHostLayoutArray();
  return true;
}

// Starts from the target frame, not the animated one, so that moves made during a running
// animation add up.
void QBUIMonitorConfigurationView::moveBy(PHostView* view, QPointF delta) {
  view->animatedSetFrame(view->targetFrame().translated(delta), kRepositionDurationMs);
}

// Takes the dragged host out of a row and joins its two neighbours. With tiles 177 wide at x 0,
// 177 and 354, the left one moves to 88.5 and the right one to 265.5, so they touch and stay
// centred.
bool QBUIMonitorConfigurationView::snapHostsHorizontally(PHostView* a, PHostView* b) {
  QBTravexHost& d = *dragged_->hostModel();
  configuration_->removeBridgesBetweenHostAndHost(*a->hostModel(), d);
  configuration_->removeBridgesBetweenHostAndHost(*b->hostModel(), d);
  PHostView* left = a->targetFrame().x() < b->targetFrame().x() ? a : b;
  PHostView* right = left == a ? b : a;
  paneLog(kTag, 3, "-- we have [%s] [%s]", nameOf(left), nameOf(right));
  // Both directions are needed: isConnectedTo() asks for both, and with one missing the next mouse
  // move would take the two as unconnected again.
  left->hostModel()->addBridgeFromSide("right", *right->hostModel());
  right->hostModel()->addBridgeFromSide("left", *left->hostModel());
  moveBy(right, QPointF(-right->targetFrame().width() / 2, 0));
  moveBy(left, QPointF(left->targetFrame().width() / 2, 0));
  return true;
}

// The same for a column. The smaller y is the lower tile: with tiles 102 high at y 0, 102 and 204,
// the lower moves up to 51 and the upper down to 153.
bool QBUIMonitorConfigurationView::snapHostsVertically(PHostView* a, PHostView* b) {
  QBTravexHost& d = *dragged_->hostModel();
  configuration_->removeBridgesBetweenHostAndHost(*a->hostModel(), d);
  configuration_->removeBridgesBetweenHostAndHost(*b->hostModel(), d);
  PHostView* lower = a->targetFrame().y() < b->targetFrame().y() ? a : b;
  PHostView* upper = lower == a ? b : a;
  paneLog(kTag, 3, "-- we have [%s] [%s]", nameOf(lower), nameOf(upper));
  lower->hostModel()->addBridgeFromSide("top", *upper->hostModel());
  upper->hostModel()->addBridgeFromSide("bottom", *lower->hostModel());
  moveBy(upper, QPointF(0, -upper->targetFrame().height() / 2));
  moveBy(lower, QPointF(0, lower->targetFrame().height() / 2));
  return true;
}

// Takes the dragged host out of the corner of an arrangement. The left of the two others stays
// where it is and the right one moves to its height: with the left at (0, 0) and the right at
// (177, 135), the right one drops by 135 and stands beside it.
bool QBUIMonitorConfigurationView::snapHostsFromDiagonal(PHostView* a, PHostView* b) {
  QBTravexHost& d = *dragged_->hostModel();
  configuration_->removeBridgesBetweenHostAndHost(*a->hostModel(), d);
  configuration_->removeBridgesBetweenHostAndHost(*b->hostModel(), d);
  const double ax = a->targetFrame().x(), bx = b->targetFrame().x();
  PHostView* left = ax < bx ? a : bx < ax ? b : nullptr;
  PHostView* right = left == a ? b : left == b ? a : nullptr;
  paneLog(kTag, 3, "-- we have [%s] [%s]", nameOf(left), nameOf(right));
  if (!left) return true;
  left->hostModel()->addBridgeFromSide("right", *right->hostModel());
  right->hostModel()->addBridgeFromSide("left", *left->hostModel());
  moveBy(right, QPointF(0, left->targetFrame().y() - right->targetFrame().y()));
  return true;
}

// Puts the dragged host between the two others when it is held over their common border. False
// means that the squeeze took place and has written the bridges for this mouse move; true leaves
// them to updateBridgesWhileDraggingMonitorLayer().
bool QBUIMonitorConfigurationView::squeezeHostBetweenOtherHosts() {
  const std::vector<PHostView*> others = otherHostsWhileDragging();
  if (others.size() == 1) {
    paneLog(kTag, 3, "-- there are 2 hosts. Need 3 hosts for squeeze configuration.");
    return true;
  }
  if (others.size() != 2 || !dragged_) return true;
  PHostView *a = others[0], *b = others[1];
  paneLog(kTag, 3, "-- there are 3 hosts. Let's see if we can squeeze the dragged host between the 2 other ones.");
  QBTravexHost &ha = *a->hostModel(), &hb = *b->hostModel();
  if (!ha.findBridgeToHostIndex(hb.hostIndex()) || !hb.findBridgeToHostIndex(ha.hostIndex())) {
    paneLog(kTag, 3, "-- 2 other hosts are not connected. Cannot squeeze.");
    return true;
  }
  const QRectF fa = a->targetFrame(), fb = b->targetFrame();
  QPointF p;
  const bool horizontal = fa.y() == fb.y();
  const bool vertical = !horizontal && fa.x() == fb.x();
  if (horizontal) {
    paneLog(kTag, 3, "-- the 2 other hosts are laid out horizontally");
    // The larger x is the border between adjoining tiles: with tiles 177 wide at x 88.5 and 265.5
    // that is 265.5.
    p = QPointF(std::max(fa.x(), fb.x()), fa.y() + fa.height() / 2);
  } else if (vertical) {
    paneLog(kTag, 3, "-- the 2 other hosts are laid out vertically");
    p = QPointF(fa.x() + fa.width() / 2, std::max(fa.y(), fb.y()));
  }
  const QRectF t = dragged_->targetFrame();
  const double dx = std::abs(t.x() + t.width() / 2 - p.x()) / t.width();
  const double dy = std::abs(t.y() + t.height() / 2 - p.y()) / t.height();
  paneLog(kTag, 3, "-- squeeze xThreshold = %g, yThreshold = %g", dx, dy);
  // The centre has to be near in both directions: for a tile of 177 by 135, less than 53.1 across
  // and 40.5 up or down.
  if (dx >= 0.3 || dy >= 0.3) return true;
  paneLog(kTag, 3, "-- squeeze threshold met!");
  QBTravexHost& d = *dragged_->hostModel();
  // Old bridges go first, because addBridgeFromSide() appends without looking for one that is
  // there already. The dragged host may still be bridged to the host it was closest to on an
  // earlier move.
  if (closestWhileDragging_)
    for (PHostView* view : *closestWhileDragging_)
      if (view && view->hostModel()) configuration_->removeBridgesBetweenHostAndHost(d, *view->hostModel());
  configuration_->removeBridgesBetweenHostAndHost(ha, hb);
  if (horizontal) performHorizontalSqueeze(a, b);
  else if (vertical) performVerticalSqueeze(a, b);
  updateHostLayoutArray();
  updateBridgeLayersVisibility();
  return false;
}

// Opens a gap of one tile and bridges all three hosts in a row. With tiles 177 wide at x 88.5 and
// 265.5, the left moves to 0 and the right to 354.
void QBUIMonitorConfigurationView::performHorizontalSqueeze(PHostView* a, PHostView* b) {
  PHostView* left = b->targetFrame().x() > a->targetFrame().x() ? a : b;
  PHostView* right = left == a ? b : a;
  QBTravexHost& d = *dragged_->hostModel();
  left->hostModel()->addBridgeFromSide("right", d);
  right->hostModel()->addBridgeFromSide("left", d);
  d.addBridgeFromSide("left", *left->hostModel());
  d.addBridgeFromSide("right", *right->hostModel());
  moveBy(right, QPointF(right->targetFrame().width() / 2, 0));
  moveBy(left, QPointF(-left->targetFrame().width() / 2, 0));
  const QRectF l = left->targetFrame();
  // The centre of the gap, 1.5 tiles from the left tile's new origin: 0 + 265.5 in that example.
  // Detaching the host again is measured from here.
  draggedCenter_ = QPointF(l.x() + 1.5 * l.width(), l.y() + 0.5 * l.height());
}

void QBUIMonitorConfigurationView::performVerticalSqueeze(PHostView* a, PHostView* b) {
  PHostView* lower = b->targetFrame().y() > a->targetFrame().y() ? a : b;
  PHostView* upper = lower == a ? b : a;
  QBTravexHost& d = *dragged_->hostModel();
  paneLog(kTag, 3, "-- performing vertical squeeze");
  lower->hostModel()->addBridgeFromSide("top", d);
  upper->hostModel()->addBridgeFromSide("bottom", d);
  d.addBridgeFromSide("bottom", *lower->hostModel());
  d.addBridgeFromSide("top", *upper->hostModel());
  moveBy(upper, QPointF(0, upper->targetFrame().height() / 2));
  moveBy(lower, QPointF(0, -lower->targetFrame().height() / 2));
  const QRectF l = lower->targetFrame();
  // The gap lies above the lower tile, hence 1.5 heights from its bottom.
  draggedCenter_ = QPointF(l.x() + 0.5 * l.width(), l.y() + 1.5 * l.height());
}

std::string QBUIMonitorConfigurationView::oppositeSide(const std::string& side) {
  if (side == "left") return "right";
  if (side == "right") return "left";
  if (side == "top") return "bottom";
  if (side == "bottom") return "top";
  return "unknown";
}

// Names the side of the moving rectangle m that faces the stationary s. The four values are
// overlaps, negative when the two are apart on that side. With s at (0, 0) and m at (150, 20),
// both 177 by 135, l is 27, r 327, t 155 and b 115, so the result is "left": m stands to the right
// of s.
std::string QBUIMonitorConfigurationView::getClosestSideWithStationaryRectWithMovingRect(const QRectF& s,
                                                                                         const QRectF& m) {
  const double l = s.x() + s.width() - m.x();
  const double r = m.x() + m.width() - s.x();
  const double t = m.y() + m.height() - s.y();
  const double b = s.y() + s.height() - m.y();
  // Diagonal positions are settled by the order of these tests: m to the right of s gives "bottom"
  // when above it and "left" when below; m to the left gives "right" when above and "top" when
  // below.
  if (l < 0 && b >= 0) return "left";
  if (t < 0) return "top";
  if (r < 0) return "right";
  if (b < 0) return "bottom";
  // Overlapping both ways: the smallest overlap; equal ones in the order of the sides.
  const std::pair<double, const char*> overlaps[] = {{l, "left"}, {r, "right"}, {t, "top"}, {b, "bottom"}};
  const auto* smallest = &overlaps[0];
  for (const auto& o : overlaps)
    if (o.first < smallest->first) smallest = &o;
  return smallest->second;
}

// Bridges the dragged host to the nearest host that has room on the facing side, and drops its
// bridges to the host that was nearest before. It runs again and again during a drag, so it has to
// replace the pair of bridges, not add to it.
void QBUIMonitorConfigurationView::updateBridgesWhileDraggingMonitorLayer() {
  QBTravexHost& d = *dragged_->hostModel();
  const QRectF moving = dragged_->targetFrame();
  float best = 2.0f * static_cast<float>(width());
  PHostView* candidate = nullptr;
  for (PHostView* view : otherHostsWhileDragging()) {
    const QRectF stationary = view->targetFrame();
    const std::string side = getClosestSideWithStationaryRectWithMovingRect(stationary, moving);
    const std::string opposite = oppositeSide(side);
    const float ddx = static_cast<float>(stationary.x()) - static_cast<float>(moving.x());
    const float ddy = static_cast<float>(stationary.y()) - static_cast<float>(moving.y());
    const float dist = static_cast<float>(std::sqrt(static_cast<double>(ddx * ddx + ddy * ddy)));
    paneLog(kTag, 3, "-- distance to host: %s is %f on %s side", nameOf(view), dist, side.c_str());
    const auto facing = view->hostModel()->findBridgeToHostOnSide(opposite);
    // With A left of B and bridged to it, the right side of A is taken, so a host dragged to the
    // right of A does not attach to A there. A bridge already leading to the dragged host does not
    // count as taken.
    if (facing && facing->targetHostIndex() != d.hostIndex()) {
      paneLog(kTag, 3, "-- host %s already has a bridge on its %s side to another host: not a candidate", nameOf(view),
              opposite.c_str());
      continue;
    }
    if (dist < best) {
      best = dist;
      candidate = view;
    }
  }
  if (!candidate) {
    paneLog(kTag, 0, "-- no host candidate found - giving up!");
    return;
  }
  paneLog(kTag, 3, "-- Host %s has the closest distance (%f) to moving host %s", nameOf(candidate), best, nameOf(dragged_));
  const std::string side = getClosestSideWithStationaryRectWithMovingRect(candidate->targetFrame(), moving);
  const std::string opposite = oppositeSide(side);
  paneLog(kTag, 3, "-- Closest side (moving host) is: %s", side.c_str());
  paneLog(kTag, 3, "-- Closest side (stationary host) is: %s", opposite.c_str());
  // On the first update of a drag the list holds the candidate itself, so the loop below clears
  // the bridges these two had before.
  if (!closestWhileDragging_) {
    paneLog(kTag, 3, "-- ==> Setting initial array of closest hosts.");
    closestWhileDragging_ = std::vector<QPointer<PHostView>>{candidate};
  }
  for (PHostView* view : *closestWhileDragging_)
    if (view && view->hostModel()) configuration_->removeBridgesBetweenHostAndHost(d, *view->hostModel());
  closestWhileDragging_ = std::vector<QPointer<PHostView>>{candidate};
  // Each host names its own side: a host dragged to the right of the candidate gets a bridge on
  // its left, the candidate one on its right.
  candidate->hostModel()->addBridgeFromSide(opposite, d);
  d.addBridgeFromSide(side, *candidate->hostModel());
  updateBridgeLayersVisibility();
}

// The screen-edge overlay.

void QBUIMonitorConfigurationView::showHighlightingOverlay(bool show) {
  if (show) {
    paneLog(kTag, 3, "[QBUIMonitorConfigurationView showHighlightingOverlay(YES)]");
    if (fadeOut_) {
      paneLog(kTag, 3, "-- fade out animation still running, terminating it.");
      if (overlay_ && overlay_->window()) overlay_->window()->hide();
      // The finished handler looks its controller up in this list. Finding it there, it leaves
      // overlay_ alone, which by then is the new overlay.
      forgottenOverlays_.push_back(ForgottenOverlay{fadeOut_, overlay_});
      fadeOut_ = nullptr;
      overlay_.reset();
    } else {
      paneLog(kTag, 3, "-- fade out animation not presently running.");
    }
    overlay_ = std::make_shared<PHighlightingOverlayWindowController>();
    return;
  }
  paneLog(kTag, 3, "[QBUIMonitorConfigurationView showHighlightingOverlay(NO)]");
  std::shared_ptr<PHighlightingOverlayWindowController> controller = overlay_;
  if (!controller) return;
  auto* fade = new QPropertyAnimation(controller->window(), "windowOpacity", this);
  fade->setDuration(kFadeOutDurationMs);
  fade->setEasingCurve(QEasingCurve::Linear);
  fade->setEndValue(0.0);
  fadeOut_ = fade;
  paneLog(kTag, 3, "-- fade out animation started");
  // The captured controller keeps the window alive until the fade ends, even after overlay_ has
  // been replaced.
  connect(fade, &QAbstractAnimation::finished, this, [this, controller] {
    paneLog(kTag, 3, "-- highlight overlay fade out animation has ended");
    // Without a compositor the opacity does not show: the window goes at the end.
    if (controller->window()) controller->window()->hide();
    const auto forgotten = std::find_if(forgottenOverlays_.begin(), forgottenOverlays_.end(),
                                        [&](const ForgottenOverlay& f) { return f.controller == controller; });
    if (forgotten != forgottenOverlays_.end()) {
      paneLog(kTag, 3, "-- this is a forgotten animation. Removing it from temporary array.");
      forgottenOverlays_.erase(forgotten);
    } else {
      paneLog(kTag, 3, "-- not a forgotten animation. Releasing the highlight overlay controller.");
      fadeOut_ = nullptr;
      overlay_.reset();
    }
    paneLog(kTag, 3, "-- there are now %d entries in the forgotten animations array.",
            static_cast<int>(forgottenOverlays_.size()));
  });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Marks the screen edges on which the host at the paired position has a bridge. Needs a
// configuration, which a drag has.
void QBUIMonitorConfigurationView::updateBridgeHighlighting() {
  if (pairedHostIndex_ < 0 || pairedHostIndex_ > 2) {
    paneLog(kTag, 0, "[QBUIMonitorConfigurationView updateBridgeHighlighting] invalid current paired host index: %d",
            static_cast<int>(pairedHostIndex_));
    return;
  }
  const auto& hosts = configuration_->hosts();
  const std::size_t index = static_cast<std::size_t>(pairedHostIndex_);
  const QBTravexHost* host = index < hosts.size() ? hosts[index].get() : nullptr;
  if (!host) {
    paneLog(kTag, 0, "[QBUIMonitorConfigurationView updateBridgeHighlighting] nil host at index: %d",
            static_cast<int>(pairedHostIndex_));
    return;
  }
  // Collects all four sides before writing them, so an edge whose bridge moved away is switched
  // off and several bridges on one edge count once.
  bool on[std::size(kSides)] = {};
  for (const auto& bridge : host->bridges())
    for (std::size_t i = 0; i < std::size(kSides); ++i) on[i] = on[i] || bridge->edge() == kSides[i];
  if (!overlay_) return;
  for (std::size_t i = 0; i < std::size(kSides); ++i) overlay_->showBridgeForEdge(kSides[i], on[i]);
}

}  // namespace prefpane
