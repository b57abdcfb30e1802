#pragma once
// The agent's services as the feature-implementation tests see them: idle time and
// translations set by the test, notices and analytics journalled.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"

namespace agent_testing {

class RecordingFeatureServices : public agent_testing::TestFeatureServices {
 public:
  // Their texts are the test's translations: none unless the test sets some; their loop is
  // `loop`, which outlives them.
  explicit RecordingFeatureServices(runloop::RunLoop& loop)
      : TestFeatureServices(loop, [this](const std::string& key) {
          const auto found = translations.find(key);
          return found == translations.end() ? std::string() : found->second;
        }) {}
  std::map<std::string, std::string> translations;

  double idle = 0;
  bool handleNotices = true;
  std::vector<QBFeatureNotice> notices;
  std::vector<plist::Dictionary> batteryAnalytics;
  std::vector<std::uint32_t> travexedOut;

  double secondsIdle() override { return idle; }
  bool postNotice(const QBFeatureNotice& notice) override {
    notices.push_back(notice);
    return handleNotices;
  }
  void batteryChangeStatusForDeviceUnitDictionary(std::uint32_t, std::uint32_t, const plist::Dictionary& data) override {
    batteryAnalytics.push_back(data);
  }
  void deviceTravexedOut(std::uint32_t unitId) override { travexedOut.push_back(unitId); }

  // Access to post input, Photoshop under the pointer: set by the test.
  bool accessibility = true;
  std::vector<std::function<void()>> accessWaiters;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> accessRequests;
  bool photoshopUnderCursor = false;
  int modifierMonitors = 0;
  std::weak_ptr<std::function<void()>> modifierHandler;

  bool isAccessibilityApproved() override { return accessibility; }
  void registerForAccessibilityResponse(std::function<void()> granted) override {
    accessWaiters.push_back(std::move(granted));
  }
  void requestAccessibilityIfNeededForDevice(std::uint32_t modelId, std::uint32_t unitId) override {
    accessRequests.emplace_back(modelId, unitId);
  }
  // Grants access and calls the waiters, as the permission's check would.
  void grantAccessibility() {
    accessibility = true;
    auto waiters = std::move(accessWaiters);
    accessWaiters.clear();
    for (auto& waiter : waiters) waiter();
  }
  Observer observeModifierFlags(std::function<void()> changed) override {
    ++modifierMonitors;
    auto handler = std::make_shared<std::function<void()>>(std::move(changed));
    modifierHandler = handler;
    return handler;
  }
  // A modifier change as the monitor reports it; false when nobody watches.
  bool changeModifiers() {
    auto handler = modifierHandler.lock();
    if (!handler) return false;
    (*handler)();
    return true;
  }
  bool isPhotoshopUnderMouseCursor() override { return photoshopUnderCursor; }

  // Keyboards: older keyboards' caps lock, the desktop's notices and launcher, the
  // locale and the resources folder, set by the test.
  bool legacyCapsLock = false;
  desktop::UserNotifications* notifications = nullptr;
  desktop::Launcher* launcherUsed = nullptr;
  std::string locale = "en_US";
  std::string resources;
  bool legacyKeyboardsCapsLockOn() override { return legacyCapsLock; }
  // This computer as the hosts feature sees it.
  std::string computer = "Made-up Desk";
  std::string systemVersion = "6.1.7";
  std::string computerName() override { return computer; }
  std::string operatingSystemVersion() override { return systemVersion; }
  desktop::UserNotifications* userNotifications() override { return notifications; }
  desktop::Launcher* launcher() override { return launcherUsed; }
  std::string localeIdentifier() override { return locale; }
  std::string resourcesFolder() override { return resources; }

  // Analytics: the opt-in set by the test, the wheel cache and the events kept here, the
  // clock moved by the test.
  struct WheelEvent {
    Wheel wheel;
    std::uint32_t modelId, unitId;
    std::string appName;
    plist::Dictionary usage;
  };
  bool analytics = false;
  std::map<std::pair<Wheel, std::uint32_t>, plist::Dictionary> wheelCache;
  std::vector<WheelEvent> wheelEvents;
  plist::Date clock = plist::Date::fromUnixTime(1.7e9);

  bool analyticsEnabled() override { return analytics; }
  void mouseScrollWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                          const std::string& appName,
                                                          const plist::Dictionary& usage) override {
    wheelEvents.push_back({Wheel::Scroll, modelId, unitId, appName, usage});
  }
  void mouseThumbWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t modelId, std::uint32_t unitId,
                                                         const std::string& appName,
                                                         const plist::Dictionary& usage) override {
    wheelEvents.push_back({Wheel::Thumb, modelId, unitId, appName, usage});
  }
  std::optional<plist::Dictionary> wheelDictionaryForDevice(Wheel wheel, std::uint32_t modelId) override {
    const auto found = wheelCache.find({wheel, modelId});
    if (found == wheelCache.end()) return std::nullopt;
    return found->second;
  }
  void saveWheelDataForDevice(Wheel wheel, const plist::Dictionary& usage, std::uint32_t modelId) override {
    wheelCache[{wheel, modelId}] = usage;
  }
  void removeWheelDataForDevice(Wheel wheel, std::uint32_t modelId) override { wheelCache.erase({wheel, modelId}); }
  plist::Date now() override { return clock; }
};

}  // namespace agent_testing
