#pragma once
// The More Settings pages' usage events and the user's analytics opt-in. The window's
// analytics have no environment of their own in this process (events and uploads are the
// agent's), so WindowLogMoreSettingsAnalytics writes each event to the window's log with its
// category, name, data, data2 and extra values, and keeps the opt-in in the analytics
// framework's shared opt-in record.

#include <cstdint>
#include <optional>
#include <string>

namespace prefpane {

class MoreSettingsAnalytics {
 public:
  // One event as analytics names it.
  struct Event {
    std::string category;
    std::string name;
    std::string data;
    std::string data2;
    std::int64_t extendedModelId = -1;  // -1: no "ext_id" extra
    std::string extraUrl;               // empty: none
    bool operator==(const Event&) const = default;
  };

  virtual ~MoreSettingsAnalytics() = default;
  virtual void record(const Event& event) = 0;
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

 private:
  void setting(bool on, const char* yes, const char* no, std::uint32_t product, std::uint32_t extended,
               std::optional<std::uint32_t> unit = std::nullopt);
};

class WindowLogMoreSettingsAnalytics final : public MoreSettingsAnalytics {
 public:
  static WindowLogMoreSettingsAnalytics& shared();
  void record(const Event& event) override;
  bool analyticsEnabled() override;
  void onUserOptedIn(bool optIn) override;
};

}  // namespace prefpane
