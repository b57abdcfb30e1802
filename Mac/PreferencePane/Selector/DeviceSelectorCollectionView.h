#pragma once
// The device selector's grid: one tile per listed device, three columns, in the list's
// order, sized by the number of devices (DeviceSelectorLayout) inside its clip view (the
// scroll area's viewport, its parent). Tiles are kept across layouts; only their number
// changes. A layout that changes the grid fades the old grid out through black.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorDelegate.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorItemView.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorLayout.h"

namespace prefpane {

class DeviceSelectorCollectionView final : public QWidget {
 public:
  using Devices = std::vector<std::shared_ptr<PrefDeviceModel>>;
  static constexpr int kCrossFadeMilliseconds = 500;

  // `resources`: the window's pictures, which outlive the grid.
  explicit DeviceSelectorCollectionView(const PaneResources& resources, QWidget* parent = nullptr);

  // Without force nothing happens when the grid already holds as many devices.
  void updateLayoutForceViewOffsetX(const Devices& devices, bool force, double viewOffsetX);
  void updateSelectorImageForPid(const std::optional<QPixmap>& image, std::uint32_t pid);
  // Every tile whose device changed state follows it.
  void devicesChanged();
  double imageRatio() const { return DeviceSelectorLayout::imageRatio(contents_.size()); }
  double hoverImageRatio() const { return DeviceSelectorLayout::hoverImageRatio(contents_.size()); }
  bool needsVerticalScrolling() const { return contents_.size() >= DeviceSelectorLayout::kScrollingFrom; }
  const Devices& contents() const { return contents_; }
  const std::vector<QPointer<DeviceSelectorItemView>>& tiles() const { return viewsArray_; }
  void setDelegate(DeviceSelectorDelegate* delegate);

 private:
  void crossFadeFrom(const QPixmap& snapshot);

  const PaneResources& resources_;
  Devices contents_;
  std::vector<QPointer<DeviceSelectorItemView>> viewsArray_;
  DeviceSelectorDelegate* delegate_ = nullptr;
};

}  // namespace prefpane
