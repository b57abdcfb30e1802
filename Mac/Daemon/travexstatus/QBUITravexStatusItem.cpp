/*
 * Keeps one panel item in step with the last report. Reports and the user's setting meet in
 * setState(), which decides whether the item exists, fills in shown_ and passes it to the panel
 * through show(). Opening the menu refreshes the switch from the device's settings and remembers
 * the direction it offers; a click then carries out that direction, stores the settings, runs the
 * set-up again and posts a notification.
 */
#include "Mac/Daemon/travexstatus/QBUITravexStatusItem.h"

#include <cstdio>
#include <string_view>

namespace agent {

namespace {

struct StateRow {
  int state;
  const char* name;
  const char* image;  // none: the item leaves the panel
};
constexpr StateRow kStates[] = {
    {QBUITravexStatusItem::kTravexStateUnknown, "Unkwnown", nullptr},
    {QBUITravexStatusItem::kTravexStateEnabledAndActive, "EnabledAndActive", "PActive"},
    {QBUITravexStatusItem::kTravexStateEnabledAndInactive, "EnabledAndInactive", "POutline"},
    {QBUITravexStatusItem::kTravexStateDisabled, "Disabled", "PDisabled"},
    {QBUITravexStatusItem::kTravexStateConnectionIssue, "ConnectionIssue", "PIssues"},
};
constexpr const char* kOtherStateName = "??";
constexpr const char* kOtherStateImage = "PIssues";

// The icons of the item's theme, drawn as symbolic icons (tinted by the panel).
struct IconRow {
  // A string_view, so that == compares the text and not the addresses of two literals.
  std::string_view image;
  const char* iconName;
};
constexpr IconRow kIcons[] = {
    {"PActive", "corvane-travex-active-symbolic"},
    {"POutline", "corvane-travex-inactive-symbolic"},
    {"PDisabled", "corvane-travex-disabled-symbolic"},
    {"PIssues", "corvane-travex-issues-symbolic"},
};

// The suite's English texts, where the strings have none.
struct KeyText {
  std::string_view key;
  const char* text;
};
constexpr KeyText kDefaultTexts[] = {
    {"OpenPreferences", "Open Corv Brivel Settings"},
    {"Connection Issue", "Connection Issue"},
    {"OpenPHelp", "Get Help"},
    {"MachineNotReachable", "A computer cannot be reached"},
    {"TurnOffCorvaneP", "Turn Off Travex"},
    {"TurnOnCorvaneP", "Turn On Travex"},
};

}  // namespace

// The icon is not yet allowed at this point, so this call logs the state and touches no panel.
QBUITravexStatusItem::QBUITravexStatusItem(Environment environment) : environment_(std::move(environment)) {
  setState(kTravexStateUnknown);
}

// The panel's handlers capture this object, so its item has to be removed before the object goes.
QBUITravexStatusItem::~QBUITravexStatusItem() { removeStatusItem(); }

const char* QBUITravexStatusItem::travexStateToString(int state) {
  for (const StateRow& row : kStates)
    if (row.state == state) return row.name;
  return kOtherStateName;
}

// Null for kTravexStateUnknown, so that state must be dealt with before the result becomes a
// std::string, as setState() does. A state outside the table, say 5, gets "PIssues".
const char* QBUITravexStatusItem::imageForState(int state) {
  for (const StateRow& row : kStates)
    if (row.state == state) return row.image;
  return kOtherStateImage;
}

std::string QBUITravexStatusItem::iconNameForImage(const std::string& image) {
  for (const IconRow& row : kIcons)
    if (row.image == image) return row.iconName;
  return {};
}

// Tries the localized strings, then the English defaults, then gives back the key itself, so a
// missing translation still leaves a readable label.
std::string QBUITravexStatusItem::text(const std::string& key) const {
  std::string found = environment_.localized ? environment_.localized(key) : std::string();
  if (!found.empty()) return found;
  for (const KeyText& row : kDefaultTexts)
    if (row.key == key) return row.text;
  return key;
}

void QBUITravexStatusItem::log(const std::string& line) const {
  if (environment_.log) environment_.log(line);
}

// Searches the top level only; kHelpEntry is a child of the status entry and is not found here.
// The menu must have been built first, since front() on an empty one is undefined.
desktop::MenuEntry& QBUITravexStatusItem::entry(int id) {
  for (desktop::MenuEntry& entry : shown_.menu)
    if (entry.id == id) return entry;
  return shown_.menu.front();  // the menu is built with every entry
}

void QBUITravexStatusItem::addStatusItemToStatusBar() {
  // Built whole here; the panel gets it once its state is in it (show()).
  removeStatusItem();
  // Starting from an empty item drops labels and visibility left from an earlier showing.
  shown_ = {};
  shown_.iconThemePath = environment_.iconThemePath;
  desktop::MenuEntry toggle;
  toggle.id = kToggleEntry;
  desktop::MenuEntry preferences;
  preferences.id = kOpenPreferencesEntry;
  preferences.label = text("OpenPreferences");
  desktop::MenuEntry separator;
  separator.id = kSeparatorEntry;
  separator.separator = true;
  desktop::MenuEntry help;
  help.id = kHelpEntry;
  help.label = text("OpenPHelp");
  desktop::MenuEntry status;
  status.id = kStatusEntry;
  status.label = text("Connection Issue");
  // Entries are copied by value, so help must be in place before status itself is copied into the
  // menu. The toggle has no label yet; menuNeedsUpdate() sets it.
  status.children = {help};
  shown_.menu = {toggle, preferences, separator, status};
}

// Can be called repeatedly, as 0 means no panel item. The placed flag is left to the caller, which
// must clear it if the item is to be built anew later.
void QBUITravexStatusItem::removeStatusItem() {
  if (statusItem_ && environment_.statusItems) environment_.statusItems->remove(statusItem_);
  statusItem_ = 0;
}

void QBUITravexStatusItem::show() {
  if (!environment_.statusItems) return;
  // A known id is updated in place; otherwise the item is added, with its handlers. After an add
  // that gives 0, the next show() adds again.
  if (statusItem_) {
    environment_.statusItems->update(statusItem_, shown_);
    return;
  }
  desktop::StatusItemHandlers handlers;
  handlers.activated = [this](int id) {
    if (id == kToggleEntry) toggleCorvTravexState();
    if (id == kOpenPreferencesEntry) openCorvTravexPreferences();
    if (id == kHelpEntry) openHelp();
  };
  handlers.aboutToShow = [this] { menuNeedsUpdate(); };
  statusItem_ = environment_.statusItems->add(shown_, std::move(handlers));
}

// Stores the state even while the icon is not allowed, so that it can be shown later. For example,
// with the icon allowed, state 1 builds the item and shows the "PActive" icon; a following 0
// removes it again, unless a corded mouse is found.
void QBUITravexStatusItem::setState(int state) {
  state_ = state;
  log(std::string("travex status item: state ") + travexStateToString(state) +
      (lastReportingDravikDevice_ ? " from model " + std::to_string(lastReportingDravikDevice_->modelId()) : ""));
  if (showStatusBarMenuIcon_ && state != kTravexStateUnknown && !statusItemHasBeenPlacedInStatusBar_) {
    addStatusItemToStatusBar();
    statusItemHasBeenPlacedInStatusBar_ = true;
  }
  if (!statusItemHasBeenPlacedInStatusBar_) return;
  // Tested before the unknown state: with a corded mouse an item already in the panel stays, with
  // the disabled icon, even when the state is 0.
  if (matchingCordedDeviceFound()) {
    shown_.iconName = iconNameForImage("PDisabled");
  } else if (state == kTravexStateUnknown) {
    removeStatusItem();
    // Cleared together with the item, so the next known state builds a new one.
    statusItemHasBeenPlacedInStatusBar_ = false;
    return;
  } else {
    if (state == kTravexStateConnectionIssue) entry(kStatusEntry).label = text("MachineNotReachable");
    shown_.iconName = iconNameForImage(imageForState(state));
  }
  entry(kStatusEntry).visible = state == kTravexStateConnectionIssue;
  entry(kSeparatorEntry).visible = state == kTravexStateConnectionIssue;
  show();
}

void QBUITravexStatusItem::setShowStatusBarMenuIcon(bool show) {
  if (!show && showStatusBarMenuIcon_) {
    removeStatusItem();
    showStatusBarMenuIcon_ = false;
    statusItemHasBeenPlacedInStatusBar_ = false;
  } else if (show && !showStatusBarMenuIcon_) {
    // Set before the call, because setState() checks it before placing the item. Passing the
    // stored state shows what was reported while the icon was off.
    showStatusBarMenuIcon_ = true;
    setState(state_);
  }
}

void QBUITravexStatusItem::handleTravexStatusItemUpdate(std::shared_ptr<ReportingDevice> reporting, int state,
                                                        const std::string& disconnectedHostName) {
  // Both pointers start on the same adapter but are cleared separately on removal. The copy must
  // come before the move on the next line.
  lastReportingTravexDevice_ = reporting;
  lastReportingDravikDevice_ = std::move(reporting);
  disconnectedHostName_ = disconnectedHostName;
  // Comes last, since setState() reads the reporting mouse for its log line and for the corded
  // check.
  setState(state);
}

// Clears only what matches, so a late removal for an earlier mouse leaves the present one. Neither
// the state nor the panel changes here.
void QBUITravexStatusItem::handleTravexStatusItemRemoved(const void* travexImplementation, const void* deviceObject) {
  if (lastReportingTravexDevice_ && lastReportingTravexDevice_->travexImplementation() == travexImplementation)
    lastReportingTravexDevice_.reset();
  if (lastReportingDravikDevice_ && lastReportingDravikDevice_->deviceObject() == deviceObject)
    lastReportingDravikDevice_.reset();
}

bool QBUITravexStatusItem::matchingCordedDeviceFound() const {
  if (!lastReportingDravikDevice_) return false;
  // A report over USB is enough by itself. For another bus the callback looks for the same model
  // and unit on a cable; without a callback the answer is no.
  if (lastReportingDravikDevice_->busType() == kBusTypeUSB) return true;
  return environment_.cordedDeviceExists &&
         environment_.cordedDeviceExists(lastReportingDravikDevice_->modelId(), lastReportingDravikDevice_->unitId());
}

void QBUITravexStatusItem::menuNeedsUpdate() {
  if (!statusItem_) return;
  // Without a reporting mouse or its settings this stays false, and the menu offers to turn the
  // feature on.
  bool enabled = false;
  bool discovering = false;
  if (lastReportingDravikDevice_) {
    const auto settings = lastReportingDravikDevice_->currentDeviceSettings();
    if (settings) {
      if (const plist::Dictionary* travex = settings->getDict("travexSettings"))
        if (const plist::Dictionary* global = travex->getDict("global_settings"))
          enabled = global->getInteger("enabled") != 0;
      const std::string discovery = settings->getString("travexDiscovery");
      discovering = discovery == "progress" || discovery == "running";
      log("travex status item: discovery \"" + discovery + "\"" + (discovering ? ": discovering" : ""));
    }
  }
  desktop::MenuEntry& toggle = entry(kToggleEntry);
  if (matchingCordedDeviceFound()) {
    toggle.visible = false;
    // Puts the disabled icon in place and ends in show(), so the hidden switch reaches the panel
    // without another call.
    setState(state_);
    return;
  }
  toggle.visible = true;
  toggle.label = text(enabled ? "TurnOffCorvaneP" : "TurnOnCorvaneP");
  // Kept for the click, which follows the label the user saw even if the settings have changed in
  // between.
  shouldTurnTravexOn_ = !enabled;
  toggle.enabled = !discovering;
  show();
}

void QBUITravexStatusItem::toggleCorvTravexState() {
  // A local share keeps the mouse alive through the callbacks below, even if the stored report is
  // replaced or cleared.
  const std::shared_ptr<ReportingDevice> device = lastReportingDravikDevice_;
  std::optional<plist::Dictionary> settings = device ? device->currentDeviceSettings() : std::nullopt;
  const plist::Dictionary* stored = settings ? settings->getDict("travexSettings") : nullptr;
  plist::Dictionary travex = stored ? *stored : plist::Dictionary{};
  const std::uint32_t modelId = device ? device->modelId() : 0;
  const std::uint32_t unitId = device ? device->unitId() : 0;
  const std::uint32_t extendedModelId = device ? device->extendedModelId() : 0;
  if (environment_.travexEnabledFromStatusItem)
    environment_.travexEnabledFromStatusItem(shouldTurnTravexOn_, modelId, extendedModelId);
  // Settings without the feature's own change nothing.
  if (const plist::Dictionary* global = travex.getDict("global_settings")) {
    // Changed as a copy, because global points into travex, which then takes the new version.
    // Switching off at revision 7 stores enabled 0 and revision 8.
    plist::Dictionary changed = *global;
    changed.set("enabled", std::int64_t(shouldTurnTravexOn_ ? 1 : 0));
    changed.set("global_revision", changed.getInteger("global_revision") + 1);
    travex.set("global_settings", std::move(changed));
    // settings and device are both set here: travex holds global settings only when it was copied
    // from them.
    settings->set("travexSettings", travex);
    device->updateDeviceSettings(*settings);
  }
  // Runs after the new settings are stored, as the call itself passes none.
  if (lastReportingTravexDevice_) lastReportingTravexDevice_->setupTravexAgain();
  // Posted even when nothing was stored; without a mouse the ids are 0 and the settings empty.
  if (environment_.postDaemonNotification)
    environment_.postDaemonNotification(kDeviceNotificationTravexSettings, modelId, unitId, extendedModelId,
                                        plist::Dictionary{{"travexSettings", travex}});
}

void QBUITravexStatusItem::openCorvTravexPreferences() {
  if (environment_.launchSettingsWindow) environment_.launchSettingsWindow({"--initiator", "status_item"});
}

void QBUITravexStatusItem::openHelp() {
  if (!environment_.openTravexHelp) return;
  environment_.openTravexHelp(lastReportingDravikDevice_ ? lastReportingDravikDevice_->modelId() : 0,
                              lastReportingDravikDevice_ ? lastReportingDravikDevice_->extendedModelId() : 0);
}

}  // namespace agent
