// The pages of the window, registered in this order when the pane starts. Device pages
// join this list as their families arrive.

#include "Mac/PreferencePane/PrefsPanePages.h"

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClasses.h"
#include "Mac/PreferencePane/MousePages/MousePageClasses.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Pages/NoDevicesConnectedController.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"

namespace prefpane {

namespace {

// Builds the properties of a page that stands for no device. Both image keys are present and hold
// the same small dictionary with a single "0" entry, so a lookup of either key finds a dictionary,
// not a gap.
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
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // however long the registry holds it. The creating lambda captures nothing and so can live just
  // as long.
  static const FixedPageClass pageClass(
      {"NoDevicesConnectedController", {kNoDevicesConnectedViewPid}, {}, 1,
       pseudoPageProperties("NoDevicesConnectedController"),
       [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
          const ControllerClass& registered, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
         // The model arrives by value and is moved on, so the page takes over that share of it;
         // the caller owns the returned page.
         return std::make_unique<NoDevicesConnectedController>(nib, id, std::move(model), registered, services);
       }});
  return pageClass;
}

const FixedPageClass& deviceSelectorController() {
  static const FixedPageClass pageClass(
      {"DeviceSelectorController", {kDeviceSelectorViewPid}, {}, 1, pseudoPageProperties("DeviceSelectorController"),
       [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
          const ControllerClass& registered, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
         return std::make_unique<DeviceSelectorController>(nib, id, std::move(model), registered, services);
       }});
  return pageClass;
}

}  // namespace

void registerPageControllers(ControllerClassesFactory& registry) {
  // The pid given here is the same constant as in the class's own pid list above; change both
  // together.
  registry.registerViewControllerForPid(noDevicesConnectedController(), kNoDevicesConnectedViewPid);  // vc_kNoDevicesConnectedViewPid
  registry.registerViewControllerForPid(deviceSelectorController(), kDeviceSelectorViewPid);  // vc_kDeviceSelectorViewPid
  // These two calls add to the same registry, so their pages come after the two pseudo pages.
  mousepages::registerMousePageControllers(registry);
  keyboardpages::registerKeyboardPages(registry);
}

}  // namespace prefpane
