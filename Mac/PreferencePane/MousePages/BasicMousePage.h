#pragma once
// The basic mouse page: it keeps the received settings as its working copy and sends it
// back whole with its own keys updated: "scrollingSpeed", "trackingSpeed",
// "scrollDirectionNatural" and "secondaryClickValue", the swap box showing the device's
// swap combined with the system's own; pages that map smooth scrolling add
// "smoothScrolling". It shows the active campaign's new-software notice when it slides on.

#include "Mac/PreferencePane/MousePages/MousePage.h"

namespace prefpane::mousepages {

class BasicMousePage : public MousePage<MouseWithHotspotsBaseController> {
 public:
  using MousePage::MousePage;

  // The control ids the initialiser of the 0x44050 family puts under tags 1, 3 and 4.
  std::int32_t forwardControlID() const { return controlAt(1); }
  std::int32_t backControlID() const { return controlAt(3); }
  std::int32_t mouseAppSwitchControlId() const { return controlAt(4); }

  // The constants of the layout constraints of the 0x4054 family's one hotspot and
  // swapped-buttons picture: their leading and top distances on the buttons tab.
  struct HotspotConstraints {
    int leadingToHotspot = 0;
    int topToHotspot = 0;
    int leadingToSwapButtonsImage = 0;
    int topToSwapButtonsImage = 0;
  };
  std::optional<HotspotConstraints> constraints() const { return constraints_; }

  bool scrollDirectionState() const;
  void requestPopupClose(std::int32_t reason) override;
  PointScrollControls pointScrollControls() const override {
    PointScrollControls controls;
    controls.smoothScrolling = mapsSmoothScrolling();
    return controls;
  }

 protected:
  void awakeFromNib() override;
  void fillControls(const plist::Dictionary& settings, const std::string& path) override;
  plist::Dictionary collectSettings(const std::string& path) override;
  bool showsSecondaryImageAtSide() const override;

 private:
  bool mapsSmoothScrolling() const;
  std::int32_t controlAt(std::int64_t tag) const;
  void setConstraints(HotspotConstraints constraints);

  std::optional<HotspotConstraints> constraints_;
};

}  // namespace prefpane::mousepages
