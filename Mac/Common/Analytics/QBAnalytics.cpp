#include "Mac/Common/Analytics/QBAnalytics.h"

#include <cstdio>
#include <future>
#include <utility>

#include "Mac/Common/Analytics/QBAnalyticsValues.h"
#include "Mac/Common/FoundationAdditions/PathAdditions.h"
#include "Mac/Common/Analytics/QBAnalyticsVantorSessions.h"
#include "Platform/defaults/UserDefaults.h"

namespace corv {

using namespace QBAnalyticsValues;

namespace {

// The event names of the gesture contexts, of the resolution modes and of the
// sensitivity modes, by their numbers.
constexpr const char* kGestureContextNames[] = {"gesture", "fn+gesture", "fn+gesture+arrows"};
constexpr const char* kDPIModeNames[] = {"master", "custom"};
constexpr const char* kSensitivityModeNames[] = {"pointer speed 1", "pointer speed 2"};

constexpr std::uint32_t kColvetGestureButton = 0x4F4F;
constexpr int kTiltLeft = 2;

}  // namespace

QBAnalytics::QBAnalytics(const Environment& environment)
    : CORVAnalytics(environment),
      mainLoop_(*environment.mainLoop),
      distributed_(environment.notifications),
      applicationId_(environment.settings.applicationId),
      vantorSessions_(std::make_unique<QBAnalyticsVantorSessions>()),
      mainThread_(std::this_thread::get_id()) {}

QBAnalytics::~QBAnalytics() { removeDistributedObservations(); }

void QBAnalytics::setApplicationProfileDelegate(std::shared_ptr<CORVAnalyticsApplicationProfileDelegate> delegate) {
  delegate_ = std::move(delegate);
}

void QBAnalytics::setForegroundApplicationName(std::function<std::string()> source) {
  foregroundApplicationName_ = std::move(source);
}

void QBAnalytics::setUserDefaults(defaults::UserDefaults* userDefaults) { userDefaults_ = userDefaults; }

std::string QBAnalytics::udidWithProductIdUnitId(std::uint64_t productId, std::uint64_t unitId) {
  return udid(productId, unitId);
}

// ---- posting ----

void QBAnalytics::setLocalNotificationPoster(LocalNotificationPoster poster) { localPoster_ = std::move(poster); }

void QBAnalytics::runOnMainLoop(const std::function<void()>& block) {
  if (std::this_thread::get_id() == mainThread_) {
    block();
    return;
  }
  std::promise<void> done;
  mainLoop_.perform([&] {
    block();
    done.set_value();
  });
  done.get_future().wait();
}

void QBAnalytics::postNotificationOnMainThread(const std::string& name, const plist::Dictionary& userInfo) {
  if (name.empty()) return;
  runOnMainLoop([&] {
    if (localPoster_) localPoster_(name, userInfo);
  });
}

void QBAnalytics::postDistributedNotificationOnMainThread(const std::string& name, const plist::Dictionary& userInfo) {
  if (name.empty() || !distributed_) return;
  runOnMainLoop([&] { distributed_->post(name, applicationId_, userInfo); });
}

void QBAnalytics::analyticsEnabledSettingWillChange(bool enabled) {
  postNotificationOnMainThread(QBAnalyticsEnabledSettingWillChange, {{"analyticsEnabled", enabled}});
}

void QBAnalytics::analyticsEnabledSettingDidChange(bool enabled) {
  postNotificationOnMainThread(QBAnalyticsEnabledSettingDidChange, {{"analyticsEnabled", enabled}});
}

void QBAnalytics::removeDistributedObservations() {
  if (distributed_)
    for (ipc::ObserverId id : observers_) distributed_->removeObserver(id);
  observers_.clear();
}

void QBAnalytics::observeDistributed(const char* name, std::function<void(const ipc::Notification&)> handler) {
  if (distributed_) observers_.push_back(distributed_->addObserver(name, mainLoop_, std::move(handler)));
}

void QBAnalytics::observeInstallers() {
  observeDistributed(QBAnalyticsUninstallStarted, [this](const ipc::Notification& n) { uninstallStartedNotification(n); });
  observeDistributed(QBAnalyticsUpgradeStarted, [this](const ipc::Notification& n) { upgradeStartedNotification(n); });
}

void QBAnalytics::startListeningForDistributedDaemonNotifications() {
  removeDistributedObservations();
  observeInstallers();
}

void QBAnalytics::uninstallStartedNotification(const ipc::Notification&) { prepareForUninstallation(); }

void QBAnalytics::upgradeStartedNotification(const ipc::Notification&) { prepareForUpgrade(); }

void QBAnalytics::setObserverWait(ObserverWait wait) { observerWait_ = std::move(wait); }

void QBAnalytics::announceToObservers(const char* name) {
  constexpr std::chrono::milliseconds kObserversTime{3000};
  postDistributedNotificationOnMainThread(name, {});
  if (observerWait_)
    observerWait_(kObserversTime);
  else
    std::this_thread::sleep_for(kObserversTime);
}

void QBAnalytics::uninstallStarted() { announceToObservers(QBAnalyticsUninstallStarted); }

void QBAnalytics::upgradeStarted() { announceToObservers(QBAnalyticsUpgradeStarted); }

// ---- the receiver pairing application ----

namespace {

// The pairing application's notifications without payload and the events they become.
struct TavrinAppNotice {
  const char* notification;
  const char* name;
  const char* data;  // none: no Data
};
constexpr TavrinAppNotice kTavrinAppNotices[] = {
    {QBAnalyticsTavrinAppOpened, "open", nullptr},
    {QBAnalyticsTavrinAppClosed, "close", nullptr},
    {QBAnalyticsTavrinAppButtonClickedLearnMore, "button_click", "learn_more"},
    {QBAnalyticsTavrinAppButtonClickedAdvanced, "button_click", "advanced"},
    {QBAnalyticsTavrinAppButtonClickedUnpairDevice, "button_click", "unpair_device"},
    {QBAnalyticsTavrinAppButtonClickedNext, "button_click", "next"},
    {QBAnalyticsTavrinAppAdvancedWindowOpened, "advanced", "open"},
    {QBAnalyticsTavrinAppAdvancedWindowClosed, "advanced", "close"},
    {QBAnalyticsTavrinAppDevicePairingFailed, "tavrin_device_failed_pair", nullptr},
};

}  // namespace

void QBAnalytics::tavrinAppOpened() { postDistributedNotificationOnMainThread(QBAnalyticsTavrinAppOpened, {}); }
void QBAnalytics::tavrinAppClosed() { postDistributedNotificationOnMainThread(QBAnalyticsTavrinAppClosed, {}); }
void QBAnalytics::tavrinAppButtonClickedLearnMore() {
  postDistributedNotificationOnMainThread(QBAnalyticsTavrinAppButtonClickedLearnMore, {});
}
void QBAnalytics::tavrinAppButtonClickedAdvanced() {
  postDistributedNotificationOnMainThread(QBAnalyticsTavrinAppButtonClickedAdvanced, {});
}
void QBAnalytics::tavrinAppButtonClickedUnpairDevice() {
  postDistributedNotificationOnMainThread(QBAnalyticsTavrinAppButtonClickedUnpairDevice, {});
}
void QBAnalytics::tavrinAppButtonClickedNext() {
  postDistributedNotificationOnMainThread(QBAnalyticsTavrinAppButtonClickedNext, {});
}
void QBAnalytics::tavrinAppDevicePairingFailed() {
  postDistributedNotificationOnMainThread(QBAnalyticsTavrinAppDevicePairingFailed, {});
}
void QBAnalytics::tavrinAppAdvancedWindowOpened() {
  postDistributedNotificationOnMainThread(QBAnalyticsTavrinAppAdvancedWindowOpened, {});
}
void QBAnalytics::tavrinAppAdvancedWindowClosed() {
  postDistributedNotificationOnMainThread(QBAnalyticsTavrinAppAdvancedWindowClosed, {});
}
void QBAnalytics::tavrinAppDevicePairingSucceededForProduct(std::uint32_t productId) {
  postDistributedNotificationOnMainThread(QBAnalyticsTavrinAppDevicePairingSucceeded, {{"product", productId}});
}
void QBAnalytics::tavrinNumberOfListedDevices(std::uint64_t count) {
  postDistributedNotificationOnMainThread(QBAnalyticsTavrinNumberOfListedDevices, {{"count", count}});
}

void QBAnalytics::tavrinAppEvent(const char* name, std::optional<plist::Value> data,
                                 std::optional<plist::Value> extra) {
  record({.category = "tavrin_app", .name = name, .data = std::move(data), .extra = std::move(extra)});
}

void QBAnalytics::startListeningForDistributedUINotifications() {
  removeDistributedObservations();
  for (const TavrinAppNotice& notice : kTavrinAppNotices)
    observeDistributed(notice.notification, [this, notice](const ipc::Notification&) {
      tavrinAppEvent(notice.name, notice.data ? std::optional<plist::Value>(notice.data) : std::nullopt,
                     std::nullopt);
    });
  observeDistributed(QBAnalyticsTavrinAppDevicePairingSucceeded, [this](const ipc::Notification& n) {
    const plist::Value* product = n.userInfo.get("product");
    const std::optional<std::uint64_t> pid = product ? product->asUInt64() : std::nullopt;
    if (!pid) return;
    tavrinAppEvent("tavrin_device_paired", std::nullopt, plist::Value(plist::Dictionary{{"device_id", pidText(*pid)}}));
  });
  observeDistributed(QBAnalyticsTavrinNumberOfListedDevices, [this](const ipc::Notification& n) {
    const plist::Value* count = n.userInfo.get("count");
    const std::optional<std::uint64_t> number = count ? count->asUInt64() : std::nullopt;
    if (!number) return;
    tavrinAppEvent("number_of_tavrin_devices", std::nullopt, plist::Value(std::to_string(*number)));
  });
  observeInstallers();
}

// ---- the common steps ----

void QBAnalytics::record(const QBAnalyticsEvent& event) {
  if (event.guardsHold()) deliverEvent(event.dictionary());
}

void QBAnalytics::deliverEvent(const plist::Dictionary& event) { sendAnalyticsWithDictionary(event); }

std::optional<plist::Dictionary> QBAnalytics::profileContext() const {
  if (!delegate_) return std::nullopt;
  return delegate_->applicationProfileDictionaryForAnalytics();
}

std::string QBAnalytics::exeGroupWithExtended(std::uint32_t ext) const {
  plist::Dictionary context = profileContext().value_or(plist::Dictionary{});
  context.set("ext_id", ext);
  return exeGroup(context);
}

std::optional<plist::Value> QBAnalytics::foregroundExtra() const {
  if (!foregroundApplicationName_) return std::nullopt;
  std::string name = foregroundApplicationName_();
  if (name.empty()) return std::nullopt;
  return plist::Value(plist::Dictionary{{"app_name", name}});
}

// ---- device arrival, departure and battery ----

plist::Dictionary QBAnalytics::arrivalDictionary(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit,
                                                 const std::string& status, const plist::Dictionary* info) {
  plist::Dictionary extra{{"ext_id", ext}, {"serialid", serialChecksum(unit)}};
  if (info)
    for (const char* key : {"receiver", "hopline", "devices"})
      if (const plist::Value* value = info->get(key)) extra.set(key, *value);
  return QBAnalyticsEvent{.category = "device",
                          .name = "arrival",
                          .data = pidText(pid),
                          .data2 = udid(pid, unit),
                          .status = status,
                          .extra = std::move(extra)}
      .dictionary();
}

plist::Dictionary QBAnalytics::dictionaryDeviceArrivedExtendedUnitStatus(std::uint32_t pid, std::uint32_t ext,
                                                                         std::uint32_t unit,
                                                                         const std::string& status) {
  return arrivalDictionary(pid, ext, unit, status, nullptr);
}

plist::Dictionary QBAnalytics::dictionaryDeviceArrivedExtendedUnitStatusInfo(std::uint32_t pid, std::uint32_t ext,
                                                                             std::uint32_t unit,
                                                                             const std::string& status,
                                                                             const plist::Dictionary& info) {
  return arrivalDictionary(pid, ext, unit, status, &info);
}

plist::Dictionary QBAnalytics::dictionaryDeviceDepartedExtendedStatus(std::uint32_t pid, std::uint32_t ext,
                                                                      const std::string& status) {
  char key[64];
  std::snprintf(key, sizeof key, "Device%ldExtended%ldRemove", static_cast<long>(pid), static_cast<long>(ext));
  const bool excluded = userDefaults_ && userDefaults_->boolForKey(key);
  plist::Dictionary extra = extendedOnly(ext);
  if (excluded) extra.set("excluded", true);
  if (userDefaults_) userDefaults_->remove(key);
  return QBAnalyticsEvent{
      .category = "device", .name = "departure", .data = pidText(pid), .status = status, .extra = std::move(extra)}
      .dictionary();
}

void QBAnalytics::tavrinDeviceArrivedExtendedUnit(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit) {
  deliverEvent(dictionaryDeviceArrivedExtendedUnitStatus(pid, ext, unit, "tavrin"));
}

void QBAnalytics::tavrinDeviceArrivedExtendedUnitInfo(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit,
                                                      const plist::Dictionary& info) {
  deliverEvent(dictionaryDeviceArrivedExtendedUnitStatusInfo(pid, ext, unit, "tavrin", info));
}

void QBAnalytics::bluetoothDeviceArrivedExtendedUnitStatus(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit,
                                                           const std::string& status) {
  deliverEvent(dictionaryDeviceArrivedExtendedUnitStatus(pid, ext, unit, status));
}

void QBAnalytics::bluetoothDeviceArrivedExtendedUnitStatusInfo(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit,
                                                               const std::string& status,
                                                               const plist::Dictionary& info) {
  deliverEvent(dictionaryDeviceArrivedExtendedUnitStatusInfo(pid, ext, unit, status, info));
}

void QBAnalytics::tetheredDeviceArrivedExtendedUnit(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit) {
  deliverEvent(dictionaryDeviceArrivedExtendedUnitStatus(pid, ext, unit, "usb"));
}

void QBAnalytics::tavrinDeviceDepartedExtended(std::uint32_t pid, std::uint32_t ext) {
  deliverEvent(dictionaryDeviceDepartedExtendedStatus(pid, ext, "tavrin"));
}

void QBAnalytics::bluetoothDeviceDepartedExtendedStatus(std::uint32_t pid, std::uint32_t ext,
                                                        const std::string& status) {
  deliverEvent(dictionaryDeviceDepartedExtendedStatus(pid, ext, status));
}

void QBAnalytics::tetheredDeviceDepartedExtended(std::uint32_t pid, std::uint32_t ext) {
  deliverEvent(dictionaryDeviceDepartedExtendedStatus(pid, ext, "usb"));
}

void QBAnalytics::batteryChangeStatusForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit,
                                                             const std::optional<plist::Dictionary>& dictionary) {
  record({.category = "status",
          .name = "battery_status_change",
          .data = pidText(pid),
          .data2 = udid(pid, unit),
          .extra = optionalValue(dictionary)});
}

void QBAnalytics::batterySavingModeEnabledForProductExtendedUnit(bool enabled, std::uint32_t pid, std::uint32_t ext,
                                                                 std::uint32_t unit) {
  record({.category = "settings",
          .name = enabled ? "battery_saving_enabled" : "battery_saving_disabled",
          .data = pidText(pid),
          .data2 = udid(pid, unit),
          .extra = extendedOnly(ext)});
}

// ---- the dial ----

#if CORV_QBANALYTICS_DIAL_SESSIONS
namespace {

// The session table's events as the six session methods.
class SessionEvents : public QBAnalyticsVantorSessions::Events {
 public:
  explicit SessionEvents(QBAnalytics& analytics) : analytics_(analytics) {}
  void touch(std::uint32_t unit) override { analytics_.vantorTouchEventTriggeredByUnit(unit); }
  void tap(std::uint32_t unit) override { analytics_.vantorTapEventTriggeredByUnit(unit); }
  void click(std::uint32_t unit) override { analytics_.vantorClickEventTriggeredByUnit(unit); }
  void release(std::uint32_t unit) override { analytics_.vantorReleaseEventTriggeredByUnit(unit); }
  void rotation(std::uint32_t unit, std::uint64_t value, std::int64_t ratchet) override {
    analytics_.vantorRotationEventTriggeredByUnitWithValueRatchet(unit, value, ratchet);
  }
  void pressedRotation(std::uint32_t unit, std::uint64_t value, bool ratchet) override {
    analytics_.vantorPressedRotationEventTriggeredByUnitWithValueRatchet(unit, value, ratchet);
  }

 private:
  QBAnalytics& analytics_;
};

}  // namespace

void QBAnalytics::vantorEventTriggeredForUnit(const QBAnalyticsVantorEvent& event, std::uint32_t unit) {
  SessionEvents events(*this);
  vantorSessions_->handle(event, unit, events);
}

void QBAnalytics::vantorTouchEventTriggeredByUnit(std::uint32_t unit) {
  vantorSessionEvent(unit, "vantor_touch", std::nullopt, std::nullopt);
}
void QBAnalytics::vantorTapEventTriggeredByUnit(std::uint32_t unit) {
  vantorSessionEvent(unit, "vantor_tap", std::nullopt, std::nullopt);
}
void QBAnalytics::vantorClickEventTriggeredByUnit(std::uint32_t unit) {
  vantorSessionEvent(unit, "vantor_click", std::nullopt, std::nullopt);
}
void QBAnalytics::vantorReleaseEventTriggeredByUnit(std::uint32_t unit) {
  vantorSessionEvent(unit, "vantor_release", std::nullopt, std::nullopt);
}
void QBAnalytics::vantorRotationEventTriggeredByUnitWithValueRatchet(std::uint32_t unit, std::uint64_t value,
                                                                     std::int64_t ratchet) {
  vantorSessionEvent(unit, "vantor_rotation", plist::Value(value), plist::Value(ratchet));
}
void QBAnalytics::vantorPressedRotationEventTriggeredByUnitWithValueRatchet(std::uint32_t unit, std::uint64_t value,
                                                                            bool ratchet) {
  vantorSessionEvent(unit, "vantor_pressed_rotation", plist::Value(value), plist::Value(ratchet));
}
#endif

void QBAnalytics::vantorSessionEvent(std::uint32_t unit, const char* name, std::optional<plist::Value> data,
                                     std::optional<plist::Value> status) {
  const QBAnalyticsVantorSessions::Record* session = vantorSessions_->record(unit);
  if (!session || session->uuid.empty()) return;
  record({.category = "vantor",
          .name = name,
          .data = std::move(data),
          .status = std::move(status),
          .group = session->uuid,
          .extra = optionalValue(profileContext())});
}

void QBAnalytics::vantorEventRemappedToTaskForProductExtended(const std::string& action, std::uint32_t taskId,
                                                              std::uint32_t pid, std::uint32_t ext) {
  record({.category = "vantor_remap",
          .name = pidText(pid),
          .data = action,
          .status = codeText(taskId),
          .extra = extendedOnly(ext),
          .notEmpty = {action}});
}

void QBAnalytics::lightroomContextualSettingsChangedForTaskProductExtended(
    const std::optional<plist::Value>& toolSettings, std::uint32_t taskId, std::uint32_t pid, std::uint32_t ext) {
  if (!toolSettings || toolSettings->isNull()) return;
  record({.category = "vantor_lightroom_contextual",
          .name = pidText(pid),
          .data = "rotate",
          .status = codeText(taskId),
          .group = exeGroupWithExtended(ext),
          .extra = plist::Dictionary{{"ext_id", ext}, {"tool_options", *toolSettings}}});
}

void QBAnalytics::ratchetModeChangedForProductExtended(bool, std::uint32_t, std::uint32_t) {}

// ---- gestures, buttons and assignments ----

std::optional<std::string> QBAnalytics::gesturePerformedContext(const std::string& gesture, int context) {
  return gesturePerformedContextUuid(gesture, context, std::nullopt);
}

std::optional<std::string> QBAnalytics::gesturePerformedContextUuid(const std::string& gesture, int context,
                                                                    const std::optional<std::string>& uuid) {
  const std::optional<std::string> contextName = nameAt(kGestureContextNames, context);
  if (gesture.empty() || !contextName) return std::nullopt;
  std::string group = uuid.value_or(newUuidText());
  record({.category = "mgr", .name = *contextName, .data = gesture, .group = group});
  return group;
}

void QBAnalytics::tiltClickPerformedForProductExtendedDirection(std::uint32_t pid, std::uint32_t ext, int direction) {
  record({.category = "mouse_click",
          .name = direction == kTiltLeft ? "tilt_left" : "tilt_right",
          .data = pidText(pid),
          .extra = extendedOnly(ext)});
}

void QBAnalytics::buttonRemappedToTaskForProductExtendedColvet(const std::optional<plist::Value>& button,
                                                               std::uint32_t taskId, std::uint32_t pid,
                                                               std::uint32_t ext, bool colvet) {
  if (!button || button->isNull()) return;
  const plist::Value data = button->isInteger() ? plist::Value(codeText(button->asUInt64().value_or(
                                                      static_cast<std::uint64_t>(button->asInt64().value_or(0)))))
                                                : *button;
  record({.category = colvet ? "button_remap_colvet" : "button_remap",
          .name = pidText(pid),
          .data = data,
          .status = codeText(taskId),
          .group = exeGroupWithExtended(ext),
          .extra = extendedOnly(ext)});
}

void QBAnalytics::gestureButtonTaskForButtonRemappedToGestureForProductExtendedColvet(std::uint32_t buttonId,
                                                                                      const std::string& gesture,
                                                                                      std::uint32_t pid,
                                                                                      std::uint32_t ext, bool colvet) {
  record({.category = colvet ? "button_remap_colvet" : "button_remap",
          .name = pidText(pid),
          .data = colvet && buttonId == kColvetGestureButton ? std::string("colvet_gesture") : codeText(buttonId),
          .status = gesture,
          .group = exeGroupWithExtended(ext),
          .extra = extendedOnly(ext),
          .notEmpty = {gesture}});
}

void QBAnalytics::keystrokeAssignedForProductExtended(const std::string& keystroke, std::uint32_t pid,
                                                      std::uint32_t ext) {
  record({.category = "settings",
          .name = "keystroke_assignment",
          .data = pidText(pid),
          .status = keystroke,
          .group = exeGroupWithExtended(ext),
          .extra = extendedOnly(ext),
          .notEmpty = {keystroke}});
}

void QBAnalytics::emojiAssigned(const char* name, const std::string& emoji, std::uint32_t pid, std::uint32_t ext,
                                std::int32_t buttonId) {
  record({.category = "settings",
          .name = name,
          .data = pidText(pid),
          .status = emoji,
          .group = exeGroupWithExtended(ext),
          .extra = plist::Dictionary{{"ext_id", ext}, {"button_id", buttonId}},
          .notEmpty = {emoji}});
}

void QBAnalytics::unicodeEmojiAssignedForProductExtendedButtonID(const std::string& emoji, std::uint32_t pid,
                                                                 std::uint32_t ext, std::int32_t buttonId) {
  emojiAssigned("unicode_emoji_assignment", emoji, pid, ext, buttonId);
}

void QBAnalytics::wechatEmojiAssignedForProductExtendedButtonID(const std::string& emoji, std::uint32_t pid,
                                                                std::uint32_t ext, std::int32_t buttonId) {
  emojiAssigned("wechat_emoji_assignment", emoji, pid, ext, buttonId);
}

void QBAnalytics::thumbwheelKeystrokeAssignedForUpForProductExtendedUnit(const std::string& keystroke, bool up,
                                                                         std::uint32_t pid, std::uint32_t ext,
                                                                         std::uint32_t unit) {
  record({.category = "ui",
          .name = "thumbwheel_keystroke_assignment",
          .data = exeGroupWithExtended(ext),
          .data2 = udid(pid, unit),
          .extra = plist::Dictionary{{up ? "turn_up" : "turn_down", keystroke}},
          .notEmpty = {keystroke}});
}

void QBAnalytics::DPIModeChangedValueProductExtendedUnit(int mode, std::uint32_t value, std::uint32_t pid,
                                                         std::uint32_t, std::uint32_t unit) {
  record({.category = "task",
          .name = "dpi_adjustment_short_press",
          .data = value,
          .data2 = udid(pid, unit),
          .status = optionalValue(nameAt(kDPIModeNames, mode)),
          .extra = foregroundExtra()});
}

void QBAnalytics::DPIValueChangedForModeStartEndProductExtendedUnit(int mode, std::uint32_t start, std::uint32_t end,
                                                                    std::uint32_t pid, std::uint32_t,
                                                                    std::uint32_t unit) {
  record({.category = "task",
          .name = "dpi_adjustment_long_press",
          .data = "{" + std::to_string(start) + "," + std::to_string(end) + "}",
          .data2 = udid(pid, unit),
          .status = optionalValue(nameAt(kDPIModeNames, mode)),
          .extra = foregroundExtra()});
}

void QBAnalytics::mouseSensitivityValueChangedForModeValueOtherModeOtherValueProductExtendedUnit(
    int mode, std::uint32_t value, int otherMode, std::uint32_t otherValue, std::uint32_t pid, std::uint32_t ext,
    std::uint32_t unit) {
  plist::Dictionary extra;
  if (const std::optional<std::string> other = nameAt(kSensitivityModeNames, otherMode))
    extra.set(*other, std::to_string(otherValue));
  plist::Dictionary context = profileContext().value_or(plist::Dictionary{});
  context.set("ext_id", ext);
  if (const std::optional<std::string> executable = executableName(context); executable && !executable->empty())
    extra.set("app_name", *executable);
  record({.category = "ui",
          .name = "mouse_sensitivity",
          .data = value,
          .data2 = udid(pid, unit),
          .status = optionalValue(nameAt(kSensitivityModeNames, mode)),
          .extra = std::move(extra)});
}

// ---- plug-ins, notices and system ----

namespace {

const char* signatureKind(bool corv, bool naked, bool developer) {
  if (naked) return "unsigned";
  if (corv) return "signed";
  if (developer) return "signed_developer";
  return "signed";
}

// By privilege code; code 0 has no name.
constexpr const char* kPrivilegeNames[] = {"", "standard_user", "administrator"};

}  // namespace

void QBAnalytics::pluginInstall(const char* name, std::uint32_t pid, std::uint32_t unit, const std::string& app,
                                const std::string& publisher, bool corv, bool naked, bool developer) {
  record({.category = "plugin",
          .name = name,
          .data = app,
          .data2 = udid(pid, unit),
          .status = signatureKind(corv, naked, developer),
          .group = corv ? "corvane" : "non_corvane",
          .extra = plist::Dictionary{{"publisher", publisher}},
          .notEmpty = {app, publisher}});
}

void QBAnalytics::pluginInstalledForDeviceUnitIdAppPublisherCorvNakedDeveloper(std::uint32_t pid, std::uint32_t unit,
                                                                               const std::string& app,
                                                                               const std::string& publisher,
                                                                               bool corv, bool naked, bool developer) {
  pluginInstall("plugin_installed", pid, unit, app, publisher, corv, naked, developer);
}

void QBAnalytics::pluginInstallFailedForDeviceUnitIdAppPublisherCorvNakedDeveloper(
    std::uint32_t pid, std::uint32_t unit, const std::string& app, const std::string& publisher, bool corv,
    bool naked, bool developer) {
  pluginInstall("plugin_install_failure", pid, unit, app, publisher, corv, naked, developer);
}

void QBAnalytics::pluginEvent(const char* name, const std::string& app, const std::string& publisher) {
  record({.category = "plugin",
          .name = name,
          .data = app,
          .extra = plist::Dictionary{{"publisher", publisher}},
          .notEmpty = {app, publisher}});
}

void QBAnalytics::vantorPluginAlreadyInstalledPublisher(const std::string& app, const std::string& publisher) {
  pluginEvent("existing", app, publisher);
}

void QBAnalytics::vantorApplicationFoundPublisherInit(const std::string& app, const std::string& publisher,
                                                      bool init) {
  pluginEvent(init ? "init_application_found" : "application_found", app, publisher);
}

void QBAnalytics::vantorApplicationNotFoundPublisherInit(const std::string& app, const std::string& publisher,
                                                         bool init) {
  pluginEvent(init ? "init_application_not_found" : "application_not_found", app, publisher);
}

void QBAnalytics::vantorPluginOnboardingOpened(const std::string& app) {
  record({.category = "plugin",
          .name = "plugin_tutorial_opened",
          .data = app,
          .extra = plist::Dictionary{{"publisher", "Corvane Inc."}},
          .notEmpty = {app}});
}

void QBAnalytics::fileVaultNotificationDisplayedUrlForProductUnitId(const std::string& action,
                                                                    const std::optional<std::string>& url,
                                                                    std::uint32_t pid, std::uint32_t unit) {
  record({.category = "ui",
          .name = "filevault_notification",
          .data = action,
          .data2 = udid(pid, unit),
          .extra = url ? std::optional<plist::Value>(plist::Dictionary{{"url", stripped(*url)}}) : std::nullopt});
}

void QBAnalytics::gatherUserPrivilegesSilentInstall(int privileges, bool silentInstall) {
  const std::optional<std::string> status = nameAt(kPrivilegeNames, privileges);
  record({.category = "system",
          .name = "user_privileges",
          .data = silentInstall ? "silent" : "normal",
          .status = status && !status->empty() ? optionalValue(status) : std::nullopt});
}

void QBAnalytics::bluetoothReport(const plist::Dictionary& report) {
  record({.category = "status", .name = "bluetooth_report", .extra = report});
}

// ---- usage counters ----

namespace {

// An entry of the counters lifted to the top level; none when it is missing.
std::optional<plist::Value> counterEntry(const QBAnalytics::Counters& counters, const char* key) {
  if (!counters) return std::nullopt;
  const plist::Value* value = counters->get(key);
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace

void QBAnalytics::mouseTravelFeatureForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit,
                                                            const Counters& counters) {
  record({.category = "status",
          .name = "mouse_travel",
          .data = counterEntry(counters, "dpi_value"),
          .data2 = udid(pid, unit),
          .extra = optionalValue(counters)});
}

void QBAnalytics::mouseButtonClickCountForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit,
                                                               const Counters& counters) {
  record({.category = "status",
          .name = "mouse_button_click",
          .data = counterEntry(counters, "control_id").value_or(plist::Value(0)),
          .data2 = udid(pid, unit),
          .status = counterEntry(counters, "app_name").value_or(plist::Value("default")),
          .extra = optionalValue(counters)});
}

void QBAnalytics::wheelUsage(const char* name, std::uint32_t pid, std::uint32_t unit, const std::string& appName,
                             const Counters& counters) {
  record({.category = "status",
          .name = name,
          .data = pidText(pid),
          .data2 = udid(pid, unit),
          .status = appName.empty() ? std::nullopt : std::optional<plist::Value>(appName),
          .extra = optionalValue(counters)});
}

void QBAnalytics::mouseScrollWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t pid, std::uint32_t unit,
                                                                      const std::string& appName,
                                                                      const Counters& counters) {
  wheelUsage("mouse_scrollwheel_usage", pid, unit, appName, counters);
}

void QBAnalytics::mouseThumbWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t pid, std::uint32_t unit,
                                                                     const std::string& appName,
                                                                     const Counters& counters) {
  wheelUsage("mouse_thumbwheel_usage", pid, unit, appName, counters);
}

void QBAnalytics::mouseVirtualThumbWheelUsageForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit,
                                                                     const Counters& counters) {
  record({.category = "status",
          .name = "virtual_thumbwheel_usage",
          .data = pidText(pid),
          .data2 = udid(pid, unit),
          .extra = optionalValue(counters)});
}

}  // namespace corv
