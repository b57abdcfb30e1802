#pragma once
// The cross-computer feature's item in the desktop's panel: its icon tells the feature's
// state for the mouse that reported last (active here, active elsewhere, switched off, a
// computer out of reach), and its menu switches the feature, opens the settings window
// and, while a computer cannot be reached, the help page. The user's global setting allows
// the item; a mouse on a cable is not used by the feature and shows it switched off.
// Main loop only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/desktop/StatusItems.h"
#include "Platform/plist/Value.h"

namespace agent {

class QBUITravexStatusItem {
 public:
  enum TravexState {
    kTravexStateUnknown = 0,
    kTravexStateEnabledAndActive = 1,
    kTravexStateEnabledAndInactive = 2,
    kTravexStateDisabled = 3,
    kTravexStateConnectionIssue = 4,
  };
  // The menu's entries.
  enum MenuEntryId { kToggleEntry = 1, kOpenPreferencesEntry = 2, kSeparatorEntry = 3, kStatusEntry = 4, kHelpEntry = 5 };
  static constexpr int kBusTypeUSB = 3;
  static constexpr int kDeviceNotificationTravexSettings = 7;

  // The mouse that reported last: its device object and its cross-computer implementation.
  class ReportingDevice {
   public:
    virtual ~ReportingDevice() = default;
    virtual const void* deviceObject() const = 0;
    virtual const void* travexImplementation() const = 0;
    virtual std::uint32_t modelId() const = 0;
    virtual std::uint32_t unitId() const = 0;
    virtual std::uint32_t extendedModelId() const = 0;
    virtual int busType() const = 0;
    virtual std::optional<plist::Dictionary> currentDeviceSettings() const = 0;
    virtual void updateDeviceSettings(const plist::Dictionary& settings) = 0;
    // The implementation applies its set-up again (no settings given, context 2).
    virtual void setupTravexAgain() = 0;
  };

  struct Environment {
    desktop::StatusItems* statusItems = nullptr;
    // A text of the agent's strings by key, brand tokens replaced; empty: none.
    std::function<std::string(const std::string& key)> localized;
    // A live device object of the model and unit on USB (no temporary one is made).
    std::function<bool(std::uint32_t modelId, std::uint32_t unitId)> cordedDeviceExists;
    // The analytics event of a switch from the item.
    std::function<void(bool enabled, std::uint32_t modelId, std::uint32_t extendedModelId)> travexEnabledFromStatusItem;
    std::function<void(int type, std::uint32_t modelId, std::uint32_t unitId, std::uint32_t extendedModelId,
                       const plist::Dictionary& data)>
        postDaemonNotification;
    // The settings window, started by its Desktop Entry with these arguments.
    std::function<void(const std::vector<std::string>& arguments)> launchSettingsWindow;
    std::function<void(std::uint32_t modelId, std::uint32_t extendedModelId)> openTravexHelp;
    std::string iconThemePath;  // the item's own icons
    std::function<void(const std::string& line)> log;  // optional
  };

  explicit QBUITravexStatusItem(Environment environment);
  ~QBUITravexStatusItem();
  QBUITravexStatusItem(const QBUITravexStatusItem&) = delete;
  QBUITravexStatusItem& operator=(const QBUITravexStatusItem&) = delete;

  // ---- what the mice report ----
  void handleTravexStatusItemUpdate(std::shared_ptr<ReportingDevice> reporting, int state,
                                    const std::string& disconnectedHostName);
  void handleTravexStatusItemRemoved(const void* travexImplementation, const void* deviceObject);
  void setShowStatusBarMenuIcon(bool show);

  void setState(int state);
  bool matchingCordedDeviceFound() const;
  void menuNeedsUpdate();
  void toggleCorvTravexState();
  void openCorvTravexPreferences();
  void openHelp();
  static const char* travexStateToString(int state);
  // The state's icon image ("PActive", ...) and its icon name of the item's theme.
  static const char* imageForState(int state);
  static std::string iconNameForImage(const std::string& image);

  int state() const { return state_; }
  bool showStatusBarMenuIcon() const { return showStatusBarMenuIcon_; }
  bool statusItemHasBeenPlacedInStatusBar() const { return statusItemHasBeenPlacedInStatusBar_; }
  bool shouldTurnTravexOn() const { return shouldTurnTravexOn_; }
  const std::string& disconnectedHostName() const { return disconnectedHostName_; }
  const std::shared_ptr<ReportingDevice>& lastReportingDevice() const { return lastReportingDravikDevice_; }
  // The panel item (0 while not shown) and what it shows.
  std::uint32_t statusItem() const { return statusItem_; }
  const desktop::StatusItem& shownItem() const { return shown_; }

 private:
  void addStatusItemToStatusBar();
  void removeStatusItem();
  void show();  // hands the item as it stands to the panel
  desktop::MenuEntry& entry(int id);
  std::string text(const std::string& key) const;
  void log(const std::string& line) const;

  Environment environment_;
  bool showStatusBarMenuIcon_ = false;
  bool statusItemHasBeenPlacedInStatusBar_ = false;
  bool shouldTurnTravexOn_ = false;
  int state_ = kTravexStateUnknown;
  std::string disconnectedHostName_;
  std::shared_ptr<ReportingDevice> lastReportingTravexDevice_;
  std::shared_ptr<ReportingDevice> lastReportingDravikDevice_;
  std::uint32_t statusItem_ = 0;
  desktop::StatusItem shown_;
};

}  // namespace agent
