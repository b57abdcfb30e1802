/*
 * Shows the devices as a grid of tiles inside a scroll area and fades from the old grid to the
 * new. updateLayoutForceViewOffsetX takes its measures from DeviceSelectorLayout, grows or shrinks
 * viewsArray_ to match contents_, and then places and fills the tiles by index. It has to picture
 * the old grid before it touches the tiles, because crossFadeFrom lays that picture over the
 * result. The remaining methods pass a delegate, an image or a state change on to the tiles that
 * still exist.
 */
#include "Mac/PreferencePane/Selector/DeviceSelectorCollectionView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "DeviceSelectorCollectionView";

// A view over the grid that fades to nothing and then goes.
void fadeOutAndRemove(QWidget* view, std::function<void()> then) {
  auto* effect = new QGraphicsOpacityEffect(view);
  effect->setOpacity(1.0);
  view->setGraphicsEffect(effect);
  // Effect and animation both belong to the view, so deleting it at the end of the fade takes them
  // along.
  auto* fade = new QPropertyAnimation(effect, "opacity", view);
  fade->setDuration(DeviceSelectorCollectionView::kCrossFadeMilliseconds);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  QObject::connect(fade, &QAbstractAnimation::finished, view, [view, then = std::move(then)] {
    // deleteLater waits for the event loop, so the view still exists while then() runs.
    view->deleteLater();
    if (then) then();
  });
  fade->start();
}

}  // namespace

DeviceSelectorCollectionView::DeviceSelectorCollectionView(const PaneResources& resources, QWidget* parent)
    : QWidget(parent), resources_(resources) {
  setObjectName("deviceCollectionView");
}

void DeviceSelectorCollectionView::setDelegate(DeviceSelectorDelegate* delegate) {
  // Remembered as well as passed on, since tiles made by a later layout take it from here.
  delegate_ = delegate;
  for (const auto& tile : viewsArray_)
    if (tile) tile->setDelegate(delegate);
}

void DeviceSelectorCollectionView::updateLayoutForceViewOffsetX(const Devices& devices, bool force,
                                                                double viewOffsetX) {
  const size_t n = devices.size();
  // Only the number of devices is compared; a caller with other devices in the same number must
  // pass force.
  if (!force && contents_.size() == n) return;
  contents_ = devices;
  QWidget* clip = parentWidget();
  // The parent of a scroll area's content is its viewport, so the area itself is two steps up.
  // Without a parent, the grid's own size is used below.
  if (auto* area = clip ? qobject_cast<QScrollArea*>(clip->parentWidget()) : nullptr) area->ensureVisible(0, 0, 0, 0);
  if (n == 0) return;

  const double W = (clip ? clip->width() : width()) + viewOffsetX;
  const double H = clip ? clip->height() : height();
  const QSizeF tile = DeviceSelectorLayout::tileSize(n, W, H);
  paneLog(kTag, 3, "-- layout of %zu devices: tiles %.1f x %.1f in %.1f x %.1f", n, tile.width(), tile.height(), W, H);

  std::optional<QPixmap> snapshot;
  // Taken before any tile changes. A grid that is hidden, has no tiles yet or is itself a window
  // changes without a fade.
  if (window() != this && isVisible() && !viewsArray_.empty()) snapshot = grab();

  const double ratio = DeviceSelectorLayout::imageRatio(n);
  for (const auto& device : contents_) device->imageScalingFactor = ratio;

  while (viewsArray_.size() < n) {
    auto* view = new DeviceSelectorItemView(resources_, this);
    view->setDelegate(delegate_);
    view->show();
    viewsArray_.emplace_back(view);
  }
  while (viewsArray_.size() > n) {
    // The tile may already have been deleted elsewhere; the pointer is then null and only the
    // entry is dropped.
    if (QPointer<DeviceSelectorItemView> surplus = viewsArray_.back()) {
      surplus->setDevice(nullptr);
      surplus->deleteLater();
    }
    viewsArray_.pop_back();
  }

  const DeviceSelectorLayout::Button button = DeviceSelectorLayout::buttonFor(n);
  // The factor is relative to the normal image: ratios of 0.5 normal and 0.6 under the pointer
  // would give 1.2.
  const double hoverFactor = DeviceSelectorLayout::hoverImageRatio(n) / ratio;
  for (size_t i = 0; i < n; ++i) {
    DeviceSelectorItemView* view = viewsArray_[i];
    const size_t column = i % DeviceSelectorLayout::kColumns, row = i / DeviceSelectorLayout::kColumns;
    view->setConfigureNowButtonSize(button.size, button.titleSize);
    view->setHoverFactor(hoverFactor);
    // Each position is rounded from its exact value, so errors do not add up: tiles 33.4 wide
    // start at 0, 33 and 67.
    view->setGeometry(qRound(column * tile.width()), qRound(row * tile.height()), qRound(tile.width()),
                      qRound(tile.height()));
    view->setDevice(contents_[i]);
  }
  // Must precede the fade, whose two layers take their size from rect().
  resize(qRound(W), int(DeviceSelectorLayout::gridHeight(n, tile.height())));
  if (snapshot) crossFadeFrom(*snapshot);
}

// The old grid over black over the new one: the old fades to black, then the black fades.
void DeviceSelectorCollectionView::crossFadeFrom(const QPixmap& snapshot) {
  auto* black = new QWidget(this);
  black->setObjectName("gridFadeBlack");
  QPalette palette = black->palette();
  palette.setColor(QPalette::Window, CorvaneAdditions::ostrelBlack());
  black->setPalette(palette);
  black->setAutoFillBackground(true);
  black->setGeometry(rect());
  black->setAttribute(Qt::WA_TransparentForMouseEvents);  // the tiles below still answer the pointer
  black->show();
  // Made after the black layer and therefore stacked above it, as later siblings are.
  auto* old = new QLabel(this);
  old->setObjectName("gridFadeSnapshot");
  old->setPixmap(snapshot);
  old->setGeometry(rect());
  old->setAttribute(Qt::WA_TransparentForMouseEvents);
  old->show();
  // The black layer could be destroyed before the first fade ends; the guarded pointer then reads
  // null and the second fade is skipped.
  QPointer<QWidget> blackView = black;
  fadeOutAndRemove(old, [blackView] {
    if (blackView) fadeOutAndRemove(blackView, {});
  });
}

void DeviceSelectorCollectionView::updateSelectorImageForPid(const std::optional<QPixmap>& image, std::uint32_t pid) {
  // Does not stop at the first match, so several devices of the same model all get the image.
  for (const auto& tile : viewsArray_)
    if (tile && tile->device() && tile->device()->modelId == pid) tile->updateImage(image);
}

void DeviceSelectorCollectionView::devicesChanged() {
  for (const auto& tile : viewsArray_)
    if (tile) tile->deviceStateChanged();
}

}  // namespace prefpane
