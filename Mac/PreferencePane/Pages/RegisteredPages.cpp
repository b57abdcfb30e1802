// The pages of the window, registered in this order when the pane starts. Device pages
// join this list as their families arrive; the no-devices page and the device selector
// are in their least form here (a page of their own nib, nothing on it yet).

#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/PrefsPane.h"

namespace prefpane {

namespace {

plist::Dictionary pseudoPageProperties(const char* nib) {
  plist::Dictionary empty;
  empty.set("0", plist::Value(std::string()));
  plist::Dictionary properties;
  properties.set(QBUIDeviceNibNameKey, plist::Value(std::string(nib)));
  properties.set(QBUIDeviceMainImageNameKey, plist::Value(empty));
  properties.set(QBUIDeviceSelectorImageNameKey, plist::Value(empty));
  return properties;
}

const FixedPageClass& noDevicesConnectedController() {
  static const FixedPageClass pageClass({"NoDevicesConnectedController", {kNoDevicesConnectedViewPid}, {}, 1,
                                         pseudoPageProperties("NoDevicesConnectedController"), {}});
  return pageClass;
}

const FixedPageClass& deviceSelectorController() {
  static const FixedPageClass pageClass({"DeviceSelectorController", {kDeviceSelectorViewPid}, {}, 1,
                                         pseudoPageProperties("DeviceSelectorController"), {}});
  return pageClass;
}

}  // namespace

void registerPageControllers(ControllerClassesFactory& registry) {
  registry.registerViewControllerForPid(noDevicesConnectedController(), kNoDevicesConnectedViewPid);  // vc_kNoDevicesConnectedViewPid
  registry.registerViewControllerForPid(deviceSelectorController(), kDeviceSelectorViewPid);  // vc_kDeviceSelectorViewPid
}

}  // namespace prefpane
