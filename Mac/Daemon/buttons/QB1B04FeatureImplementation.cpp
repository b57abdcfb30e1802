/*
 * Connects the library's special-keys feature to the device's control machinery, in both
 * directions. Reports arrive through three bridges on the main run loop, wait behind a setup pass
 * where needed, and then go to specialKeys_. That machinery calls back here to run or end actions,
 * scroll, count clicks, and read or write the reporting of controls through the feature. A
 * connection looks up the feature, subscribes the bridges and only then hands the feature on; a
 * disconnection stops gestures and unsubscribes before the machinery is told. After a settings
 * pass, the control list and the gesture flag are stored and announced.
 */
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/buttons/QB1B04EventsListener.h"

#include <algorithm>

#include "CrossPlatform/vurov/Source/ErrorCode.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/features/hireswheel/QB2121FeatureImplementation.h"
#include "Mac/Daemon/pluginmetadata/PluginTaskRepeat.h"
#include "Mac/Daemon/devices/DeviceSetupPasses.h"
#include "Mac/Daemon/devices/DeviceTaskRunner.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBEventsListener.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Platform/runloop/RunLoop.h"

// The bridges of the feature's other two event interfaces: each forwards its callbacks, on
// the main run loop, to the implementation that owns it.
class QB1B04EventsListener2
    : public QBEventsListener<vurov::IIFeature1B04SpecialKeys::RawXYReport, QB1B04EventsProtocol2> {
 public:
  using QBEventsListener::QBEventsListener;
  // The library's callback names no device, so the target receives a null device pointer with the
  // movement.
  void onRawXY(int dx, int dy) override {
    forward([&](QB1B04EventsProtocol2& target) { target.onRawXYFromDravikDevice(dx, dy, nullptr); });
  }
};

class QB1B04V5RawWheelEventsListener
    : public QBEventsListener<vurov::IIFeature1B04SpecialKeys::RawWheelReport, QB1B04V5RawWheelEventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onRawWheel(bool resolution, unsigned int period, int dy) override {
    forward([&](QB1B04V5RawWheelEventsProtocol& target) { target.onRawWheelPeriodDy(resolution, period, dy); });
  }
};

namespace {

constexpr const char* kTag = QB1B04FeatureImplementation::kClassName;
constexpr const char* kButtonTaskAssignments = "buttonTaskAssignments";
constexpr const char* kSpecialKeyGestures = "specialKeyGestures";
// Both announcements below, the gesture flag and the control list, go out under this one number; a
// receiver tells them apart by the key in the dictionary sent along.
constexpr int kNotificationSpecialKeyGestures = 7;
constexpr const char* kControlIds = "controlIDs";
constexpr int kDeviceTypeMouse = 3;
constexpr std::int32_t kFnKeyTask = 129;
constexpr int kDeviceTypeTrackball = 5;

// Models whose virtual gesture button is undiverted at a connection without kept settings.
constexpr std::uint32_t kColvetEnabledMice[] = {0x6B015, 0x6B01B, 0x6B019, 0x6B01A, 0x6B01D, 0xEB020, 0x6B023};

vurov::IFeatureForceInclusion1B04 forceInclusion1B04;
template <class Event>
std::shared_ptr<vurov::Producer<Event>> producerOf(const std::shared_ptr<vurov::IFeature1B04SpecialKeys>& feature) {
  // The feature is a producer of several event types; the cast selects the one for Event. The
  // returned pointer shares ownership with the feature, so it keeps the feature alive while it is
  // held.
  return std::static_pointer_cast<vurov::Producer<Event>>(feature);
}

}  // namespace

DeviceObjectExtras::ImplementationMaker QB1B04FeatureImplementation::maker(Collaborators collaborators) {
  // The collaborators are held by value in the closure and copied again for each object made, so
  // one maker can serve several devices and does not depend on the caller's copy staying alive.
  return [collaborators = std::move(collaborators)](FeatureDeviceServices& object, RunningActionTable& running) {
    return std::make_shared<QB1B04FeatureImplementation>(object.deviceObject(), running, collaborators);
  };
}

QB1B04FeatureImplementation::QB1B04FeatureImplementation(QBDravikDevice& device, RunningActionTable& runningActions,
                                                         Collaborators collaborators)
    : QBFeatureImplementationFrame(device),
      tasks_(collaborators.tasks),
      runningActions_(runningActions),
      gestureHandlersMaker_(std::move(collaborators.gestureHandlers)) {
  // Only the gestureHandlers member of collaborators was moved from above, so systemKeyRepeat is
  // still intact here. The machinery keeps a reference to this object as its host, and being owned
  // by it, does not outlive it.
  specialKeys_ = std::make_unique<QB1B04DivertedControls>(static_cast<ControlsFeatureHost&>(*this), device.mainLoop(),
                                                          collaborators.systemKeyRepeat);
}

QB1B04FeatureImplementation::~QB1B04FeatureImplementation() {
  // Unsubscribing has to come before the resets: it skips a bridge whose pointer is null, so a
  // bridge reset first would stay registered with the feature.
  unsubscribeBridges();
  keyBridge_.reset();
  rawXYBridge_.reset();
  rawWheelBridge_.reset();
}

void QB1B04FeatureImplementation::onConnected(bool settingsRetained) {
  if (!specialKeys_) return;
  const bool haveFeature = lookUpFeature();
  const std::uint32_t model = device().modelId();
  if (haveFeature) {
    // The reports and the counter are in place before the settings pass diverts a control,
    // so that a press right after it is neither lost nor left uncounted.
    subscribeBridges();
    // The counter is made at the first connection that has the feature and a supported model, and
    // kept from then on. A reconnection finds it in place, so the cached counts are loaded just
    // once, when it is created.
    if (!clickCounter_ && QB1B04ControlConfiguration::analyticsSupportedByModel(model, device().deviceType())) {
      clickCounter_ = std::make_unique<ClickCounter>(featureDevice().featureServices(), model, device().unitId(),
                                                     featureDevice().mainLoop());
      clickCounter_->analytics().updateArrayFromCache();
    }
    // Diverted presses are counted while there is a counter and the device does not report
    // its clicks itself.
    specialKeys_->keys().setCountsClicks(clickCounter_ != nullptr);
  }
  // Called without a feature too: the null pointer makes the configuration drop the one it had, so
  // later settings passes do nothing until a connection finds the feature again. It also has to
  // precede the virtual gesture button step below, which writes through the feature set here.
  specialKeys_->onConnected(haveFeature ? static_cast<DivertedControlsFeatureAccess*>(this) : nullptr, settingsRetained);
  if (!haveFeature) return;
  // With kept settings the button's diversion is left as it is; the write is also limited to the
  // listed models.
  if (!settingsRetained &&
      std::find(std::begin(kColvetEnabledMice), std::end(kColvetEnabledMice), model) != std::end(kColvetEnabledMice)) {
    // A held Fn key of a linked keyboard may keep the button diverted.
    bool fnKeyNeedsItDiverted = false;
    // The search covers the live objects of all devices, since the key may be held on a different
    // device from this one. A single object that needs the diversion is enough, whatever the
    // others say.
    for (const auto& object : device().liveObjects().all()) {
      // dynamic_cast gives null both when the object has no handler for the task and when its
      // handler keeps no divert state, so one test below covers the two cases.
      auto* fnKey = dynamic_cast<QBFnKeyDivertState*>(object->hasStatefulActionHandlerForTask(kFnKeyTask));
      if (fnKey && fnKey->virtualGestureButtonRequiredDivertState()) fnKeyNeedsItDiverted = true;
    }
    specialKeys_->configuration().configureVirtualGestureButton(fnKeyNeedsItDiverted);
  }
}

void QB1B04FeatureImplementation::onDisconnected() {
  if (!specialKeys_) return;
  // A gesture in progress ends with its device (modifiers it holds are let go).
  if (gestureHandlers_) gestureHandlers_->stopPendingGestures();
  // Reports are cut off before the machinery resets, so a late one does not reach state that has
  // just been cleared. The bridges themselves are kept for the next connection.
  unsubscribeBridges();
  specialKeys_->onDisconnected();
  // What this device's controls still hold goes up with the releases of its running
  // actions (the device object's table); what other devices hold stays down.
}

void QB1B04FeatureImplementation::onDeviceRemoved() {
  if (gestureHandlers_) gestureHandlers_->stopPendingGestures();
  if (specialKeys_) specialKeys_->onDeviceRemoved();
}

QB1B04FeatureImplementation::GestureHandlers* QB1B04FeatureImplementation::gestureHandlers() {
  // Made on first use. The result stays null when no maker was supplied or the maker returned
  // nothing, so callers have to test the pointer; in the second case the next call tries the maker
  // again.
  if (!gestureHandlers_ && gestureHandlersMaker_) gestureHandlers_ = gestureHandlersMaker_(*this);
  return gestureHandlers_.get();
}

std::optional<std::int32_t> QB1B04FeatureImplementation::gestureTaskForControl(std::uint32_t controlId) const {
  if (!specialKeys_) return std::nullopt;
  return specialKeys_->configuration().gestureTaskForControl(controlId);
}

void QB1B04FeatureImplementation::setRawXYDelegate(std::weak_ptr<QB1B04EventsProtocol2> delegate) {
  // The delegate is held weakly: whoever registers it keeps ownership, and it needs no call here
  // to be withdrawn when it is destroyed.
  if (specialKeys_) specialKeys_->keys().rawXYDelegate = std::move(delegate);
}

void QB1B04FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                            const plist::Dictionary& deviceSettings, int context) {
  if (!specialKeys_) return;
  // Device properties without the table give an empty plist value, so the settings pass still
  // runs, only without task types.
  const plist::Value* taskTypes = device().deviceProperties().get(kButtonTaskAssignments);
  specialKeys_->setupDevice(plist::Value(deviceSettings), taskTypes ? *taskTypes : plist::Value());
  // The gesture handlers are set up after the controls, in the same pass. Asking for them here
  // also creates them, so a device with a maker normally has them from its first settings pass on.
  if (GestureHandlers* handlers = gestureHandlers()) handlers->setupDevicePidDictContext(deviceSettings, context);
}

void QB1B04FeatureImplementation::postSetupDevicePidDictContext(const plist::Dictionary&,
                                                                const plist::Dictionary& deviceSettings, int) {
  publishControlIds(deviceSettings);
  // The test is for the presence of the key, not its value: a stored false counts as known and is
  // not worked out again. The control list above is handled first because it must not depend on
  // this return.
  if (deviceSettings.contains(kSpecialKeyGestures) || !feature()) return;
  auto generic = device().feature_by_id(kFeatureID);
  if (!generic) return;
  const int type = device().deviceType();
  // A mouse (3) or trackball (5) needs feature version 2 or later. For example, a mouse at version
  // 1 gives false, at version 2 true, and a keyboard gives false at any version. The false is
  // stored as well, which keeps later passes from coming back here.
  const bool offered = generic->version() > 1 && (type == kDeviceTypeMouse || type == kDeviceTypeTrackball);
  const plist::Dictionary preferences{{kSpecialKeyGestures, offered}};
  device().settingsStore().updateSettingsByDevicePidUnitIdPreferences(device().modelId(), device().unitId(),
                                                                         preferences);
  device().agentServices().postDaemonNotificationPidUnitIdExtendedModelIdData(
      kNotificationSpecialKeyGestures, device().modelId(), device().unitId(), device().extendedModelId(), preferences);
}

// The controls of the device's own table, as the entry "controlIDs" of its settings: the
// settings window offers assignments for these only. Told when it changes.
void QB1B04FeatureImplementation::publishControlIds(const plist::Dictionary& deviceSettings) {
  if (!specialKeys_ || !feature()) return;
  plist::Array ids;
  for (const auto& info : specialKeys_->configuration().controls())
    ids.push_back(plist::Value(static_cast<std::int64_t>(info.controlId)));
  // An empty table is taken as nothing to report, so it neither replaces a list stored earlier nor
  // counts as published; the next pass looks again.
  if (ids.empty()) return;
  const plist::Value listed(ids);
  // Once per list: a settings pass of an application profile may not carry the entry.
  if (publishedControlIds_ && *publishedControlIds_ == listed) return;
  // Remembered before the comparison with the settings. If the device-level settings already hold
  // the same list, nothing is written, and a later application profile without the entry stops at
  // the check above instead of writing it again.
  publishedControlIds_ = listed;
  if (const plist::Value* known = deviceSettings.get(kControlIds); known && *known == listed) return;
  const plist::Dictionary preferences{{kControlIds, listed}};
  device().settingsStore().updateSettingsByDevicePidUnitIdPreferences(device().modelId(), device().unitId(),
                                                                         preferences);
  device().agentServices().postDaemonNotificationPidUnitIdExtendedModelIdData(
      kNotificationSpecialKeyGestures, device().modelId(), device().unitId(), device().extendedModelId(), preferences);
}

void QB1B04FeatureImplementation::enableWriteCaching(bool enabled) {
  if (!specialKeys_) return;
  specialKeys_->configuration().enableWriteCaching(enabled);
}

std::optional<plist::Array> QB1B04FeatureImplementation::removedDeviceSettings() {
  return plist::Array{plist::Value("buttonTaskAssignments"), plist::Value(kControlIds)};
}

void QB1B04FeatureImplementation::debugDump() {
  corv::trace(kTag, 0, "-- 0x1B04 feature: %s", feature() ? "present" : "none");
  if (!specialKeys_) return;
  for (const auto& [control, task] : specialKeys_->keys().controlTasks()) {
    corv::trace(kTag, 0, "   -- control 0x%02x -> task %d", control, task);
    // The gesture line appears only for a control that has a gesture task; the others show just
    // their ordinary task.
    if (auto gesture = specialKeys_->configuration().gestureTaskForControl(control)) {
      corv::trace(kTag, 0, "      -- gesture task %d", *gesture);
    }
  }
}

void QB1B04FeatureImplementation::subscribeBridges() {
  const auto& special = feature();
  if (!special) return;
  // Each bridge is created once and reused, so a reconnection only subscribes it again. The casts
  // choose which of this object's protocol bases the bridge calls; the three report types have
  // separate targets.
  if (!keyBridge_) keyBridge_ = std::make_shared<QB1B04EventsListener>(static_cast<QB1B04EventsProtocol*>(this));
  if (!rawXYBridge_) rawXYBridge_ = std::make_shared<QB1B04EventsListener2>(static_cast<QB1B04EventsProtocol2*>(this));
  if (!rawWheelBridge_) {
    rawWheelBridge_ =
        std::make_shared<QB1B04V5RawWheelEventsListener>(static_cast<QB1B04V5RawWheelEventsProtocol*>(this));
  }
  const pauseable_safe_executor& mainThread = featureDevice().featureServices().mainThreadExecutor();
  subscribeOnMainThread(mainThread, keyBridge_, producerOf<vurov::IIFeature1B04SpecialKeys::KeyReport>(special));
  subscribeOnMainThread(mainThread, rawXYBridge_, producerOf<vurov::IIFeature1B04SpecialKeys::RawXYReport>(special));
  subscribeOnMainThread(mainThread, rawWheelBridge_,
                        producerOf<vurov::IIFeature1B04SpecialKeys::RawWheelReport>(special));
}

void QB1B04FeatureImplementation::unsubscribeBridges() {
  // Unsubscribing goes through the feature, so it has to happen while the feature is still set.
  // Without one this returns and leaves the bridges untouched.
  const auto& special = feature();
  if (!special) return;
  if (keyBridge_) keyBridge_->unsubscribe(producerOf<vurov::IIFeature1B04SpecialKeys::KeyReport>(special));
  if (rawXYBridge_) rawXYBridge_->unsubscribe(producerOf<vurov::IIFeature1B04SpecialKeys::RawXYReport>(special));
  if (rawWheelBridge_) {
    rawWheelBridge_->unsubscribe(producerOf<vurov::IIFeature1B04SpecialKeys::RawWheelReport>(special));
  }
}

// ---- bridge targets ----

void QB1B04FeatureImplementation::handleAsDevicePass(std::function<void(QB1B04FeatureImplementation&)> handle) {
  // The queued pass holds the device weakly, so waiting work does not prolong the device's life.
  // If the device is gone when its turn comes, the report is dropped.
  std::weak_ptr<QBDravikDevice> weak = device().weak_from_this();
  device().setupPasses().requestPass([weak, handle = std::move(handle)] {
    auto object = weak.lock();
    if (!object) return;
    // The implementation is looked up again by feature id rather than captured as this, because it
    // may have been replaced or removed while the pass was waiting. The cast yields null in that
    // case and the report is dropped.
    if (auto* keys = dynamic_cast<QB1B04FeatureImplementation*>(object->getFeatureImplementationForFeatureID(kFeatureID)))
      handle(*keys);
  });
}

void QB1B04FeatureImplementation::onKeyChange(const std::vector<std::uint32_t>& controls) {
  if (!specialKeys_) return;
  if (device().outsideSetupPass()) {
    // A press may run an action that writes to the device, and one that comes while the
    // device is set up does what the new setup says: the change is one of the device's
    // passes (handled now when none runs, else right after the one under way).
    handleAsDevicePass([controls](QB1B04FeatureImplementation& keys) { keys.onKeyChange(controls); });
    return;
  }
  specialKeys_->onKeyChange(controls);
}

void QB1B04FeatureImplementation::onKeyDivertedControlDivertChangedDivertedRemap(unsigned swid, unsigned control,
                                                                                 bool, bool diverted, unsigned) {
  corv::trace(kTag, 3, "-- control 0x%02x diverted: %d (by software id %u)", control, diverted ? 1 : 0, swid);
}

void QB1B04FeatureImplementation::onAnalyticsKeyEventsWithControlIdsEvents(const std::vector<unsigned>& controlIds,
                                                                           const std::vector<unsigned>& events) {
  // The two lists are read in parallel, and the shorter one sets the limit: three controls with
  // two events give two pairs, and the third control is ignored.
  const std::size_t count = std::min(controlIds.size(), events.size());
  for (std::size_t i = 0; i < count; ++i) {
    // An entry with control id 0 names no control and is skipped, without ending the loop, so
    // entries after it still count.
    if (controlIds[i] == 0) continue;
    corv::trace(kTag, 3, "-- analytics: control 0x%02x %s", controlIds[i], events[i] == 1 ? "pressed" : "released");
    // Event value 1 is a press; any other value is traced as a release. Only presses are counted,
    // so a press and its release make one click.
    if (events[i] == 1 && specialKeys_) {
      countClick(controlIds[i], specialKeys_->keys().taskForControl(controlIds[i]), currentActiveApplicationPath());
    }
  }
}

void QB1B04FeatureImplementation::onRawXYFromDravikDevice(std::int32_t dx, std::int32_t dy, QBDravikDevice* from) {
  if (!specialKeys_) return;
  // Unlike a key change, movement does not ask for a pass of its own: it is handled at once unless
  // something is already waiting. If it overtook a waiting press, it would arrive before the
  // action it is meant to steer had started.
  if (device().behindSetupPasses()) {
    // After the press it belongs to, which waits behind the device's passes.
    handleAsDevicePass([dx, dy, from](QB1B04FeatureImplementation& keys) { keys.onRawXYFromDravikDevice(dx, dy, from); });
    return;
  }
  specialKeys_->onRawXY(dx, dy);
}

void QB1B04FeatureImplementation::onRawWheelPeriodDy(bool resolution, unsigned period, int dy) {
  if (!specialKeys_) return;
  // The same ordering as for pointer movement: wheel reports queue behind a waiting press, so they
  // are not handled while its control still counts as released.
  if (device().behindSetupPasses()) {
    handleAsDevicePass([resolution, period, dy](QB1B04FeatureImplementation& keys) {
      keys.onRawWheelPeriodDy(resolution, period, dy);
    });
    return;
  }
  specialKeys_->onRawWheel(resolution, period, dy);
}

// ---- the device object, the task runner and the table of running actions ----

QBDravikDevice* QB1B04FeatureImplementation::dravikDevice() const { return &device(); }

const QBActionClass* QB1B04FeatureImplementation::actionClassForTask(std::int32_t taskId) const {
  return tasks_.actionClassForTask(taskId);
}

bool QB1B04FeatureImplementation::executeAction(std::int32_t taskId, const AssignmentData& data,
                                                std::uint32_t controlId, bool allowMultipleStatefulHandler,
                                                bool repeat) {
  // The control id is part of what identifies a running action. It is converted to a signed value
  // in the same way here and in terminateAction, so that the release finds the entry made by the
  // press.
  return tasks_.executeAction(runningActions_, taskId, data, static_cast<std::int32_t>(controlId),
                              allowMultipleStatefulHandler, repeat);
}

void QB1B04FeatureImplementation::terminateAction(std::int32_t taskId, std::uint32_t controlId) {
  tasks_.terminateAction(runningActions_, taskId, static_cast<std::int32_t>(controlId));
}

std::string QB1B04FeatureImplementation::currentActiveApplicationPath() const {
  return device().currentActiveApplicationPath();
}

std::uint32_t QB1B04FeatureImplementation::modelId() const { return device().modelId(); }
std::uint32_t QB1B04FeatureImplementation::extendedModelId() const {
  return device().extendedModelId();
}
std::uint32_t QB1B04FeatureImplementation::unitId() const { return device().unitId(); }

// A middle click or a tilt disturbs the wheel: the high-resolution wheel's filter swallows
// the spin that may follow. Tilt clicks, counted clicks and raw wheel use go to the
// analytics.
void QB1B04FeatureImplementation::wheelDisturbance() {
  // The cast gives null when the device has no high-resolution wheel feature, and the disturbance
  // is then ignored.
  auto* wheel = dynamic_cast<QB2121FeatureImplementation*>(
      device().getFeatureImplementationForFeatureID(QB2121FeatureImplementation::kFeatureID));
  if (wheel) wheel->wheelDisturbance();
}

void QB1B04FeatureImplementation::tiltClickPerformed(int direction) {
  corv::trace(kTag, 3, "-- tilt click, direction %d", direction);
  featureDevice().featureServices().tiltClickPerformedForProductExtendedDirection(modelId(), extendedModelId(),
                                                                                  direction);
}

void QB1B04FeatureImplementation::countClick(std::uint32_t controlId, std::optional<std::int32_t> taskId,
                                             const std::string& applicationPath) {
  // Without a counter, as on a model outside the analytics list, the click is silently dropped, so
  // callers need no check of their own.
  if (clickCounter_) clickCounter_->analytics().handleClickWithControlIdTaskidAppName(controlId, taskId, applicationPath);
}

void QB1B04FeatureImplementation::rawWheelScroll(bool naturalScrolling, double scrollingSpeed, unsigned multiplier,
                                                 std::int32_t dy) {
  // The scroller is made at the first raw wheel movement and then kept, so a device that never
  // scrolls this way does not create one. Later calls reuse the same object.
  if (!rawWheelScroller_) {
    rawWheelScroller_ = std::make_unique<RawWheelScroller>(tasks_.actions().injectors);
  }
  rawWheelScroller_->scroll(naturalScrolling, scrollingSpeed, multiplier, dy);
}

void QB1B04FeatureImplementation::rawWheelUsage(std::uint32_t positiveRotation, std::uint32_t negativeRotation,
                                                std::int64_t usageDuration) {
  // The rotations are widened from unsigned 32-bit to signed 64-bit, so even the largest value
  // stays positive in the dictionary. The duration is in seconds, as the machinery supplies it.
  featureDevice().featureServices().mouseVirtualThumbWheelUsageForDeviceUnitDictionary(
      modelId(), unitId(),
      plist::Dictionary{{"positive_rotation", static_cast<std::int64_t>(positiveRotation)},
                        {"negative_rotation", static_cast<std::int64_t>(negativeRotation)},
                        {"usage_duration", usageDuration}});
}

std::optional<ControlsFeatureHost::PluginRepeat> QB1B04FeatureImplementation::pluginTaskAutoRepeat(std::int32_t taskId) {
  const std::string& path = device().currentActiveApplicationPath();
  corv::trace(kTag, 3, "-- the current profile path is %s", path.c_str());
  // The lookup depends on the application in front as well as the task, so the same task can
  // repeat differently in two applications. The callback only traces which metadata was not found.
  const auto declared = PluginTaskRepeat::forApplicationTask(
      device().pluginHost(), modelId(), path, taskId, [](const std::string& missing) {
        corv::trace(kTag, 0, "-- could not find plugin metadata for %s", missing.c_str());
      });
  // No declaration gives nullopt, which differs from a returned value: that one has its first
  // field set to true and carries both times in milliseconds.
  if (!declared) return std::nullopt;
  return PluginRepeat{true, declared->delayMilliseconds, declared->repeatMilliseconds};
}

// ---- the library's feature ----

std::optional<unsigned> QB1B04FeatureImplementation::getCount() {
  unsigned int count = 0;
  // The feature is tested first, so the library is not called without one. Callers see the same
  // nullopt for a missing feature and a failed read.
  if (!feature() || !feature()->GetCount(&count)) return std::nullopt;
  return count;
}

std::optional<DivertedControlsFeatureAccess::ControlInfo> QB1B04FeatureImplementation::getCtrlIdInfo(unsigned index) {
  if (!feature()) return std::nullopt;
  ControlInfo info;
  unsigned int controlId = 0, taskId = 0, detail1 = 0, detail2 = 0;
  vurov::Byte flags = 0, remapMask = 0, capabilities = 0;
  // The values are read into locals of the library's types and copied only after success, so a
  // failed read does not hand out a half-filled entry.
  if (!feature()->GetCtrlIdInfo(index, &controlId, &taskId, &flags, &detail1, &detail2, &remapMask, &capabilities)) {
    return std::nullopt;
  }
  info.controlId = controlId;
  info.taskId = taskId;
  info.flags = flags;
  // The names change here: the first detail value becomes the position, the second the group, the
  // remap mask the group mask and the capabilities the additional flags. The capability checks of
  // the configuration rest on this mapping.
  info.position = detail1;
  info.group = detail2;
  info.groupMask = remapMask;
  info.additionalFlags = capabilities;
  return info;
}

std::optional<DivertedControlsFeatureAccess::Reporting> QB1B04FeatureImplementation::getCtrlIdReporting(
    std::uint32_t controlId) {
  if (!feature()) return std::nullopt;
  vurov::Byte reporting = 0, reporting2 = 0;
  unsigned int remap = 0;
  if (!feature()->GetCtrlIdReporting(controlId, &reporting, &remap, &reporting2)) return std::nullopt;
  // The values are matched to the fields by position: reporting, remap, reporting2. A change in
  // the order of the struct's fields would mix them up here, while the write below names each
  // field.
  return Reporting{reporting, remap, reporting2};
}

bool QB1B04FeatureImplementation::setCtrlIdReporting(std::uint32_t controlId, const Reporting& reporting) {
  // False means either no feature or a write the device or library refused. In the first case the
  // library was not called, so lastFailure then says nothing about this write.
  return feature() &&
         feature()->SetCtrlIdReporting(controlId, reporting.reporting, reporting.remap, reporting.reporting2);
}

unsigned QB1B04FeatureImplementation::version() const {
  auto generic = device().feature_by_id(kFeatureID);
  // Zero stands for a device without the feature, which keeps the result below every version test.
  return generic ? generic->version() : 0;
}

DivertedControlsFeatureAccess::Failure QB1B04FeatureImplementation::lastFailure() const {
  // The code is the library's current error value, not one stored with each call here, so it
  // should be read right after the call that failed, before another library call can change it.
  const vurov::ErrorCode code = vurov::errcode;
  return Failure{static_cast<int>(code), vurov::error_code_name(code)};
}
