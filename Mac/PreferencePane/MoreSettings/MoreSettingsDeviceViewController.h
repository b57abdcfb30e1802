#pragma once
// The device's own page of the More Settings sheet ("This device"), made for the page class
// of the device shown: it keeps that class, reads its More Settings layout and whether a
// Bluetooth report page belongs below it, and shows the device's key on the maker's support
// site (the class's support suffix: a string as it stands, a per-variant table by the
// device's extended model id), "N/A" without one.

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/PreferencePane/MoreSettings/MoreSettingsTextPage.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"

namespace prefpane {

class MoreSettingsDeviceViewController : public MoreSettingsTextPage {
 public:
  // initWithClass: the device page's class, its variant, and the registry that knows it.
  explicit MoreSettingsDeviceViewController(
      const ControllerClass& pageClass, std::uint32_t extendedModelId = 0,
      const ControllerClassesFactory& registry = ControllerClassesFactory::sharedInstance());

  const ControllerClass& viewControllerClass() const { return viewControllerClass_; }
  const std::optional<std::string>& nibName() const { return nibName_; }
  // The product id the page class was registered under (0: not registered).
  std::uint32_t productId() const { return productId_; }
  const std::optional<std::string>& supportKey() const { return supportKey_; }

  std::optional<bool> isBluetoothSupported() const override { return viewControllerClass_.isBluetoothSupported(); }
  QWidget* view() override;

 private:
  const ControllerClass& viewControllerClass_;
  std::optional<std::string> nibName_;
  std::uint32_t productId_;
  std::optional<std::string> supportKey_;
};

}  // namespace prefpane
