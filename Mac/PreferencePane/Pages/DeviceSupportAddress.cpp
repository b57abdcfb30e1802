#include "Mac/PreferencePane/Pages/DeviceSupportAddress.h"

#include <QString>

#include <algorithm>
#include <array>

#include "Mac/PreferencePane/Pages/ControllerClass.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"

namespace prefpane {

namespace {

constexpr std::array<std::uint32_t, 9> kNibNameSupportModels = {0xB316,  0xB317,  0xB318,  0xB330, 0x1B342,
                                                                0x1B362, 0x44050, 0x44051, 0x44052};
// The keyboard model number of the two keyboards whose support keys are product keys.
constexpr int kSupportKeyboardModelNumber = 810;
// Image names whose support key is a product key, and the key's format.
struct ProductKeyRow {
  const char* imageName;
  const char* format;
};
constexpr ProductKeyRow kProductKeys[] = {{"XX_1b342", "K%d"}, {"XX_1b362", "k%dmac"}};
constexpr const char* kSupportAddressKey = "CorvaneSupportURL";

std::optional<std::string> supportURLAt(const QString& address, const std::optional<std::string>& key) {
  if (address.isEmpty() || address == QLatin1String(kSupportAddressKey)) return std::nullopt;
  if (!key) return address.toStdString();
  QString productKey = QString::fromStdString(*key);
  for (const ProductKeyRow& row : kProductKeys)
    if (productKey.compare(QLatin1String(row.imageName), Qt::CaseInsensitive) == 0)
      productKey = QString::asprintf(row.format, kSupportKeyboardModelNumber);
  if (productKey.isEmpty()) return address.toStdString();
  const QString separator = address.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
  return (address + separator + productKey).toStdString();
}

}  // namespace

bool supportKeyIsNibName(std::uint32_t modelId) {
  return std::find(kNibNameSupportModels.begin(), kNibNameSupportModels.end(), modelId) != kNibNameSupportModels.end();
}

std::string supportKeyFor(const ControllerClass& pageClass, const PrefDeviceModel& device, bool byVariant) {
  const plist::Dictionary& properties = pageClass.deviceControllerCreationProperties();
  if (supportKeyIsNibName(device.modelId)) return properties.getString(QBUIDeviceNibNameKey);
  const plist::Value* suffix = properties.get(QBUISupportURLSuffix);
  if (!suffix) return {};
  if (const std::string* text = suffix->asString()) return *text;
  const plist::Dictionary* table = byVariant ? suffix->asDict() : nullptr;
  if (!table) return {};
  if (const plist::Value* own = table->get(std::to_string(device.extendedModelId)); own && own->asString())
    return *own->asString();
  if (const plist::Value* fallback = table->get("0"); fallback && fallback->asString()) return *fallback->asString();
  return {};
}

std::optional<std::string> supportURL(const PaneResources& resources, const std::optional<std::string>& key) {
  return supportURLAt(paneLocalizedString(resources, kSupportAddressKey), key);
}

}  // namespace prefpane
