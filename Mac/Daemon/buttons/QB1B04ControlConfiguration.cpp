/*
 * Brings the reporting of a device's controls in line with the settings. setupDevice walks the
 * control preferences, and configureControl turns each one's task into a remap, a divert or no
 * write, telling the key handler about a diverted control before the device. Controls that have
 * dropped out of the settings are then given back. Writes from a pass go through
 * setCtrlIdReporting, which skips what the reporting cache says the device already has, and a
 * failed write makes the next pass run even with equal settings. The control list is read from the
 * device on first use and dropped when the feature or connection changes.
 */
#include "Mac/Daemon/buttons/QB1B04ControlConfiguration.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/ScopeTimer.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/actions/ActionNames.h"
#include "Mac/Daemon/buttons/QB1B04KeyChangeHandler.h"
#include "Mac/Daemon/buttons/SettingsIdKey.h"

namespace {

constexpr const char* kTag = "QB1B04FeatureImplementation";
constexpr const char* kVirtualHorizontalScroll = "virtualHorizontalScroll";
constexpr const char* kScrollingSpeed = "scrollingSpeed";
constexpr const char* kGestureSettingsControls = "ControlIDToGestureSettingsControlID";
constexpr const char* kAssignmentData = "assignmentData";

constexpr std::int32_t kGestureButtonTask = 156;
// The reporting bytes are built from value/valid pairs, with the valid bit above its value bit.
// 0x02 is "divert valid, value off" and 0x03 is "divert on"; adding 0x20 switches raw XY off and
// adding 0x30 switches it on.
constexpr std::uint8_t kUndivert = 0x02;
constexpr std::uint8_t kUndivertRawXYOff = 0x22;
constexpr std::uint8_t kDivert = 0x03;
constexpr std::uint8_t kDivertRawXYOff = 0x23;
constexpr std::uint8_t kDivertRawXYOn = 0x33;
// The valid bits 1, 5 and 7 with their value bits clear, so all three pairs are switched off.
constexpr std::uint8_t kUndivertAllOff = 0xA2;
// The same scheme in the second byte: bit 3 is the valid bit of the raw wheel and bit 2 its value.
constexpr std::uint8_t kRawWheelOff = 0x08;
constexpr std::uint8_t kRawWheelOn = 0x0C;
constexpr std::uint8_t kAnalyticsOn = 0x03;
constexpr std::uint8_t kDivertedBit = 0x01;
constexpr std::uint8_t kRawXYBit = 0x10;
constexpr std::uint8_t kRawWheelBit = 0x04;
constexpr unsigned kFirstVersionWithAnalytics = 4;
constexpr std::int64_t kDefaultScrollingSpeed = 61;

// The settings a pass depends on: the controls' preferences and the horizontal scrolling.
plist::Value passSettings(const plist::Value& pidDict) {
  plist::Value settings = plist::Value::dict({});
  for (const char* key : {kDaemonKeyControlIDPreferences, kVirtualHorizontalScroll, kDaemonKeyScrollDirectionNatural,
                          kScrollingSpeed}) {
    // An absent key stays absent in the copy, so a setting that appears or disappears counts as a
    // change.
    if (const plist::Value* value = pidDict.get(key)) settings.set(key, *value);
  }
  return settings;
}

// A task's data for a control: the control's own, else the default of the task's class.
AssignmentData assignmentDataForControl(const plist::Value& preferences, std::int32_t taskId,
                                        const QBActionClass& actionClass) {
  if (const plist::Value* perTask = preferences.get(kAssignmentData)) {
    if (const plist::Value* data = perTask->get(settingsIdKey(static_cast<std::uint32_t>(taskId)))) return *data;
  }
  return actionClass.defaultAssignmentDataForTask(taskId);
}

// The reporting of a control that the device handles itself: neither diverted nor
// remapped, no raw reports.
bool isDevicesOwn(const DivertedControlsFeatureAccess::Reporting& reporting, std::uint32_t controlId) {
  // Only value bits are tested. Reporting 0x22 with 0x08 is the device's own, while 0x03 or 0x0C
  // is not.
  return (reporting.reporting & (kDivertedBit | kRawXYBit)) == 0 && (reporting.reporting2 & kRawWheelBit) == 0 &&
         (reporting.remap == 0 || reporting.remap == controlId);
}

// The settings may hold a control id as key text or as a number. Numbers outside 32 bits, such as
// -1, give nullopt instead of being cut to a wrong id.
std::optional<std::uint32_t> numberOrIdKey(const plist::Value& value) {
  if (const std::string* text = value.asString()) return idFromSettingsKey(*text);
  if (auto number = value.readInteger(); number && *number >= 0 && *number <= 0xFFFFFFFF) {
    return static_cast<std::uint32_t>(*number);
  }
  return std::nullopt;
}

}  // namespace

QB1B04ControlConfiguration::QB1B04ControlConfiguration(QB1B04KeyChangeHandler& keys) : keys_(keys) {}

// The list belongs to the previous feature object, so the next query reads it afresh. The pointer
// is not owned and may be null, which the methods here treat as "not connected".
void QB1B04ControlConfiguration::setFeature(DivertedControlsFeatureAccess* feature) {
  feature_ = feature;
  controls_.reset();
}

// Expects setFeature to have run, since the version is read from the feature. If the device lost
// its settings, both the applied settings and the cached reporting are dropped; otherwise
// setupDevice would see nothing to do and the writes would be skipped.
void QB1B04ControlConfiguration::onConnected(bool settingsRetained) {
  if (!settingsRetained) {
    appliedSettings_.reset();
    reportingCache_.clear();
  }
  controls_.reset();
  if (feature_ && feature_->version() >= kFirstVersionWithAnalytics) haveAnalyticsSupport_ = true;
  keys_.setHaveAnalyticsSupport(haveAnalyticsSupport_);
}

// Maps 0..100 linearly to 0.001..0.3, so the factor never reaches 0. The default 61 gives 0.61 *
// 0.299 + 0.001 = 0.18339; 150 is clamped to 100 and gives 0.3.
double QB1B04ControlConfiguration::scrollingSpeedFactor(const plist::Value* scrollingSpeed) {
  std::int64_t speed = kDefaultScrollingSpeed;
  if (scrollingSpeed && scrollingSpeed->isNumber()) {
    if (auto number = scrollingSpeed->readInteger()) speed = std::clamp<std::int64_t>(*number, 0, 100);
  }
  return static_cast<double>(speed) / 100.0 * 0.299 + 0.001;
}

// Runs one settings pass and returns the wheel settings for the caller to apply. nullopt means
// that no pass ran, either because there is no feature or because the settings are those of the
// last successful pass.
std::optional<QB1B04ControlConfiguration::WheelSettings> QB1B04ControlConfiguration::setupDevice(
    const plist::Value& pidDict, const plist::Value& buttonTaskAssignments) {
  if (!feature_) {
    corv::trace(kTag, 1, "-- no 0x1B04 feature: the device is not connected.");
    return std::nullopt;
  }
  plist::Value settings = passSettings(pidDict);
  if (appliedSettings_ && *appliedSettings_ == settings) {
    corv::trace(kTag, 3, "-- no 1B04 settings have changed. No need to apply settings to the device");
    return std::nullopt;
  }
  // Cleared here and set by writeReporting, so after the loop it tells whether a write of this
  // pass failed.
  writeFailed_ = false;
  const plist::Value* preferences = pidDict.get(kDaemonKeyControlIDPreferences);
  std::set<std::uint32_t> named;
  if (preferences && preferences->asDict()) {
    for (const auto& entry : *preferences->asDict()) {
      auto controlId = idFromSettingsKey(entry.key);
      if (!controlId) continue;
      // A virtual entry is not added to `named`. A control that was configured earlier and has
      // since become virtual is therefore restored below.
      if (const plist::Value* isVirtual = entry.value.get("virtual"); isVirtual && isVirtual->readBool().value_or(false)) {
        continue;
      }
      named.insert(*controlId);
      configureControl(*controlId, entry.value, pidDict, buttonTaskAssignments);
    }
  }
  restoreControlsNotNamed(named);
  keys_.setControlPreferences(preferences ? *preferences : plist::Value());
  // Forgetting the settings makes the next pass run even if nothing has changed; the reporting
  // cache then skips the controls whose writes succeeded.
  if (writeFailed_) {
    appliedSettings_.reset();
  } else {
    appliedSettings_ = std::move(settings);
  }

  // Devices without a wheel (keyboards) have no scroll direction in their settings: that
  // is no error, and their scrolling is not natural.
  WheelSettings wheel;
  if (const plist::Value* natural = pidDict.get(kDaemonKeyScrollDirectionNatural))
    wheel.naturalScrolling = natural->readBool().value_or(false);
  wheel.scrollingSpeed = scrollingSpeedFactor(pidDict.get(kScrollingSpeed));
  return wheel;
}

// Decides on one control by its task's type. A remap is written and done, a gesture task writes
// nothing, and a divert sets up the key handler before the device is told.
void QB1B04ControlConfiguration::configureControl(std::uint32_t controlId, const plist::Value& preferences,
                                                  const plist::Value& pidDict,
                                                  const plist::Value& buttonTaskAssignments) {
  const plist::Value* assignment = preferences.get(kDaemonKeyCurrentAssignment);
  // A control without a current assignment is treated as having task 0.
  const auto taskId = static_cast<std::int32_t>(assignment ? assignment->readInteger().value_or(0) : 0);
  const plist::Value* typeEntry = buttonTaskAssignments.get(settingsIdKey(static_cast<std::uint32_t>(taskId)));
  std::string type = typeEntry && typeEntry->get("type") ? typeEntry->get("type")->stringOr("") : "";
  if (type.empty()) {
    corv::trace(kTag, 1, "-- assignment type is not defined. Defaulting to 'divert'.");
    type = "divert";
  }
  if (type == "remap") {
    // typeEntry cannot be null here, because the type "remap" can only have come from it.
    const plist::Value* target = typeEntry->get("targetControlID");
    setCtrlIdReporting(controlId, kUndivert, 0x00,
                       static_cast<std::uint32_t>(target ? target->readInteger().value_or(0) : 0));
    return;
  }
  if (type != "divert") return;  // gesture tasks leave the control alone

  // A task of type "divert" can still end as a remap: its action class may name a control that
  // does the same for this data. If the control has no remap group, the code goes on and diverts
  // it.
  if (const QBActionClass* actionClass = keys_.actionClassForTask(taskId)) {
    const AssignmentData data = assignmentDataForControl(preferences, taskId, *actionClass);
    if (auto target = actionClass->remapOverrideToControlIDWithData(data)) {
      if (isButtonRemappable(controlId)) {
        setCtrlIdReporting(controlId, kUndivert, 0x00, static_cast<std::uint32_t>(*target));
        return;
      }
      corv::trace(kTag, 1, "-- control 0x%02x cannot be remapped; diverting it", controlId);
    }
  }

  std::uint8_t reporting = kDivert;
  // A control without the capability gets plain 0x03, whose raw XY valid bit is clear, so that
  // setting is not touched.
  if (controlIDHasCapability(controlId, kCapabilityRawXY)) {
    const bool wantsRawXY = taskId == kGestureButtonTask ||
                            (typeEntry && typeEntry->get("rawXY") && typeEntry->get("rawXY")->readBool().value_or(false));
    // Task 156, or a task whose entry has rawXY set, gives 0x33; another task gives 0x23, which
    // also ends raw XY left on by an earlier assignment.
    reporting = wantsRawXY ? kDivertRawXYOn : kDivertRawXYOff;
    if (taskId == kGestureButtonTask) {
      // The gesture settings control of this control holds the gesture task.
      const plist::Value* map = pidDict.get(kGestureSettingsControls);
      // Two lookups lead to the gesture task: this control's id gives the gesture settings
      // control, and that control's preferences give its current assignment. A missing link leaves
      // the map as it is.
      const plist::Value* settingsControl = map ? map->get(settingsIdKey(controlId)) : nullptr;
      if (auto gestureControl = settingsControl ? numberOrIdKey(*settingsControl) : std::nullopt) {
        const plist::Value* all = pidDict.get(kDaemonKeyControlIDPreferences);
        const plist::Value* gesturePreferences = all ? all->get(settingsIdKey(*gestureControl)) : nullptr;
        const plist::Value* gestureTask = gesturePreferences ? gesturePreferences->get(kDaemonKeyCurrentAssignment) : nullptr;
        if (gestureTask) {
          ctrlIdToGestureTaskId_[controlId] = static_cast<std::int32_t>(gestureTask->readInteger().value_or(0));
        }
      }
    }
  }
  // Raw wheel needs the capability, the horizontal scrolling setting and a task that is not
  // excluded. Otherwise 0x08 is written, which switches it off explicitly.
  const plist::Value* horizontal = pidDict.get(kVirtualHorizontalScroll);
  const bool rawWheel = controlIDHasCapability(controlId, kCapabilityRawWheel) && horizontal &&
                        horizontal->readBool().value_or(false) &&
                        !QB1B04KeyChangeHandler::isRawWheelExcludedTask(taskId);
  keys_.setupAutoRepeatForControlId(controlId, taskId);
  // The task first: the device may report the control as soon as it takes the divert,
  // while this pass still waits for the write's answer.
  keys_.configureActionForCtrlId(taskId, controlId);
  // The virtual gesture button gets its key handling above but no write here;
  // configureVirtualGestureButton writes to it directly.
  if (controlId != kVirtualGestureButton) {
    setCtrlIdReporting(controlId, reporting, rawWheel ? kRawWheelOn : kRawWheelOff, 0);
  }
}

// Gives back the controls an earlier pass configured that this one did not. If the earlier set was
// {0x52, 0x53} and only 0x53 is named now, 0x52 is restored.
void QB1B04ControlConfiguration::restoreControlsNotNamed(const std::set<std::uint32_t>& named) {
  std::vector<std::uint32_t> unnamed;
  for (std::uint32_t control : controlsFromSettings_) {
    if (!named.contains(control)) unnamed.push_back(control);
  }
  // Replaced before the restores, so that a pass started by one of them compares with the new
  // names and the failed controls inserted below are not overwritten.
  controlsFromSettings_ = named;
  // A release that ends a held control's task may run a pass of its own: the set is
  // not walked while controls are restored.
  for (std::uint32_t control : unnamed) {
    // One whose write failed stays, so that the next pass (the failure makes one) writes again.
    if (!restoreControl(control)) controlsFromSettings_.insert(control);
  }
}

// Returns false only when a needed write failed, which tells the caller to keep the control for
// another try. The key handler forgets the control first, whatever the device answers.
bool QB1B04ControlConfiguration::restoreControl(std::uint32_t controlId) {
  corv::trace(kTag, 3, "-- control 0x%02x is not in the settings any more: back to its default", controlId);
  keys_.forgetControl(controlId);
  ctrlIdToGestureTaskId_.erase(controlId);
  if (controlId == kVirtualGestureButton) return true;  // no pass writes it
  const std::optional<ControlInfo> info = controlInfo(controlId);
  if (!info) return true;  // not on this device: nothing to give back
  // A control set up by configureDefaultActions goes back to its diverted default action, not to
  // the device's own handling.
  if (defaultActionControls_.contains(controlId)) return configureDefaultAction(*info);
  if (auto known = reportingCache_.find(controlId);
      known != reportingCache_.end() && isDevicesOwn(known->second, controlId)) {
    return true;  // the device has it already
  }
  // Raw XY is switched off only where the control has it; elsewhere its valid bit stays clear.
  const std::uint8_t reporting = controlIDHasCapability(controlId, kCapabilityRawXY) ? kUndivertRawXYOff : kUndivert;
  // A remap to the control itself undoes a remap (0 would leave it as it is).
  const std::uint32_t remap = isButtonRemappable(controlId) ? controlId : 0;
  return setCtrlIdReporting(controlId, reporting, kRawWheelOff, remap);
}

// Answers from the cache if it can, else asks the device and keeps the answer. A failed read is
// not cached and leaves `out` untouched, so callers can preset a fallback. `out` may be null.
bool QB1B04ControlConfiguration::getCtrlIdReporting(std::uint32_t controlId, Reporting* out) {
  if (auto cached = reportingCache_.find(controlId); cached != reportingCache_.end()) {
    if (out) *out = cached->second;
    return true;
  }
  if (!feature_) return false;
  auto read = feature_->getCtrlIdReporting(controlId);
  if (!read) return false;
  reportingCache_[controlId] = *read;
  if (out) *out = *read;
  return true;
}

// The write path with the cache in front. True means that the device has taken the values or that
// the cache already holds them.
bool QB1B04ControlConfiguration::setCtrlIdReporting(std::uint32_t controlId, std::uint8_t reporting,
                                                    std::uint8_t reporting2, std::uint32_t remap) {
  if (!feature_) {
    corv::trace(kTag, 0, "No feature1B04 available (vurov)!");
    return false;
  }
  // Added before the comparison, so the cache holds what is really sent: 0x08 becomes 0x0B on a
  // control with the analytics capability.
  if (haveAnalyticsSupport_ && controlIDHasCapability(controlId, kCapabilityAnalytics)) reporting2 |= kAnalyticsOn;
  // The struct's order is reporting, remap, reporting2, which differs from the parameter order.
  const Reporting wanted{reporting, remap, reporting2};
  if (writeCaching_) {
    if (auto cached = reportingCache_.find(controlId); cached != reportingCache_.end() && cached->second == wanted) {
      return true;
    }
  }
  const bool written = writeReporting(controlId, wanted);
  // A refused write is not recorded, so the cache does not claim values the device never took.
  if (written) reportingCache_[controlId] = wanted;
  return written;
}

// Writes without consulting or updating the cache. It uses feature_ unchecked, so callers test it
// first.
bool QB1B04ControlConfiguration::writeReporting(std::uint32_t controlId, const Reporting& wanted) {
  bool written;
  {
    // The inner scope ends the timing right after the device call, leaving the logging out of it.
    ScopeTimer timer("SetCtrlIdReporting");
    written = feature_->setCtrlIdReporting(controlId, wanted);
  }
  if (written) {
    // After a success, the next refusal of this control is logged as an error again.
    refusalLogged_.erase(controlId);
    return true;
  }
  // The device may not have what the settings ask: the pass is not recorded as applied, so
  // the next settings pass writes again. The refusal is an error once; its retries are
  // debug lines.
  writeFailed_ = true;
  const DivertedControlsFeatureAccess::Failure failure = feature_->lastFailure();
  // insert reports whether the id was new, which marks the first refusal since the last success.
  const bool first = refusalLogged_.insert(controlId).second;
  corv::trace(kTag, first ? 0 : 3,
              "-- SetCtrlIdReporting(control 0x%02x, reporting 0x%02x, remap 0x%02x, reporting2 0x%02x) failed: "
              "error %d (%s)",
              controlId, wanted.reporting, wanted.remap, wanted.reporting2, failure.code, failure.name.c_str());
  return false;
}

bool QB1B04ControlConfiguration::setCtrlIdReportingWriteCaching(std::uint32_t controlId, std::uint8_t reporting,
                                                                std::uint8_t reporting2, bool writeCaching) {
  // Without an entry there is nothing to compare with, so the write below reaches the device even
  // if the values are unchanged.
  if (!writeCaching) reportingCache_.erase(controlId);
  return setCtrlIdReporting(controlId, reporting, reporting2, 0);
}

// Changes the remap and carries over the control's other reporting. If that cannot be read,
// `current` keeps its preset of "not diverted".
bool QB1B04ControlConfiguration::remapButtonToButton(std::uint32_t controlId, std::uint32_t target) {
  if (!feature_) {
    corv::trace(kTag, 0, "-- remapButton: no 0x1B04 feature.");
    return false;
  }
  Reporting current{kUndivert, 0, 0x00};
  getCtrlIdReporting(controlId, &current);
  return setCtrlIdReporting(controlId, current.reporting, current.reporting2, target);
}

// Reads the list once and keeps it. A control whose info call fails is left out of the kept list,
// while a failed count keeps nothing. The reference is good only until controls_ is reset.
const std::vector<QB1B04ControlConfiguration::ControlInfo>& QB1B04ControlConfiguration::controls() {
  if (!controls_) {
    std::vector<ControlInfo> list;
    if (feature_) {
      if (auto count = feature_->getCount()) {
        for (unsigned index = 0; index < *count; ++index) {
          if (auto info = feature_->getCtrlIdInfo(index)) list.push_back(*info);
        }
        controls_ = std::move(list);
        return *controls_;
      }
    }
    static const std::vector<ControlInfo> kNone;
    return kNone;  // not kept: the next query asks the device again
  }
  return *controls_;
}

std::optional<QB1B04ControlConfiguration::ControlInfo> QB1B04ControlConfiguration::controlInfo(std::uint32_t controlId) {
  for (const ControlInfo& info : controls()) {
    if (info.controlId == controlId) return info;
  }
  return std::nullopt;
}

// False for a control that the device does not list, so capability bits are not sent to an unknown
// control.
bool QB1B04ControlConfiguration::controlIDHasCapability(std::uint32_t controlId, std::uint8_t capability) {
  auto info = controlInfo(controlId);
  return info && (info->additionalFlags & capability) != 0;
}

bool QB1B04ControlConfiguration::isButtonRemappable(std::uint32_t controlId) {
  auto info = controlInfo(controlId);
  return info && info->groupMask != 0;
}

std::optional<unsigned> QB1B04ControlConfiguration::featureVersion() const {
  if (!feature_) return std::nullopt;
  return feature_->version();
}

bool QB1B04ControlConfiguration::isButtonDiverted(std::uint32_t controlId) {
  if (!feature_) return false;
  // The list is checked first, so the device is not asked for the reporting of a control it does
  // not have.
  if (!controlInfo(controlId)) {
    corv::trace(kTag, 1, "  -- isButtonDiverted: could not find control ID: %u", controlId);
    return false;
  }
  Reporting reporting;
  return getCtrlIdReporting(controlId, &reporting) && (reporting.reporting & 0x01) != 0;
}

bool QB1B04ControlConfiguration::isButtonRemapped(std::uint32_t controlId) {
  if (!feature_ || !controlInfo(controlId)) return false;
  Reporting reporting;
  return getCtrlIdReporting(controlId, &reporting) && reporting.remap != controlId;
}

bool QB1B04ControlConfiguration::isButtonRemappedToControl(std::uint32_t controlId, std::uint32_t target) {
  if (!feature_ || !controlInfo(controlId)) return false;
  Reporting reporting;
  return getCtrlIdReporting(controlId, &reporting) && reporting.remap == target;
}

// Looks for another, undiverted control that the device turns into `target`. The target itself is
// skipped because a control can be remapped to itself, and controls whose reporting cannot be read
// are passed over.
bool QB1B04ControlConfiguration::isThereAButtonRemappedTo(std::uint32_t target) {
  if (!feature_) return false;
  // A copy, so the loop does not depend on controls_ staying unchanged while the device is
  // queried.
  const std::vector<ControlInfo> list = controls();
  for (const ControlInfo& info : list) {
    if (info.controlId == target) continue;
    Reporting reporting;
    if (!getCtrlIdReporting(info.controlId, &reporting)) continue;
    if (reporting.reporting & 0x01) continue;  // a diverted control's remap does not count
    if (reporting.remap == target) return true;
  }
  return false;
}

// Asks the key handler's tasks and not the device's reporting, so a control counts only if the
// handler knows a task for it.
bool QB1B04ControlConfiguration::isThereAButtonWithTask(std::int32_t taskId) {
  if (!feature_) return false;
  const std::vector<ControlInfo> list = controls();
  return std::any_of(list.begin(), list.end(), [&](const ControlInfo& info) {
    auto task = keys_.taskForControl(info.controlId);
    return task && *task == taskId;
  });
}

// Diverts the controls whose own function has an action class in the agent; the others stay with
// the device.
void QB1B04ControlConfiguration::configureDefaultActions() {
  if (!feature_) return;
  const std::vector<ControlInfo> list = controls();
  for (const ControlInfo& info : list) {
    if (!keys_.actionClassForTask(static_cast<std::int32_t>(info.taskId))) continue;
    // Remembered even if the write fails, so that restoreControl later returns the control to this
    // action.
    defaultActionControls_.insert(info.controlId);
    configureDefaultAction(info);
  }
}

bool QB1B04ControlConfiguration::configureDefaultAction(const ControlInfo& info) {
  const auto taskId = static_cast<std::int32_t>(info.taskId);
  // The handler gets the task before the divert is written, as in configureControl, so that a
  // press reported at once finds its action.
  keys_.configureActionForCtrlId(taskId, info.controlId);
  keys_.setupAutoRepeatForControlId(info.controlId, taskId);
  // Second byte 0x00 has no valid bits, so the raw wheel setting is left alone; setCtrlIdReporting
  // may still add the analytics bits.
  return setCtrlIdReporting(info.controlId, kDivert, 0x00, 0);
}

// Does nothing when the fn key needs the button diverted. Otherwise it sends the same values
// twice, through writeReporting, because the cache in setCtrlIdReporting would skip the second
// write.
void QB1B04ControlConfiguration::configureVirtualGestureButton(bool fnKeyNeedsItDiverted) {
  if (!feature_ || fnKeyNeedsItDiverted) return;
  const Reporting undivert{kUndivertAllOff, 0, 0x00};
  writeReporting(kVirtualGestureButton, undivert);
  writeReporting(kVirtualGestureButton, undivert);
}

// Filled by configureControl for controls with task 156 and erased by restoreControl; nullopt when
// no gesture task was found.
std::optional<std::int32_t> QB1B04ControlConfiguration::gestureTaskForControl(std::uint32_t controlId) const {
  auto found = ctrlIdToGestureTaskId_.find(controlId);
  if (found == ctrlIdToGestureTaskId_.end()) return std::nullopt;
  return found->second;
}

// Both conditions must hold: model 0x4091 with device type 0 gives false, and with type 1 true.
bool QB1B04ControlConfiguration::analyticsSupportedByModel(std::uint32_t modelId, int deviceType) {
  static constexpr std::uint32_t kModels[] = {0x2B028, 0x2B02D, 0x2B030, 0x4091, 0x6B019,
                                              0x6B01A, 0x6B023, 0x6B025, 0xEB020};
  return deviceType != 0 && std::find(std::begin(kModels), std::end(kModels), modelId) != std::end(kModels);
}
