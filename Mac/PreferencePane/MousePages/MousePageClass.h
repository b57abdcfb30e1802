#pragma once
// A mouse page class of the window as the registry knows it: one resolved catalogue row.
// Its creation properties are built once, with the class; its pages are made by the
// behaviour class the row names.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"

namespace prefpane {

class ControllerClassesFactory;

namespace mousepages {

class MousePageClass final : public ControllerClass {
 public:
  explicit MousePageClass(const ResolvedMousePage& page) : page_(page), properties_(page.creationProperties()) {}

  const ResolvedMousePage& page() const { return page_; }

  const char* name() const override { return page_.name.c_str(); }
  bool supportsPid(std::uint32_t pid) const override { return page_.supportsPid(pid); }
  bool supportsType(std::int32_t type) const override { return page_.supportsType(type); }
  std::int64_t matchingPriority() const override { return 1; }
  const plist::Dictionary& deviceControllerCreationProperties() const override { return properties_; }
  std::optional<std::string> moreSettingsNibName() const override { return page_.moreSettingsNibName; }
  bool isBluetoothSupported() const override { return page_.bluetoothSupported; }
  const std::string& moreSettingsClass() const { return page_.moreSettingsClass; }
  std::unique_ptr<DeviceViewController> initWithNibNameModelIdModel(const std::string& nibName, std::uint32_t modelId,
                                                                    std::shared_ptr<PrefDeviceModel> model,
                                                                    QBUIDaemonInterface& link) const override;

  // Every mouse page class, in catalogue order (made once).
  static const std::vector<std::unique_ptr<MousePageClass>>& all();
  static const MousePageClass* named(const std::string& name);

 private:
  const ResolvedMousePage& page_;
  const plist::Dictionary properties_;
};

// Registers every mouse page class under its ids, in catalogue order and each class's own
// order of ids.
void registerMousePageControllers(ControllerClassesFactory& registry);

}  // namespace mousepages
}  // namespace prefpane
