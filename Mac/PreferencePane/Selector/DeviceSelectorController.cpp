/*
 * Builds the selector page as a scroll area around a grid of tiles and keeps the grid in step with
 * the shell's device list. Device events and viewport resizes run into resizeDeviceSelector or
 * followDeviceList, which hand the list to the grid. Hovers come back from the tiles through the
 * delegate methods, wait in hovered_ for a timer, and then become the active device; a click
 * settles a waiting hover at once and switches the page. The grid exists once loadView has run,
 * and until then the layout methods do nothing.
 */
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"

#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "Mac/CorvUIControls/NamedImages.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Pages/PageShell.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "DeviceSelectorController";

// Runs a block each time the watched view changes size.
class ResizeWatcher final : public QObject {
 public:
  // The watcher is a child of the view it watches, so it is deleted along with it.
  ResizeWatcher(QWidget* view, std::function<void()> resized) : QObject(view), resized_(std::move(resized)) {
    view->installEventFilter(this);
  }
  // Returning false lets the resize go on to the view itself after the block has run.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize) resized_();
    return false;
  }

 private:
  std::function<void()> resized_;
};

}  // namespace

DeviceSelectorController::~DeviceSelectorController() {
  *alive_ = false;
  if (showActiveDeviceTimer_) showActiveDeviceTimer_->cancel();
  // The grid belongs to its parent widget and may outlive this page, so it must not keep a
  // delegate pointer to it. If the widgets went first, grid_ already reads null.
  if (grid_) grid_->setDelegate(nullptr);
}

DeviceSelectorCollectionView::Devices DeviceSelectorController::listedDevices() const {
  // Without a shell the list is empty, which the layout code handles as zero devices.
  const PageShell* pane = shell();
  return pane ? pane->devices() : DeviceSelectorCollectionView::Devices{};
}

QWidget* DeviceSelectorController::loadView() {
  QWidget* view = DeviceViewController::loadView();
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  scrollView_ = new QScrollArea(view);
  scrollView_->setObjectName("deviceCollectionScrollView");
  scrollView_->setFrameShape(QFrame::NoFrame);
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area must leave the grid's size alone, because that size follows from the number of
  // devices.
  scrollView_->setWidgetResizable(false);
  grid_ = new DeviceSelectorCollectionView(resources());
  grid_->setDelegate(this);
  scrollView_->setWidget(grid_);
  layout->addWidget(scrollView_);
  new ResizeWatcher(scrollView_->viewport(), [this] { resizeDeviceSelector(true); });
  // The scroller policy and margin are set first, without a layout; followDeviceList then fills
  // the grid.
  resizeDeviceSelector(false);
  followDeviceList();
  return view;
}

void DeviceSelectorController::followDeviceList() {
  if (grid_) grid_->updateLayoutForceViewOffsetX(listedDevices(), false, 0);
}

// The offset corrects a viewport whose width has not yet caught up with the scroller. With seven
// devices, a root 800 wide and a scroller 15 wide, the allowance is 15 + 23 = 38. A viewport still
// 800 wide gives 800 - 38 - 800 = -38, so tiles are sized for 762; once the viewport is 762 wide
// the offset is 0.
void DeviceSelectorController::resizeDeviceSelector(bool relayout) {
  if (!scrollView_ || !grid_) return;
  const auto devices = listedDevices();
  const bool scroller = devices.size() >= DeviceSelectorLayout::kScrollingFrom;
  scrollView_->setVerticalScrollBarPolicy(scroller ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  const double allowance =
      scroller ? scrollView_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollView_) +
                     DeviceSelectorLayout::kScrollerAllowance
               : 0;
  QWidget* root = scrollView_->parentWidget();
  if (auto* layout = root->layout())
    layout->setContentsMargins(0, 0, scroller ? int(DeviceSelectorLayout::kScrollerAllowance) : 0, 0);
  const float offset = float(root->width()) - float(allowance) - float(scrollView_->viewport()->width());
  paneLog(kTag, 3, "-- resizeDeviceSelector: offset %.1f", offset);
  if (relayout) grid_->updateLayoutForceViewOffsetX(devices, true, offset);
}

void DeviceSelectorController::refreshSettings() {
  followDeviceList();
  if (PageShell* pane = shell())
    if (auto active = pane->activeDevice()) showDeviceStatus(active);
  DeviceViewController::refreshSettings();
}

void DeviceSelectorController::viewDidSlideOnScreen() {
  DeviceViewController::viewDidSlideOnScreen();
  if (grid_) grid_->setDelegate(this);
  // A change of the scroller resizes the clip view, and the grid is laid out again for it.
  resizeDeviceSelector(false);
}

// The event carries a plain reference, so the shared record is looked up by model and unit id. A
// device found this way becomes active after the same delay as a hovered one.
void DeviceSelectorController::deviceAdded(const PrefDeviceModel& device) {
  if (PageShell* pane = shell())
    if (auto added = pane->findDeviceByPidUnitId(device.modelId, device.unitId)) showDeviceStatus(added);
  resizeDeviceSelector(true);
}

void DeviceSelectorController::deviceRemoved(const PrefDeviceModel&) { resizeDeviceSelector(true); }

void DeviceSelectorController::deviceChanged(const PrefDeviceModel* device) {
  DeviceViewController::deviceChanged(device);
  followDeviceList();
  if (grid_) grid_->devicesChanged();
}

void DeviceSelectorController::updateDeviceSelectorImageForModel(const PrefDeviceModel& device) {
  if (grid_) grid_->updateSelectorImageForPid(windowPictureNamed(resources(), device.selectorImageName, false), device.modelId);
}

// Each call replaces the waiting device and restarts the delay. Hovering one tile at 0 ms and
// another at 100 ms activates just the second, at about 350 ms.
void DeviceSelectorController::showDeviceStatus(const std::shared_ptr<PrefDeviceModel>& device) {
  if (!device) {
    paneLog(kTag, 3, "showDeviceStatus: no device");
    return;
  }
  PageShell* pane = shell();
  if (!pane) return;
  if (showActiveDeviceTimer_) showActiveDeviceTimer_->cancel();
  hovered_ = device;
  // The callback holds alive_ weakly, so it does nothing once the page is destroyed.
  showActiveDeviceTimer_ = pane->mainLoop().addTimer(kShowActiveDeviceDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) onShowDeviceStatusTimer();
  });
}

void DeviceSelectorController::onShowDeviceStatusTimer() {
  showActiveDeviceTimer_.reset();
  // The timer and the device are taken out of the members before setActiveDevice runs, so a hover
  // reported during that call can start a fresh wait without being wiped here.
  std::shared_ptr<PrefDeviceModel> device = std::move(hovered_);
  hovered_.reset();
  if (PageShell* pane = shell(); pane && device) pane->setActiveDevice(device);
}

void DeviceSelectorController::configureDevice(const std::shared_ptr<PrefDeviceModel>& device) {
  PageShell* pane = shell();
  // When the delay is still running, the clicked device is made active before its page opens. When
  // it has already run out, the timer has set the active device and just the page switch remains.
  if (showActiveDeviceTimerPending()) {
    paneLog(kTag, 3, "-- a hover was pending: the clicked device becomes active now");
    showActiveDeviceTimer_->cancel();
    hovered_.reset();
    if (pane) pane->setActiveDevice(device);
  }
  showActiveDeviceTimer_.reset();
  if (pane && device) pane->changeViewController(device->modelId);
}

}  // namespace prefpane
