#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClass.h"

#include <QColor>

#include <memory>
#include <vector>

#include "Mac/CorvUIControls/NSColor+Corv2015Additions.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/KeyboardPages/DialKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardTouchpadPage.h"
#include "Mac/PreferencePane/KeyboardPages/LegacyKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/PluginProfileKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/TouchVideoPage.h"

namespace prefpane::keyboardpages {

namespace {

std::string variantKey(std::uint32_t variant) { return std::to_string(variant); }

plist::Dictionary pictureTable(const PageIdentity& identity, bool selector) {
  plist::Dictionary table;
  for (const VariantPicture& p : identity.pictures)
    table.set(variantKey(p.variant), plist::Value(std::string(selector && p.selector ? p.selector : p.main)));
  return table;
}

plist::Dictionary makeProperties(const PageIdentity& identity) {
  plist::Dictionary properties;
  properties.set(QBUIDeviceNibNameKey, plist::Value(std::string(identity.nib)));
  properties.set(QBUIDeviceMainImageNameKey, plist::Value(pictureTable(identity, false)));
  properties.set(QBUIDeviceSelectorImageNameKey, plist::Value(pictureTable(identity, true)));
  if (!identity.selectorScale.empty()) {
    plist::Dictionary scales;
    for (const VariantScale& s : identity.selectorScale) scales.set(variantKey(s.variant), plist::Value(s.scale));
    properties.set(QBUIDeviceSelectorImageScalingKey, plist::Value(scales));
  }
  if (!identity.hotspotColours.empty()) {
    plist::Dictionary colours;
    for (const VariantColour& c : identity.hotspotColours)
      colours.set(variantKey(c.variant),
                  plist::Value(KeyboardPageClass::colour(c.colour).name(QColor::HexRgb).toStdString()));
    properties.set(QBUIHotspotColorKey, plist::Value(colours));
  }
  if (identity.supportSuffix) properties.set(QBUISupportURLSuffix, plist::Value(std::string(identity.supportSuffix)));
  return properties;
}

const std::vector<std::unique_ptr<KeyboardPageClass>>& pageClasses() {
  static const std::vector<std::unique_ptr<KeyboardPageClass>> classes = [] {
    std::vector<std::unique_ptr<KeyboardPageClass>> made;
    for (const PageIdentity& row : keyboardPageCatalogue())
      made.push_back(std::make_unique<KeyboardPageClass>(row));
    return made;
  }();
  return classes;
}

}  // namespace

KeyboardPageClass::KeyboardPageClass(const PageIdentity& identity)
    : identity_(identity), properties_(makeProperties(identity)) {}

QColor KeyboardPageClass::colour(HotspotColour colour) {
  switch (colour) {
    case HotspotColour::PaletteBlack: return CorvaneAdditions::ostrelBlack();
    case HotspotColour::Khole5: return Corv2015Additions::kholeWithLevel(5).value_or(CorvaneAdditions::ostrelWhite());
    case HotspotColour::PaletteWhite: break;
  }
  return CorvaneAdditions::ostrelWhite();
}

QColor KeyboardPageClass::hotspotColourForVariant(const PageIdentity& identity, std::uint32_t variant) {
  const VariantColour* fallback = nullptr;
  for (const VariantColour& c : identity.hotspotColours) {
    if (c.variant == variant) return colour(c.colour);
    if (c.variant == 0) fallback = &c;
  }
  return fallback ? colour(fallback->colour) : CorvaneAdditions::ostrelWhite();
}

std::unique_ptr<DeviceViewController> KeyboardPageClass::initWithNibNameModelIdModel(
    const std::string& nibName, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
    QBUIDaemonInterface& link) const {
  switch (identity_.behaviour) {
    case PageBehaviour::Hotspots:
      return std::make_unique<HotspotKeyboardPage>(nibName, modelId, std::move(model), *this, link);
    case PageBehaviour::Legacy:
      return std::make_unique<LegacyKeyboardPage>(nibName, modelId, std::move(model), *this, link);
    case PageBehaviour::Dial:
      return std::make_unique<DialKeyboardPage>(nibName, modelId, std::move(model), *this, link);
    case PageBehaviour::PluginProfiles:
      return std::make_unique<PluginProfileKeyboardPage>(nibName, modelId, std::move(model), *this, link);
    case PageBehaviour::KeyboardTouchpad:
      return std::make_unique<KeyboardTouchpadPage>(nibName, modelId, std::move(model), *this, link);
    case PageBehaviour::Touchpad:
    case PageBehaviour::TouchMouse:
      return std::make_unique<TouchVideoPage>(nibName, modelId, std::move(model), *this, link);
  }
  return nullptr;
}

void registerKeyboardPages(ControllerClassesFactory& registry) {
  for (const auto& pageClass : pageClasses())
    registry.registerViewControllerForPid(*pageClass, pageClass->identity().registeredPid);
}

const KeyboardPageClass* keyboardPageClassNamed(std::string_view className) {
  for (const auto& pageClass : pageClasses())
    if (className == pageClass->name()) return pageClass.get();
  return nullptr;
}

}  // namespace prefpane::keyboardpages
