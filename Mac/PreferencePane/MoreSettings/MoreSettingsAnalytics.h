#pragma once
// The More Settings pages' usage events and the user's analytics opt-in. Each event is its
// description (the event's name) and the call of the analytics object's method for it;
// WindowMoreSettingsAnalytics records it through the analytics object it is handed (the
// window's), which sends it for a user who opted in, and keeps the opt-in in that object's
// opt-in record.

#include <cstdint>
#include <functional>
#include <string>

namespace corv {
class QBAnalytics;
}

namespace prefpane {

class MoreSettingsAnalytics {
 public:
  using Send = std::function<void(corv::QBAnalytics&)>;

  virtual ~MoreSettingsAnalytics() = default;
  virtual void record(const std::string& name, const Send& send) = 0;
  virtual bool analyticsEnabled() = 0;
  virtual void onUserOptedIn(bool optIn) = 0;

  // The pages' events.
  void lowBatteryWarningEnabled(bool on);
  void keepInMacLayoutEnabled(bool on, std::uint32_t product, std::uint32_t extended);
  void showCapsLockStatusInMenubar(bool on, std::uint32_t product, std::uint32_t extended);
  void showCapsLockNotification(bool on, std::uint32_t product, std::uint32_t extended);
  void showMuteMicroPhoneNotification(bool on, std::uint32_t product, std::uint32_t extended);
  void backlightingEnabled(bool on, std::uint32_t product, std::uint32_t extended);
  void batterySavingModeEnabled(bool on, std::uint32_t product, std::uint32_t extended, std::uint32_t unit);
  void showBacklightingAdjustmentsEnabled(bool on, std::uint32_t product, std::uint32_t extended, std::uint32_t unit);
  void moreButtonClicked();
  void checkForUpdatesButtonClicked();
  void automaticallyCheckForUpdatesEnabled(bool on);
  void developerModeEnabled();
  void developerModeDisabled();
  void developerModeAlmostEnabled();
  void developerModeAlmostDisabled();
  void externalLinkOpened(const std::string& url);
  void externalLinkOpened(const std::string& url, std::uint32_t product, std::uint32_t extended);
  void privacyPolicyLinkClicked();
  void trackpadScrollingChanged(std::int64_t index, std::uint32_t product, std::uint32_t extended);
  void trackpadOneFingerDragChanged(std::int64_t index, std::uint32_t product, std::uint32_t extended);
};

class WindowMoreSettingsAnalytics final : public MoreSettingsAnalytics {
 public:
  // Null: nothing is recorded and the user counts as opted out.
  explicit WindowMoreSettingsAnalytics(corv::QBAnalytics* analytics) : analytics_(analytics) {}
  void record(const std::string& name, const Send& send) override;
  bool analyticsEnabled() override;
  void onUserOptedIn(bool optIn) override;

 private:
  corv::QBAnalytics* analytics_;
};

}  // namespace prefpane
