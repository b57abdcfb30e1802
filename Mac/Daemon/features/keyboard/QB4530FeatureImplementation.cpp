#include "Mac/Daemon/features/keyboard/QB4530FeatureImplementation.h"

#include <cctype>
#include <filesystem>
#include <vector>

#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Platform/desktop/Launcher.h"

namespace {
constexpr const char* kTag = QB4530FeatureImplementation::kClassName;

// A language code names a file: letters and "-" only, 2 to 8 of them.
bool isPlainLanguageCode(const std::string& code) {
  if (code.size() < 2 || code.size() > 8) return false;
  for (unsigned char c : code)
    if (!std::isalpha(c) && c != '-') return false;
  return true;
}

// A path as a file URL: every byte but the unreserved ones and "/" percent-encoded.
std::string fileURL(const std::filesystem::path& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 0x0F];
    }
  }
  return url;
}
}  // namespace

QB4530FeatureImplementation::QB4530FeatureImplementation(FeatureDeviceServices& device)
    : QBListeningFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "There are %d instances of QB4530FeatureImplementation.", liveInstances().load());
  notifications_ = featureDevice().featureServices().userNotifications();
  if (notifications_)
    handlerId_ = notifications_->addActivationHandler(
        [this](const desktop::UserNotice& notice, int type, const std::string& action) {
          onUserNotification(notice, type, action);
        });
}

QB4530FeatureImplementation::~QB4530FeatureImplementation() { stopObservingNotices(); }

void QB4530FeatureImplementation::stopObservingNotices() {
  if (notifications_ && handlerId_) notifications_->removeActivationHandler(handlerId_);
  handlerId_ = 0;
}

std::uint64_t QB4530FeatureImplementation::ownerToken() const { return reinterpret_cast<std::uintptr_t>(this); }

std::optional<plist::Dictionary> QB4530FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{kDaemonKeyWindowsLayoutAlertShown, false}};
}

void QB4530FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) {
  corv::trace(kTag, 3, "QB4530FeatureImplementation::setupDevice");
}

void QB4530FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB4530FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  if (!feature()) corv::trace(kTag, 3, "QB4530FeatureImplementation: getting 0x4530 feature...");
  if (!subscribeListener()) return;
  corv::trace(kTag, 3, "Subscribing to 4530 dual platform events");
  short platform = 0;
  if (feature()->GetPlatform(&platform)) onPlatformChangeEvent(platform);
}

void QB4530FeatureImplementation::onDisconnected() {
  corv::trace(kTag, 3, "Unsubscribing to 4530 dual platform events");
  unsubscribeListener();
}

void QB4530FeatureImplementation::onDeviceRemoved() {
  FeatureDeviceServices& device = featureDevice();
  device.settingsStore().updateSettingsByDevicePidUnitIdPreferences(
      device.modelId(), device.unitId(), plist::Dictionary{{kDaemonKeyWindowsLayoutAlertShown, false}});
  stopObservingNotices();
}

void QB4530FeatureImplementation::onPlatformChangeEvent(int newPlatformSetting) {
  corv::trace(kTag, 3, "QB4530FeatureImplementation::onPlatformChangeEvent(newPlatformSetting = %d)",
              newPlatformSetting);
  if (static_cast<std::uint16_t>(newPlatformSetting) != kWindowsPlatform) return;
  FeatureDeviceServices& device = featureDevice();
  QBSettingsManager& store = device.settingsStore();
  if (const auto settings = store.accessSettingsByDevicePidUnitId(device.modelId(), device.unitId())) {
    if (const plist::Value* shown = settings->get(kDaemonKeyWindowsLayoutAlertShown)) {
      const bool wasShown = shown->readInteger().value_or(0) != 0;
      corv::trace(kTag, 3, "  -- Windows layout notification was previously %s.", wasShown ? "shown" : "not shown");
      if (wasShown) return;
    }
  }
  store.updateSettingsByDevicePidUnitIdPreferences(device.modelId(), device.unitId(),
                                                   plist::Dictionary{{kDaemonKeyWindowsLayoutAlertShown, true}});
  QBFeatureServices& services = featureDevice().featureServices();
  if (!notifications_) {
    corv::trace(kTag, 1, "-- no notification service: the Windows layout notice is not shown");
    return;
  }
  desktop::UserNotice notice;
  notice.title = services.localizedString("Corvane Keyboard");
  notice.informativeText = services.localizedString("Your keyboard is set to Windows layout");
  notice.additionalActions.emplace_back(kAboutAction, services.localizedString("About"));
  notice.userInfo[kNoticeOwnerKey] = plist::Value(ownerToken());
  notifications_->deliver(notice);
}

void QB4530FeatureImplementation::onUserNotification(const desktop::UserNotice& notice, int activationType,
                                                     const std::string& action) {
  corv::trace(kTag, 3, "[QB4530FeatureImplementation onUserNotification]");
  const plist::Value* owner = notice.userInfo.get(kNoticeOwnerKey);
  if (!owner || owner->asUInt64() != ownerToken()) return;
  // The desktop's activations as this notice knows them: its body, its "about" action.
  int type = kNoInteraction;
  if (activationType == desktop::kActivationContentsClicked) {
    type = kContentsClicked;
  } else if (activationType == desktop::kActivationActionButtonClicked ||
             (activationType == desktop::kActivationAdditionalActionClicked && action == kAboutAction)) {
    type = kActionButtonClicked;
  } else if (activationType != 0) {
    return;
  }
  switch (type) {
    case kNoInteraction:
      corv::trace(kTag, 3, "   -- notification type: no interaction with notification");
      return;
    case kContentsClicked:
      corv::trace(kTag, 3, "   -- notification type: the user clicked the contents");
      break;
    case kActionButtonClicked:
      corv::trace(kTag, 3, "   -- notification type: the user clicked the action button");
      break;
  }
  showLayoutWebPage();
  if (!notifications_) return;
  for (const auto& [id, shown] : notifications_->delivered()) {
    const plist::Value* shownOwner = shown.userInfo.get(kNoticeOwnerKey);
    if (shownOwner && shownOwner->asUInt64() == ownerToken()) notifications_->remove(id);
  }
}

std::optional<std::string> QB4530FeatureImplementation::layoutWebPageURL(const std::string& resources,
                                                                        const std::string& localeIdentifier) {
  std::string language = CorvaneAdditions::macLanguage(corv::Locale(localeIdentifier));
  if (!isPlainLanguageCode(language)) {
    corv::trace(kTag, 1, "-- language code \"%s\" names no page: using English", language.c_str());
    language = "en";
  }
  // The region is part of the page's name, not a query: the desktop's launchers (gio,
  // exo-open) take the whole of a file URL for the file's name. "JP" is tested first.
  const char* region = nullptr;
  if (localeIdentifier.find("JP") != std::string::npos)
    region = "JP";
  else if (localeIdentifier.find("CN") != std::string::npos)
    region = "CN";
  const std::filesystem::path folder(resources);
  std::vector<std::string> names;
  for (const std::string& candidate : {language, std::string("en")}) {
    const std::string base = std::string(kHelpPageName) + "-" + candidate;
    if (region) names.push_back(base + "-" + region + ".html");
    names.push_back(base + ".html");
  }
  for (const std::string& name : names) {
    std::error_code error;
    if (std::filesystem::is_regular_file(folder / name, error)) return fileURL(folder / name);
  }
  return std::nullopt;
}

void QB4530FeatureImplementation::showLayoutWebPage() {
  QBFeatureServices& services = featureDevice().featureServices();
  const auto url = layoutWebPageURL(services.resourcesFolder(), services.localeIdentifier());
  if (!url) {
    corv::trace(kTag, 0, "-- no keyboard layout help page in %s", services.resourcesFolder().c_str());
    return;
  }
  desktop::Launcher* launcher = services.launcher();
  corv::trace(kTag, 3, "-- opening the keyboard layout help page %s", url->c_str());
  // A launcher that starts but cannot open the page says so by its status, which the
  // launcher logs.
  if (!launcher || !launcher->launch({"xdg-open", *url}, false))
    corv::trace(kTag, 0, "-- could not open %s", url->c_str());
}
