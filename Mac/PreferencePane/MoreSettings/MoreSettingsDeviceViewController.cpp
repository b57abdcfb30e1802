#include "Mac/PreferencePane/MoreSettings/MoreSettingsDeviceViewController.h"

#include "Mac/PreferencePane/PaneStrings.h"

namespace prefpane {

namespace {

std::optional<std::string> supportKeyOf(const ControllerClass& pageClass, std::uint32_t pid,
                                        std::uint32_t extendedModelId, const ControllerClassesFactory& registry) {
  const plist::Value* suffix = pageClass.deviceControllerCreationProperties().get(QBUISupportURLSuffix);
  if (!suffix) return std::nullopt;
  if (const std::string* text = suffix->asString()) return *text;
  if (auto variant = registry.resourceWithKeyForPidForExtendedModelId(QBUISupportURLSuffix, pid, extendedModelId))
    if (const std::string* text = variant->asString()) return *text;
  return std::nullopt;
}

}  // namespace

MoreSettingsDeviceViewController::MoreSettingsDeviceViewController(const ControllerClass& pageClass,
                                                                   std::uint32_t extendedModelId,
                                                                   const ControllerClassesFactory& registry)
    : MoreSettingsTextPage("This device", {}),
      viewControllerClass_(pageClass),
      nibName_(pageClass.moreSettingsNibName()),
      productId_(registry.productIdFromClass(pageClass)),
      supportKey_(supportKeyOf(pageClass, productId_, extendedModelId, registry)) {}

QWidget* MoreSettingsDeviceViewController::view() {
  QWidget* shown = MoreSettingsTextPage::view();
  setText(supportKey_ && !supportKey_->empty() ? QString::fromStdString(*supportKey_) : paneLocalizedString("N/A"));
  return shown;
}

}  // namespace prefpane
