#pragma once
// A page class of the registry made from a row of the keyboard page catalogue: it accepts
// the row's product ids and device types, answers the row's creation properties (built
// once from the row) and More Settings layout, and makes its pages with the maker it is
// given, which makes the page of the row's behaviour. The pages know this class; the room's
// page classes (KeyboardPageClasses.h), above the pages, make every class with its maker.

#include <QColor>

#include <cstdint>
#include <memory>
#include <string>

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageCatalogue.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"
#include "Mac/PreferencePane/Pages/PageMaker.h"

namespace prefpane::keyboardpages {

class KeyboardPageClass;

using KeyboardPageMaker = PageMaker<KeyboardPageClass>;

class KeyboardPageClass final : public ControllerClass {
 public:
  KeyboardPageClass(const PageIdentity& identity, KeyboardPageMaker make);

  const PageIdentity& identity() const { return identity_; }
  const char* name() const override { return identity_.className; }
  bool supportsPid(std::uint32_t pid) const override { return identity_.pids.count(pid) > 0; }
  bool supportsType(std::int32_t type) const override {
    return identity_.types.empty() || identity_.types.count(type) > 0;
  }
  std::int64_t matchingPriority() const override { return 1; }
  const plist::Dictionary& deviceControllerCreationProperties() const override { return properties_; }
  std::optional<std::string> moreSettingsNibName() const override { return std::string(identity_.moreSettingsNib); }
  bool isBluetoothSupported() const override { return identity_.bluetoothSupported; }
  std::unique_ptr<DeviceViewController> initWithNibNameModelIdModel(const std::string& nibName, std::uint32_t modelId,
                                                                    std::shared_ptr<PrefDeviceModel> model,
                                                                    const EditorServices& services) const override;

  // The colour a hotspot colour of the catalogue names.
  static QColor colour(HotspotColour colour);
  // The row's hotspot colour of a variant: its own, else variant 0's, else the palette white.
  static QColor hotspotColourForVariant(const PageIdentity& identity, std::uint32_t variant);

 private:
  const PageIdentity& identity_;
  plist::Dictionary properties_;
  KeyboardPageMaker make_;
};

}  // namespace prefpane::keyboardpages
