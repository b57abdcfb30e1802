#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClass.h"

#include <QColor>

#include "Mac/CorvUIControls/NSColor+Corv2015Additions.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"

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

}  // namespace

KeyboardPageClass::KeyboardPageClass(const PageIdentity& identity, KeyboardPageMaker make)
    : identity_(identity), properties_(makeProperties(identity)), make_(std::move(make)) {}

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
    const EditorServices& services) const {
  return make_ ? make_(nibName, modelId, std::move(model), *this, services) : nullptr;
}

}  // namespace prefpane::keyboardpages
