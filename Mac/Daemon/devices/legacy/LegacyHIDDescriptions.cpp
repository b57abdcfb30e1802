#include "Mac/Daemon/devices/legacy/LegacyHIDDescriptions.h"

#include <system_error>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/plist/File.h"
#include "Platform/plist/PropertyList.h"

namespace {

constexpr const char* kTag = "Application";

struct Product {
  uint32_t productId;
  const char* identifier;
  const char* family;
  int64_t buttons;
  bool keyboard;
};

// The legacy Bluetooth products; the keyboards have the Mac layout and an Fn key mode.
constexpr Product kProducts[] = {
    {0xB00B, "com.corvane.legacy.touchsurface", "Trackpad", 1, false},
    {0xB00C, "com.corvane.legacy.LegacyTrackpadA", "Trackpad", 1, false},
    {0xB00D, "com.corvane.legacy.LegacyTouchMouseA", "Mouse", 3, false},
    {0xB010, "com.corvane.legacy.LegacyMouseA", "Mouse", 6, false},
    {0xB011, "com.corvane.legacy.LegacyMouseA", "Mouse", 6, false},
    {0xB316, "com.corvane.legacy.LegacyKeyboardA", "Keyboard", 0, true},
    {0xB317, "com.corvane.legacy.LegacyKeyboardB", "Keyboard", 0, true},
    {0xB318, "com.corvane.legacy.LegacyKeyboardA", "Keyboard", 0, true},
};

plist::Array dictionariesOf(const plist::Array& items) {
  plist::Array out;
  for (const auto& item : items)
    if (item.isDict()) out.push_back(item);
  return out;
}

}  // namespace

plist::Array builtInHIDDescriptions() {
  plist::Array descriptions;
  for (const Product& p : kProducts) {
    plist::Dictionary inner;
    if (p.keyboard) {
      inner.set("Is MacLayout", plist::Value(true));
      inner.set("Has FnKeyMode", plist::Value(true));
    } else {
      inner.set("Button Count", plist::Value(p.buttons));
    }
    plist::Dictionary d;
    d.set("Product ID", plist::Value(static_cast<int64_t>(p.productId)));
    d.set("Device Identifier", plist::Value(std::string(p.identifier)));
    d.set("Device Family", plist::Value(std::string(p.family)));
    d.set("Description", plist::Value(std::move(inner)));
    descriptions.push_back(plist::Value(std::move(d)));
  }
  return descriptions;
}

plist::Array loadHIDDescriptions(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return builtInHIDDescriptions();
  auto bytes = plist::readFile(file);
  if (!bytes) {
    corv::trace(kTag, 1, "HID Descriptions: %s; the agent's own list is used", bytes.error().c_str());
    return builtInHIDDescriptions();
  }
  auto value = plist::read(std::span<const uint8_t>(bytes->data(), bytes->size()));
  if (!value || !value->asArray()) {
    corv::trace(kTag, 1, "HID Descriptions: %s is not a list of descriptions (%s); the agent's own list is used",
                file.c_str(), value ? "not an array" : value.error().c_str());
    return builtInHIDDescriptions();
  }
  return dictionariesOf(*value->asArray());
}
