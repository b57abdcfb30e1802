#pragma once
// The basic mouse page with an application-specific settings button: it keeps the
// received settings as its working copy and sends it back whole with "trackingSpeed",
// "scrollDirectionNatural" and "secondaryClickValue" updated ("scrollingSpeed" travels as
// stored). Its swap box shows the device's own swap alone (4 = on), and most of the family
// go back to the first tab when they slide off.

#include "Mac/PreferencePane/MousePages/MousePage.h"

namespace prefpane::mousepages {

class AppButtonMousePage : public MousePage<MouseWithHotspotsBaseController> {
 public:
  using MousePage::MousePage;

  void viewDidSlideOffScreen() override;
  // The scrolling speed is not the page's to write: no slider for it.
  PointScrollControls pointScrollControls() const override {
    PointScrollControls controls;
    controls.scrollingSpeed = false;
    return controls;
  }

 protected:
  std::string reloadDeviceImagesName() const override { return "-[" + catalogueRow().name + " reloadDeviceImages]"; }
  void fillControls(const plist::Dictionary& settings, const std::string& path) override;
  plist::Dictionary collectSettings(const std::string& path) override;
};

}  // namespace prefpane::mousepages
