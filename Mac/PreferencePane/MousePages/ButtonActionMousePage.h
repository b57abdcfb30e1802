#pragma once
// The page of the mouse whose extra buttons the agent serves on its legacy path by small
// action codes ("buttonActionValues"): it holds its own description of the three controls
// and the tasks each offers, shows the received codes as the controls' current tasks and
// sends "scrollDirectionNatural", "secondaryClickValue" (the device's own swap alone),
// "trackingSpeed" and the codes of the current tasks, nothing else.

#include "Mac/PreferencePane/MousePages/MousePage.h"

namespace prefpane::mousepages {

class ButtonActionMousePage : public MousePage<MouseWithHotspotsBaseController> {
 public:
  ButtonActionMousePage(std::string nib, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
                        const ControllerClass& pageClass, const EditorServices& services);

  // The control description: "controlIDPreferences" with the three controls' offered
  // tasks, names and default tasks.
  static plist::Dictionary defaultPreferences();

  bool scrollDirectionState() const;
  // The scrolling speed is not the page's to write: no slider for it.
  PointScrollControls pointScrollControls() const override {
    PointScrollControls controls;
    controls.scrollingSpeed = false;
    return controls;
  }
  static std::int64_t scrollDirectionIndex(const plist::Dictionary& settings);
  bool shouldForceAssignmentsListOpenForHotspotWithTag(std::int64_t) override { return true; }
  std::string getImageProductName() const override { return "b011_image"; }
  void restoreDefaultSettings() override;

 protected:
  void fillControls(const plist::Dictionary& settings, const std::string& path) override;
  plist::Dictionary collectSettings(const std::string& path) override;
  bool showsSecondaryImageAtSide() const override { return false; }
};

}  // namespace prefpane::mousepages
