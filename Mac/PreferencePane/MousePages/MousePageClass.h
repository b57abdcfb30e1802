#pragma once
// A mouse page class of the window as the registry knows it: one resolved catalogue row.
// Its creation properties are built once, with the class; its pages are made by the maker
// it is given, which makes the page of the row's behaviour. The pages know this class; the
// room's page classes (MousePageClasses.h), above the pages, make every class with its
// maker.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"
#include "Mac/PreferencePane/Pages/PageMaker.h"

namespace prefpane::mousepages {

class MousePageClass;

using MousePageMaker = PageMaker<MousePageClass>;

class MousePageClass final : public ControllerClass {
 public:
  MousePageClass(const ResolvedMousePage& page, MousePageMaker make)
      : page_(page), properties_(page.creationProperties()), make_(std::move(make)) {}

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
                                                                    const EditorServices& services) const override;

 private:
  const ResolvedMousePage& page_;
  const plist::Dictionary properties_;
  const MousePageMaker make_;
};

}  // namespace prefpane::mousepages
