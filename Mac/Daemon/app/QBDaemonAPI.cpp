/*
 * Keeps the list of devices shown to the settings window and answers that window's requests about
 * settings, updates, plug-ins, accounts and logs. Agent events change the records in
 * pairedDevices_; _updateUI then derives filteredDevices_ from them, choosing between records of
 * the same product id, and queues the notifications. Both lists are guarded by lock_ through
 * Locked, and queued notifications leave only when the outermost Locked has released it. What
 * other services must do is handed to the delegate, the neighbours or the device manager.
 */
#include "Mac/Daemon/app/QBDaemonAPI.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "Mac/Common/DeviceInfo/QBBatteryState.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/YMApplicationDelegate.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "Platform/bluetooth/PairedDevices.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/ScriptOutput.h"
#include "Platform/ipc/LogText.h"
#include "Platform/ipc/MethodServer.h"
#include "Platform/log/LineCause.h"
#include "Platform/log/RunLoopLineLimiter.h"
#include "Platform/plist/OwnFile.h"


namespace agent {

namespace {

// The lines plug-in reloads write at the levels written by default, one a minute each.
// Never ended: the main loop's timers of held lines hold it to the process's end.
platform_log::RunLoopLineLimiter& reloadLines() {
  static auto* const limiter = new platform_log::RunLoopLineLimiter;
  return *limiter;
}

// Bluetooth addresses as the system's paired list ("C4:0A:...") and the HID registry
// ("c4-0a-...") write them: the same digits, whatever the case and the separator.
bool sameBluetoothAddress(const std::string& a, const std::string& b) {
  // The strings must have the same length and are compared position by position, so "C4:0A" equals
  // "c4-0a", while "C40A" equals neither.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    const bool separators = (x == ':' || x == '-') && (y == ':' || y == '-');
    if (!separators && std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// A legacy record is connected while the system has the device connected and the legacy
// HID path serves it (where the path tracks what it serves: a driver host that stopped
// takes its devices with it).
bool legacyConnected(const bluetooth::PairedDevice& device,
                     const std::optional<std::vector<LegacyHidPath::ServedDevice>>& served) {
  // Without a served list or without ids there is nothing to match against, and the system's own
  // answer stands. An empty list is different: it says that nothing is served, so a device the
  // system has connected counts as disconnected.
  if (!device.connected || !served || !device.ids) return device.connected;
  return std::any_of(served->begin(), served->end(), [&](const LegacyHidPath::ServedDevice& s) {
    return s.productId == device.ids->productId && sameBluetoothAddress(s.address, device.address);
  });
}

// As a product id this selects the global settings instead of those of a device. The notice of the
// agent's stop carries it as product id and as unit id.
constexpr std::uint32_t kGlobal = 0xFFFF;
constexpr const char* kProfilesKey = "profiles";
// The keys of serialNumberKeys_ are this prefix followed by the device's address. Removal reads
// the address back by cutting off the length of the prefix, so keys without it must not get into
// the map.
constexpr const char* kSerialKeyPrefix = "SERNUM-";

#define API_LOG(level, ...) ::agent::agentLog("QBDaemonAPI", level, __VA_ARGS__)

// Product ids the legacy HID path serves, always left out of the device library's devices.
constexpr std::uint32_t kAlwaysFilteredPids[] = {0xB00C, 0xB00D, 0xB316, 0xB318, 0xB317,
                                                 0xB010, 0xB011, 0xB009, 0x101F};
// The older settings product's devices, left out unless the driver extension serves them.
constexpr std::uint32_t kHalvetPidsFirst[] = {0x101D, 0x1028, 0x101B, 0xC069, 0xC408, 0xC062, 0x400F, 0x4012};
constexpr std::uint32_t kHalvetPidsSecond[] = {0x101A, 0x1025, 0x1017, 0x1024};
// Product ids of the legacy Bluetooth devices, and of the older settings product's devices.
constexpr std::uint32_t kLegacyBluetoothPids[] = {0xB00B, 0xB00C, 0xB00D, 0xB010, 0xB011, 0xB316, 0xB317, 0xB318};
constexpr std::uint32_t kLegacyHalvetPids[] = {0x1017, 0x101A, 0x101B, 0x101D, 0x1024, 0x1025,
                                               0x1028, 0x400F, 0x4012, 0xC062, 0xC069, 0xC408};

// A device object without a model id yet is listed under this model id.
struct PidTranslation {
  std::uint32_t productId;
  std::uint32_t modelId;
};
// Several product ids may lead to one model id: 0x404A and 0xB013 both give 0x6B013. A product id
// that is not in the table stands for itself.
constexpr PidTranslation kModelIdForProductId[] = {
    {0x4041, 0x6B012}, {0x404A, 0x6B013}, {0x405E, 0x6B015}, {0x4060, 0x6B017}, {0x4063, 0x6B018},
    {0x406D, 0x4406D}, {0x406F, 0x6B01D}, {0x4078, 0x6B353}, {0x407B, 0xEB020}, {0x4096, 0x6B027},
    {0xB012, 0x6B012}, {0xB013, 0x6B013}, {0xB014, 0x1B014}, {0xB015, 0x6B015}, {0xB017, 0x6B017},
    {0xB018, 0x6B018}, {0xB01D, 0x6B01D}, {0xB020, 0xEB020}, {0xB027, 0x6B027}, {0xB028, 0x2B028},
    {0xB02D, 0x2B02D}, {0xB02F, 0x2B02F}, {0xB030, 0x2B030}, {0xB342, 0x1B342}, {0xB353, 0x6B353},
    {0xB362, 0x1B362}, {0xB363, 0x2B363}, {0xB365, 0x2B365}, {0xB369, 0x2B369}, {0xB36A, 0x2B36A},
    {0xB36E, 0x2B36E}, {0xC093, 0x8C093},
};

bool contains(const std::uint32_t* begin, const std::uint32_t* end, std::uint32_t pid) {
  return std::find(begin, end, pid) != end;
}

// A plug-in GUID as the settings window sends it: empty, or 8-4-4-4-12 hexadecimal digits.
std::optional<std::string> normalisedGuid(const std::string& text) {
  // Digits are brought to lower case, so a plug-in has one spelling inside the agent. Apart from
  // the empty text only the full 36 characters pass; with braces around it a GUID is 38 long and
  // gives nullopt.
  if (text.empty()) return text;
  if (text.size() != 36) return std::nullopt;
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    // One comparison finds both mistakes: a hyphen where a digit belongs, and something else where
    // position 8, 13, 18 or 23 needs a hyphen.
    if (hyphen != (out[i] == '-')) return std::nullopt;
    if (!hyphen) {
      if (!std::isxdigit(static_cast<unsigned char>(out[i]))) return std::nullopt;
      out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    }
  }
  return out;
}

// A manifest name must name one file of the plug-in's folder.
bool isPlainFileName(const std::string& name) {
  // An embedded zero is refused because a C path call would stop reading there and use another
  // name than the one checked. Two dots are refused anywhere in the name, so "a..b.json" fails
  // too.
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

// A scoped hold on lock_ that one thread may nest. lockDepth_ counts the holds, and the destructor
// that brings it to 0 also sends what was queued in the meantime. A method that calls other
// locking methods therefore sends nothing until its own hold ends, and the notification centre is
// not called with the lock held.
class QBDaemonAPI::Locked {
 public:
  explicit Locked(QBDaemonAPI& api) : api_(api) {
    api_.lock_.lock();
    ++api_.lockDepth_;
  }
  ~Locked() {
    // The depth is read while this thread still owns the lock; after the unlock another thread may
    // change it.
    const bool outermost = --api_.lockDepth_ == 0;
    api_.lock_.unlock();
    if (outermost) api_.sendHeldNotifications();
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  QBDaemonAPI& api_;
};

QBDaemonAPI::QBDaemonAPI(Context context) : context_(std::move(context)) {
  auto& devices = context_.devices;
  for (auto pid : kAlwaysFilteredPids) devices.filterOutPid(pid);
  if (!devices.handleHalvetDevicesWithDext()) {
    for (auto pid : kHalvetPidsFirst) devices.filterOutPid(pid);
    if (!devices.handleHalvetDevicesWithDext())
      for (auto pid : kHalvetPidsSecond) devices.filterOutPid(pid);
  }
  // This comes after the filters because it ends by attaching to the device manager, and the
  // product ids to leave out must be known before devices are reported.
  subscribeToEvents();
}

QBDaemonAPI::~QBDaemonAPI() {
  *alive_ = false;
  // The sources that call back into this object are cut before its members go: the pairing
  // listener, the unpairing timer, the device manager and then the event subscriptions. Closures
  // already queued on the loop hold a weak pointer to alive_, which no longer locks once the
  // members are destroyed.
  if (context_.pairedBluetooth) context_.pairedBluetooth->setListener({});
  if (timerForUnpairing_) timerForUnpairing_->cancel();
  context_.devices.detach();
  subscriptions_.clear();
}

// Connects the agent's events to the methods that handle them. The handlers capture this, so their
// subscriptions are kept in subscriptions_ and cleared in the destructor. Handlers given to
// subscribe act on a report, while those given to answerWith return a value to whoever asked.
void QBDaemonAPI::subscribeToEvents() {
  AgentEvents& events = context_.events;
  const auto take = [this](AgentEventSubscription subscription) { subscriptions_.push_back(std::move(subscription)); };
  // The device manager's and the device objects' reports.
  take(events.deviceArrived.subscribe([this](DeviceObject& device) { addDevice(device); }));
  take(events.deviceLeft.subscribe([this](DeviceObject& device) { removeDevice(device); }));
  take(events.connectionChanged.subscribe(
      [this](DeviceObject& device, bool connected) { updateConnectionStateConn(device, connected); }));
  take(events.unresponsiveChanged.subscribe(
      [this](DeviceObject& device, bool unresponsive) { updateDeviceUnresponsive(device, unresponsive); }));
  take(events.capabilitiesChanged.subscribe([this](DeviceObject& device, std::uint64_t added, std::uint64_t removed) {
    updateDeviceCapabilitiesAddRemove(device, added, removed);
  }));
  take(events.deviceIdentified.subscribe([this](std::uint32_t oldPid, std::uint32_t modelId,
                                                std::uint32_t extendedModelId, std::uint32_t unitId,
                                                const std::string& serial) {
    updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(oldPid, modelId, extendedModelId, unitId,
                                                                            serial);
  }));
  take(events.batteryRead.subscribe([this](DeviceObject& device) { batteryChanged(device); }));
  take(events.receiverArrived.subscribe([this](const plist::Dictionary& receiver) { processReceiver(receiver); }));
  take(events.accountCheckDue.subscribe([this] { checkIfUserIsVerified(); }));
  take(events.driverMissingChanged.subscribe([this](std::uint32_t pid, bool driverMissing) {
    maybeShowRestartRequiredNotificationDriverMissing(pid, driverMissing);
  }));
  take(events.daemonNotification.subscribe([this](std::int64_t type, std::uint32_t pid, std::uint32_t unitId,
                                                  std::uint32_t extendedModelId, const plist::Dictionary* data) {
    postDaemonNotification(type, pid, unitId, extendedModelId, data);
  }));
  take(events.developerMode.answerWith([this] { return isDeveloperMode(); }));
  // The legacy HID path's devices.
  take(events.legacyDevicesChanged.subscribe([this] { updateByHidObserver(); }));
  take(events.legacyNameAndTypeRead.subscribe(
      [this](std::uint32_t pid, const std::string& address, std::int32_t type, const std::string& name) {
        updateNameAndTypeInfoVxr200F0005(pid, address, type, name);
      }));
  take(events.legacyBatteryRead.subscribe([this](std::uint32_t featureId, std::uint32_t pid,
                                                 const std::string& address, const ::QBBatteryState& battery) {
    updateBatteryInfoVxr200(featureId, pid, address, battery);
  }));
  // The legacy events carry only a product id, so the extended model id is passed as 0, which also
  // leads to the shorter form of the package folder's name.
  take(events.legacyPackageUpdateWanted.subscribe(
      [this](std::uint32_t pid) { checkPackageUpdateForDeviceIdForExtendedModelId(pid, 0); }));
  // The last argument is false, so asking for the path makes no folder.
  take(events.legacyPackagePath.answerWith([this](std::uint32_t pid) {
    return getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded(pid, 0, false).value_or("");
  }));
  take(events.capsLockState.answerWith([this] { return combinedDravikDevicesCapsLockState(); }));
  take(events.capsLockMenuBarIconEnabled.answerWith([this] { return combinedDravikDevicesCapsLockMenuBarIconEnabled(); }));
  // The plug-in host's global entries, as the settings window writes the global settings.
  take(events.pluginGlobalSettingsWritten.subscribe(
      [this](const plist::Dictionary& entries) { setDeviceSettingsUnitIdSettings(kGlobal, kGlobal, entries); }));
  // The account front's questions and its restores' settings.
  take(events.deviceInfoList.answerWith([this] { return getDeviceInfoList(); }));
  take(events.callerOfAccountRequest.answerWith(
      [this](const std::string& requestId) { return callerOfSsoRequest(requestId); }));
  take(events.legacyBluetoothProduct.answerWith([](std::uint32_t pid) { return isLegacyBTDevice(pid); }));
  take(events.restoredSettingsWritten.subscribe([this](std::uint32_t pid, std::uint32_t unitId,
                                                       const plist::Dictionary& settings) {
    setDeviceSettingsUnitIdSettings(pid, unitId, settings);
  }));
  // The campaigns' requests and the successor product's installation.
  take(events.newSoftwareDownloadRequested.subscribe([this] { downloadBrivelNewSoftwareInstaller(); }));
  take(events.newSoftwareInstallRequested.subscribe([this] { installBrivelNewSoftware(); }));
  take(events.successorInstallStateChanged.subscribe([this](bool installed) { velmoraInstallStateChanged(installed); }));
  // Last: from here on the manager reports.
  context_.devices.attach(events);
}

double QBDaemonAPI::now() const {
  // The unit is seconds since 1970 with a fraction. A clock given in the context takes the place
  // of the system's, and record times and battery readings then follow it.
  if (context_.now) return context_.now();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool QBDaemonAPI::installServer() {
  API_LOG(3, "Daemon [installServer] entry");
  // Having no installer counts as a failure to register, so the caller gets false and the log a
  // line.
  bool registered = serverInstaller_ ? serverInstaller_() : false;
  if (!registered) API_LOG(0, "Daemon [installServer] failed to register name");
  API_LOG(3, "Daemon [installServer] exit");
  return registered;
}

void QBDaemonAPI::notifyAboutDaemonStop() {
  // The notice is queued under this hold and posted as the hold ends, so it has been handed to the
  // notification centre when this returns. The exceptions are a caller that holds the lock itself,
  // and another thread that is sending already and takes the notice along.
  Locked lock(*this);
  postDaemonNotificationVelmoraSupport(QBDaemonNotifStop, kGlobal, kGlobal, 0, false);
}

// ---------------------------------------------------------------------------------------
// Device notifications

const char* QBDaemonAPI::notificationReasonString(std::int64_t reason) {
  // The numeric reason is the position in this table, so its order must follow the values of the
  // QBDaemonNotif constants. A reason outside 0 to 5 gives a null pointer.
  static const char* const names[] = {"QBDaemonNotifUnknown",          "QBDaemonNotifNewDeviceArrived",
                                      "QBDaemonNotifDeviceRemoved",    "QBDaemonNotifConnStateChanged",
                                      "QBDaemonNotifBatteryStateChanged", "QBDaemonNotifStop"};
  return reason >= 0 && reason <= 5 ? names[reason] : nullptr;
}

namespace {
// The fields that both forms of device notification share; one form adds velmoraSupport, the other
// adds data when there is some.
plist::Dictionary notificationEnvelope(std::int64_t type, std::uint32_t pid, std::uint32_t unitId,
                                       std::uint32_t extendedModelId) {
  plist::Dictionary info;
  info.set("notificationType", type);
  info.set("productId", std::uint64_t(pid));
  info.set("unitId", std::uint64_t(unitId));
  info.set("extendedModelId", std::uint64_t(extendedModelId));
  return info;
}
}  // namespace

void QBDaemonAPI::postDaemonNotificationVelmoraSupport(std::int64_t type, std::uint32_t pid, std::uint32_t unitId,
                                                       std::uint32_t extendedModelId, bool velmoraSupport) {
  plist::Dictionary info = notificationEnvelope(type, pid, unitId, extendedModelId);
  info.set("velmoraSupport", velmoraSupport);
  postDeviceNotification(info);
}

void QBDaemonAPI::postDeviceNotification(const plist::Dictionary& info) {
  API_LOG(3, "inUserInfo = %s", ipc::printableForLog(plist::Value(info).describe(), ipc::kLoggedValueLimit).c_str());
  // Posting only queues. The entry leaves when the outermost hold of this thread ends, which is
  // this very one if the caller holds no lock.
  Locked lock(*this);
  heldNotifications_.push_back(info);
}

// Empties the queue from the front with one sender at a time. The lock is held to take an entry
// but not while posting, since a post may run code that comes back into this object. A thread that
// finds sendingHeld_ set leaves its entries to the sender at work, so the order of queueing is
// also the order of posting.
void QBDaemonAPI::sendHeldNotifications() {
  {
    std::lock_guard lock(lock_);
    if (sendingHeld_) return;  // the one sending takes these too, after its own
    sendingHeld_ = true;
  }
  for (;;) {
    plist::Dictionary info;
    {
      std::lock_guard lock(lock_);
      // The test for an empty queue and the clearing of the flag need the same hold of the lock.
      // Between two holds another thread could queue an entry, see the flag still set and leave,
      // and that entry would wait until some later hold ended.
      if (heldNotifications_.empty()) {
        sendingHeld_ = false;
        return;
      }
      info = std::move(heldNotifications_.front());
      heldNotifications_.pop_front();
    }
    // A failed post costs only its own notification, and the loop goes on with the next. An
    // exception that got out would leave sendingHeld_ set for good, and since this is called from
    // the destructor of Locked, it would end the process.
    try {
      context_.notifications.post(kNotificationDeviceNotification, {}, info);
    } catch (const std::exception& e) {
      API_LOG(0, "device notification not sent: %s", e.what());
    }
  }
}

void QBDaemonAPI::postDaemonNotification(std::int64_t type, std::uint32_t pid, std::uint32_t unitId,
                                         std::uint32_t extendedModelId, const plist::Dictionary* data) {
  plist::Dictionary info = notificationEnvelope(type, pid, unitId, extendedModelId);
  // Without data the key is left out altogether, not stored as an empty dictionary.
  if (data) {
    API_LOG(3, "What : %d, data %s", int(type),
            ipc::printableForLog(plist::Value(*data).describe(), ipc::kLoggedValueLimit).c_str());
    info.set("data", *data);
  }
  postDeviceNotification(info);
}

// ---------------------------------------------------------------------------------------
// Device information

std::uint32_t QBDaemonAPI::modelIdForProductId(std::uint32_t pid) {
  for (const auto& t : kModelIdForProductId)
    if (t.productId == pid) return t.modelId;
  return pid;
}

std::vector<QBDeviceInfoRef> QBDaemonAPI::pairedDevices() {
  // The caller gets a copy of the vector but not of the records, which are shared. Their fields
  // can still change after the lock is released.
  Locked lock(*this);
  return pairedDevices_;
}

std::vector<QBDeviceInfoRef> QBDaemonAPI::filteredDevices() {
  Locked lock(*this);
  return filteredDevices_;
}

std::vector<QBDeviceInfoRef> QBDaemonAPI::getDeviceInfoList() {
  Locked lock(*this);
  API_LOG(3, "[QBDaemonAPI getDeviceInfoList] - there are %d devices in _filteredDevices so far.",
          int(filteredDevices_.size()));
  // The list is brought up to date before it is copied, so the answer may hold another number of
  // devices than the line just logged. Asked for during a pass, this only requests another round,
  // and the caller gets the list as it stands at that moment.
  _updateUI();
  return filteredDevices_;
}

QBDeviceInfoRef QBDaemonAPI::getDeviceInfoByPid(std::uint32_t pid) {
  Locked lock(*this);
  // Only shown devices are searched. Where two paired devices have the same product id, the answer
  // is the one chosen for showing.
  for (auto& record : filteredDevices_)
    if (record->productId == pid) {
      API_LOG(3, "getDeviceInfoByPid(0x%08x) - returning %s", pid, record->describe().c_str());
      return record;
    }
  API_LOG(3, "getDeviceInfoByPid(0x%08x) - returning (null)", pid);
  return nullptr;
}

plist::Array QBDaemonAPI::getVelmoraDeviceInfoList() {
  plist::Array list = context_.neighbours.campaigns->devicesInVelmoraList();
  API_LOG(3, "%s there are %d devices in Velmora software", __func__, int(list.size()));
  return list;
}

namespace {
// Dictionary keys are text, so the product id is written in decimal: 0xB012 becomes "45074".
plist::Dictionary namesByPid(const std::map<std::uint32_t, std::string>& map) {
  plist::Dictionary out;
  for (const auto& [pid, name] : map) out.set(std::to_string(pid), name);
  return out;
}
}  // namespace

plist::Dictionary QBDaemonAPI::getHalvetDeviceInfoList() { return namesByPid(context_.devices.halvetDevicesMap()); }
plist::Dictionary QBDaemonAPI::getNewNonBrivelDeviceInfoList() {
  return namesByPid(context_.devices.newNonBrivelDevicesMap());
}

// Matches by device path without regard to case, among the paired records only. The record
// returned is shared, so it stays usable after the lock is released, even when the list drops it
// meanwhile.
QBDeviceInfoRef QBDaemonAPI::_findDevice(const DeviceObject& device) {
  Locked lock(*this);
  const std::string path = device.devicePath();
  for (auto& record : pairedDevices_)
    if (equalsIgnoringCase(record->deviceAddress, path)) return record;
  return nullptr;
}

void QBDaemonAPI::fillBattery(QBDeviceInfo& record, const DeviceObject& device) {
  // A battery state that is there already is kept, so this can be repeated at each connection.
  // Newer readings come in through batteryChanged.
  if (record.batteryState) return;
  auto battery = device.lastReadBattery();
  if (!battery) return;
  API_LOG(3, "We have got feature 0x1000 for device PID: 0x%08x", record.productId);
  // The levels are taken to run from 1 up to the number of levels that the device gives.
  record.batteryState = QBBatteryState::reading(1, battery->numberOfLevels, battery->level, battery->percentage,
                                                battery->charging, now());
}

void QBDaemonAPI::fillTypeAndName(QBDeviceInfo& record, const DeviceObject& device) {
  // A type of 255 counts as not read yet, so a type once filled in is not replaced here, and
  // neither is the name that came with it.
  if (record.deviceType != 255) return;
  auto typeAndName = device.typeAndName();
  if (!typeAndName) return;
  API_LOG(3, "We have got feature 0x0005 for device PID: 0x%08x", record.productId);
  record.setType(typeAndName->type & 0xFF);
  if (!typeAndName->name.empty()) record.deviceName = typeAndName->name;
}

// The record is filled from the device before the lock is taken; the lock covers the test for a
// known device, the insertion and the pass over the list. A device that is not ready for showing
// is kept in pairedDevices_ all the same and is looked at again in each later pass.
void QBDaemonAPI::addDevice(DeviceObject& device) {
  const std::string address = device.devicePath();
  API_LOG(2, "[_loadAllPairedVurovDevices] PID 0x%08x Path '%s' isConnected %d", device.modelId(), address.c_str(),
          device.isConnected());
  std::uint32_t id = device.modelId();
  // With model id 0 and product id 0x4041 the record is listed under 0x6B012. When the device is
  // identified later, the event handler finds the record by the id it was listed under and
  // replaces it.
  if (id == 0) {
    API_LOG(3, "-- we haven't acquired the model ID yet... using product ID (0x%08x) for now.", device.productId());
    id = modelIdForProductId(device.productId());
    if (id != device.productId()) API_LOG(3, "-- translated pid 0x%08x to modelId 0x%08x", device.productId(), id);
  }
  auto record = std::make_shared<QBDeviceInfo>(id, address, device.busType());
  record->setConnState(device.isConnected() ? QBConnStateConnected : QBConnStateDisconnected, now());
  record->deviceName = device.deviceName();
  fillBattery(*record, device);
  fillTypeAndName(*record, device);
  record->unitId = device.unitId();
  if (record->versionString.empty()) record->versionString = device.fwVersionString();
  record->extendedModelId = device.extendedModelId();
  record->deviceSerialNumber = device.deviceSerialNumber();
  // Either of the two features is enough to set the lowest capability bit, which the legacy
  // Bluetooth records get without being asked.
  if (device.hasFeatureImplementation(0x1000) || device.hasFeatureImplementation(0x1004))
    record->deviceCapabilities |= 1;
  {
    Locked lock(*this);
    // A device told twice (listed at attach and announced as it arrived) keeps one record.
    auto known = std::find_if(pairedDevices_.begin(), pairedDevices_.end(), [&](const QBDeviceInfoRef& r) {
      // The bus type is part of the match, so one address seen on two buses keeps two records.
      return r->busType == record->busType && equalsIgnoringCase(r->deviceAddress, address);
    });
    if (known != pairedDevices_.end()) {
      API_LOG(3, "[addDevice] BTA '%s' is known already", address.c_str());
      // This also skips the disk-encryption notice at the end, which a device told twice would
      // otherwise bring up twice.
      return;
    }
    pairedDevices_.push_back(record);
    // An address that has a key already keeps the value stored with it.
    serialNumberKeys_.try_emplace(kSerialKeyPrefix + address, device.modelId());
    API_LOG(2, "[addDevice] PID: 0x%08x BTA '%s' -> add device, is ready for UI? %s", id, address.c_str(),
            record->isReadyForUI() ? "YES" : "NO");
    _updateUI();
  }
  // This stands outside the block so that the device manager's work on the notice does not run
  // under the hold taken above.
  context_.devices.fileVaultShowUserNotificationForDevice(device);
}

void QBDaemonAPI::removeDevice(DeviceObject& device) {
  const std::string path = device.devicePath();
  API_LOG(2, "removeDevice: %s", path.c_str());
  Locked lock(*this);
  // The walk goes over the keys, so a device is removed by way of its serial-number key. The
  // paired record is erased here, but the shown one is left in place: the pass at the end finds it
  // without a paired twin, posts its removal and then takes it off the list.
  for (auto it = serialNumberKeys_.begin(); it != serialNumberKeys_.end();) {
    // This must be a copy, because the key it comes from is erased below while the address is
    // still needed for the two searches.
    const std::string address = it->first.substr(std::char_traits<char>::length(kSerialKeyPrefix));
    if (!equalsIgnoringCase(address, path)) {
      ++it;
      continue;
    }
    API_LOG(3, "removeDevice: matched a device: %s", it->first.c_str());
    if (isUSBCableAttachedForDeviceWithUnitId(device.modelId(), device.unitId()))
      context_.neighbours.analytics->deviceDeparted("tethered", device.modelId(), device.extendedModelId(), {});
    it = serialNumberKeys_.erase(it);
    auto paired = std::find_if(pairedDevices_.begin(), pairedDevices_.end(),
                               [&](auto& r) { return equalsIgnoringCase(r->deviceAddress, address); });
    if (paired != pairedDevices_.end()) {
      pairedDevices_.erase(paired);
      API_LOG(3, "Removed device from _pairedDevices");
    }
    // The support flag is stored on the shown record now, because the removal notice is built from
    // that record in the pass, where the device object is no longer at hand.
    auto exposed = std::find_if(filteredDevices_.begin(), filteredDevices_.end(),
                                [&](auto& r) { return equalsIgnoringCase(r->deviceAddress, address); });
    if (exposed != filteredDevices_.end()) {
      (*exposed)->isVelmoraSupport = device.isVelmorSupport();
      API_LOG(3, "Sets velmoraSupport %d", (*exposed)->isVelmoraSupport);
    }
  }
  _updateUI();
}

void QBDaemonAPI::updateConnectionStateConn(DeviceObject& device, bool connected) {
  auto record = _findDevice(device);
  if (!record) return;
  Locked lock(*this);
  API_LOG(2, "[updateConnectionState] PID 0x%08x Path '%s' %s", record->productId, record->deviceAddress.c_str(),
          connected ? "connected" : "disconnected");
  if (connected) fillBattery(*record, device);
  // A connected device whose type was never read is seen for the first time, and is announced as a
  // new arrival, not as a changed connection. This has to be decided before fillTypeAndName, which
  // may replace the 255 it depends on.
  const bool firstSight = record->deviceType == 255 && connected;
  if (firstSight) {
    fillTypeAndName(*record, device);
    if (record->versionString.empty()) record->versionString = device.fwVersionString();
  }
  const std::int32_t state = connected ? QBConnStateConnected : QBConnStateDisconnected;
  // A report that repeats the known state sets no reason of its own, though the pass still runs,
  // since battery, type or version may have been filled in and made the record ready for showing.
  if (state != record->connectionState) {
    record->setConnState(state, now());
    record->notificationReason = firstSight ? QBDaemonNotifNewDeviceArrived : QBDaemonNotifConnStateChanged;
    if (firstSight) sendAnalyticsOnDeviceArrived(*record, &device);
  }
  _updateUI();
}

void QBDaemonAPI::updateDeviceUnresponsive(DeviceObject& device, bool unresponsive) {
  auto record = _findDevice(device);
  if (!record) return;
  Locked lock(*this);
  if (record->unresponsive == unresponsive) return;
  API_LOG(1, "[updateDeviceUnresponsive] PID 0x%08x Path '%s' %s", record->productId, record->deviceAddress.c_str(),
          unresponsive ? "gets no requests until it reconnects or an hour has passed" : "gets requests again");
  record->unresponsive = unresponsive;
  // Responsiveness has no reason of its own, so the change is announced under the one for the
  // connection state.
  record->notificationReason = QBDaemonNotifConnStateChanged;
  _updateUI();
}

void QBDaemonAPI::updateDeviceCapabilitiesAddRemove(DeviceObject& device, std::uint64_t add, std::uint64_t remove) {
  auto record = _findDevice(device);
  if (!record) return;
  Locked lock(*this);
  // Removal wins over addition. With 0b001 stored, 0b110 added and 0b100 removed, the result is
  // 0b011, and a bit named in both masks ends up cleared.
  record->deviceCapabilities = (record->deviceCapabilities | add) & ~remove;
}

void QBDaemonAPI::updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(
    std::uint32_t oldPid, std::uint32_t modelId, std::uint32_t extendedModelId, std::uint32_t unitId,
    const std::string& serial) {
  // A model id of 0 is none yet: the records keep the product id they were listed under (or
  // the settings window would be told of a removal of product 0 it never saw arrive).
  if (modelId == 0) {
    API_LOG(2, "[QBDaemonAPI updateDevicePid: 0x%08x withModelId: 0] ignored: no model id yet", oldPid);
    return;
  }
  Locked lock(*this);
  // Changes the first record that is still under oldPid and stops there. Records passed on the way
  // that already carry the model id but no unit id are given the unit id.
  auto walk = [&](std::vector<QBDeviceInfoRef>& list, const char* name, bool store) {
    for (auto& record : list) {
      if (record->productId == oldPid) {
        API_LOG(3, "[QBDaemonAPI updateDevicePid: 0x%08x withModelId: 0x%08x (%s)", oldPid, modelId, name);
        record->productId = modelId;
        record->extendedModelId = extendedModelId;
        record->unitId = unitId;
        record->deviceSerialNumber = serial;
        // Only the walk over the paired records renews the value stored with the key.
        // _updateBluetoothDevices reads that value to tell whether the entry belongs to a legacy
        // Bluetooth device.
        if (store) serialNumberKeys_[kSerialKeyPrefix + record->deviceAddress] = modelId;
        return;
      }
      if (record->productId == modelId && record->unitId == 0 && unitId != 0) record->unitId = unitId;
    }
  };
  walk(pairedDevices_, "_pairedDevices", true);
  walk(filteredDevices_, "_filteredDevices", false);
}

void QBDaemonAPI::batteryChanged(DeviceObject& device) {
  auto record = _findDevice(device);
  auto battery = device.lastReadBattery();
  if (!record || !battery) return;
  Locked lock(*this);
  const QBBatteryState state = QBBatteryState::reading(1, battery->numberOfLevels, battery->level,
                                                       battery->percentage, battery->charging, now());
  // The reason is set only when the record says that this reading has to be told; the pass runs in
  // either case.
  if (record->setBatteryStateRequiresNotifyUI(state)) record->notificationReason = QBDaemonNotifBatteryStateChanged;
  _updateUI();
}

void QBDaemonAPI::_updateUI() {
  Locked lock(*this);
  // What a pass calls out to (the device manager, the analytics) may ask for the list
  // again: the pass under way is not entered again, it runs once more when it has ended, so
  // the list it walks and the removals it posts stay its own. Its notifications leave once
  // the lock is released.
  if (updatingUI_) {
    updateUIAgain_ = true;
    return;
  }
  updatingUI_ = true;
  // Clears the flag however the loop ends, an exception included. Left set, it would turn later
  // calls into requests for a further round that no one runs.
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{updatingUI_};
  do {
    // Cleared before the pass and not after it, so a request that comes in during the pass is kept
    // and brings another round.
    updateUIAgain_ = false;
    updateUIOnce();
  } while (updateUIAgain_);
}

// One pass in two halves. The first walks the paired records and settles which of them stands in
// filteredDevices_ for its product id. The second walks the shown records, posts a removal for
// those that have lost their paired twin and the pending reason for the others. Showing a record
// only sets its reason, so the notification for it comes from the second half.
void QBDaemonAPI::updateUIOnce() {
  API_LOG(4, "[_updateUI] entry, elems in '_filteredDevices' %d", int(filteredDevices_.size()));
  // A record hidden this way gets no removal notice. The callers show another record of the same
  // product id straight after, and it is that one which is announced.
  auto hide = [this](const QBDeviceInfoRef& record) {
    record->notificationReason = 0;
    filteredDevices_.erase(std::remove(filteredDevices_.begin(), filteredDevices_.end(), record),
                           filteredDevices_.end());
  };
  auto show = [this](const QBDeviceInfoRef& record) {
    record->notificationReason = QBDaemonNotifNewDeviceArrived;
    maybeShowRestartRequiredNotificationDriverMissing(record->productId, false);
    filteredDevices_.push_back(record);
    // The live object may be missing, and the analytics then report the arrival with empty
    // details. The record is on the list by now, so code reached from these calls finds it there.
    auto live = context_.devices.dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(record->productId,
                                                                                      record->unitId, 0, true);
    sendAnalyticsOnDeviceArrived(*record, live.get());
  };
  auto pairedTwin = [this](const QBDeviceInfoRef& record) {
    return std::any_of(pairedDevices_.begin(), pairedDevices_.end(),
                       [&](const QBDeviceInfoRef& p) { return p->isEqualByUid(*record); });
  };

  // The loop walks a copy, because what show calls out to may change pairedDevices_ on this same
  // thread, where holding the lock does not prevent it. The records themselves are shared, so
  // changes to them are still seen.
  for (const auto& p : std::vector<QBDeviceInfoRef>(pairedDevices_)) {
    // A record that is not ready is passed over, but if it is shown already it is not taken off
    // the list for that.
    if (!p->isReadyForUI()) {
      API_LOG(4, "[_updateUI] E. hide '%s' reason 'NO_DATA'", p->describe().c_str());
      continue;
    }
    auto found = std::find_if(filteredDevices_.begin(), filteredDevices_.end(),
                              [&](const QBDeviceInfoRef& e) { return e->productId == p->productId; });
    if (found == filteredDevices_.end()) {
      show(p);
      API_LOG(3, "[_updateUI] D. show '%s' reason '%s'", p->describe().c_str(),
              notificationReasonString(p->notificationReason));
      continue;
    }
    // The pointer is copied because hide erases the entry that found refers to.
    QBDeviceInfoRef e = *found;
    if (e->isEqualByUid(*p)) {
      API_LOG(4, "[_updateUI] paired device is already exposed");
      continue;
    }
    // The shown record has no paired counterpart left, for example after its device was removed,
    // so the paired one takes its place whatever the states and times say.
    if (!pairedTwin(e)) {
      hide(e);
      show(p);
      API_LOG(3, "[_updateUI] priority decided by existence");
      continue;
    }
    // Here two paired devices share one product id. A connected one wins over one that is not;
    // with equal states the later actionTime wins, and equal times leave the shown one in place.
    // With both connected, one shown with time 100 and the other with 160, the other takes over.
    const bool pConnected = p->connectionState == QBConnStateConnected;
    const bool eConnected = e->connectionState == QBConnStateConnected;
    if (pConnected == eConnected) {
      if (e->actionTime != p->actionTime) {
        if (p->actionTime > e->actionTime) {
          hide(e);
          show(p);
        }
        API_LOG(3, "[_updateUI] priority decided by connect/disconnect time");
      } else {
        API_LOG(4, "[_updateUI] priority unchanged");
      }
    } else {
      if (pConnected && !eConnected) {
        hide(e);
        show(p);
      }
      API_LOG(3, "[_updateUI] priority decided by connection state");
    }
  }

  // Records to drop are collected and erased after the loop, as erasing inside it would invalidate
  // the iteration.
  std::vector<QBDeviceInfoRef> removed;
  for (const auto& x : filteredDevices_) {
    if (!pairedTwin(x)) {
      API_LOG(3, "[_updateUI] F. notify by PID 0x%08x reason '%s'", x->productId,
              notificationReasonString(QBDaemonNotifDeviceRemoved));
      postDaemonNotificationVelmoraSupport(QBDaemonNotifDeviceRemoved, x->productId, x->unitId, x->extendedModelId,
                                           x->isVelmoraSupport);
      removed.push_back(x);
      sendAnalyticsOnDeviceDeparted(*x);
    } else if (x->notificationReason != 0) {
      const std::int32_t reason = x->notificationReason;
      // Reset before the notification is queued, so one change is announced once; the next pass
      // finds 0 and stays silent.
      x->notificationReason = 0;
      API_LOG(3, "[_updateUI] G. notify by PID 0x%08x reason '%s'", x->productId, notificationReasonString(reason));
      // Negative values are raised to 0 first, since the conversion to an unsigned number would
      // turn -1 into 18446744073709551615.
      plist::Dictionary data{{"CONNECTION_STATE", std::uint64_t(std::max(0, x->connectionState))},
                             {"BUS_TYPE", std::uint64_t(std::max(0, x->busType))}};
      postDaemonNotification(reason, x->productId, x->unitId, x->extendedModelId, &data);
    }
  }
  for (const auto& x : removed)
    filteredDevices_.erase(std::remove(filteredDevices_.begin(), filteredDevices_.end(), x), filteredDevices_.end());
  API_LOG(3, "[_updateUI] H. exit, daemon exposed %d devices to UI", int(filteredDevices_.size()));
}

// Turns the host list in a device's settings into the form the analytics take. The output has one
// entry per entry of hostsInfo, at the same index; an entry that is no dictionary is treated as an
// empty one. current_host stays -1 when no host is marked as current, and settings without
// hostsInfo give an empty dictionary.
plist::Dictionary QBDaemonAPI::hoplineDictionaryFromSettings(const plist::Dictionary& settings) {
  const plist::Array* hosts = settings.getArray("hostsInfo");
  if (!hosts) return {};
  const plist::Array* platforms = settings.getArray("platformInfo");
  plist::Array out;
  std::int64_t current = -1;
  for (size_t i = 0; i < hosts->size(); ++i) {
    const plist::Dictionary* host = (*hosts)[i].asDict();
    const plist::Dictionary empty;
    const plist::Dictionary& entry = host ? *host : empty;
    const plist::Value* osVersion = entry.get("OSVersion");
    std::optional<std::string> version;
    // macOS 11 gives its version as 10.16 to programs built for older systems, so that value is
    // reported as 11.0. A version that is not text is left out.
    if (osVersion && osVersion->asString()) version = *osVersion->asString() == "10.16" ? "11.0" : *osVersion->asString();
    std::string name = "unkown";
    if (const plist::Value* paired = entry.get("HostIsPaired"); paired && paired->readBool().value_or(false)) {
      const plist::Value* kind = entry.get("OSKind");
      // A host of kind 0 takes its name from platformInfo at the same index, as far as that list
      // reaches. Other kinds, and hosts without a kind, which counts as -1, use their own OSName.
      // Hosts that are not paired do not get here and keep the default name.
      if (platforms && platforms->size() > i && kind && kind->readInteger().value_or(-1) == 0)
        name = (*platforms)[i].stringOr("");
      else
        name = entry.getString("OSName");
    }
    const plist::Value* bus = entry.get("BusType");
    // A missing bus type or one of 0 overrides whatever name was found, and the version then
    // becomes 0.0.0 too. A paired host on bus 1 with the name "Linux" and no version keeps its
    // name and also gets 0.0.0.
    if (!bus || bus->readInteger().value_or(0) == 0) name = "unkown";
    const bool known = !name.empty() && name != "unkown";
    out.push_back(plist::Dictionary{{"bus_type", bus ? *bus : plist::Value(0)},
                                    {"host_index", std::int64_t(i)},
                                    {"os_type", known ? name : std::string("unkown")},
                                    {"os_version", known && version && !version->empty() ? *version : "0.0.0"}});
    if (const plist::Value* isCurrent = entry.get("IsCurrentHost"); isCurrent && isCurrent->readBool().value_or(false))
      current = std::int64_t(i);
  }
  return plist::Dictionary{{"current_host", current}, {"hosts", out}};
}

void QBDaemonAPI::sendAnalyticsOnDeviceArrived(const QBDeviceInfo& record, DeviceObject* device) {
  // These empty values are what is sent when there is no live device or when it lacks the feature
  // asked for below, so the keys are present in either case.
  plist::Dictionary info{{"hopline", plist::Dictionary{}}, {"receiver", ""}, {"devices", ""}};
  if (device && device->hasFeatureImplementation(0x1815))
    info.set("hopline", hoplineDictionaryFromSettings(getDeviceSettingsUnitId(record.productId, record.unitId)));
  if (device && (record.isConnectedOverTavrin() || record.isConnectedOverKestrin()))
    if (auto library = device->internalDevicePtr()) info.set("receiver", library->path());
  auto& analytics = *context_.neighbours.analytics;
  // The tests run in the order Tavrin, Kestrin, USB, and what is none of these counts as
  // Bluetooth. Only that last case asks the device for the name of its bus, with plain "bluetooth"
  // when there is no live object. The USB report goes without the info gathered above.
  if (record.isConnectedOverTavrin())
    analytics.deviceArrived("tavrin", record.productId, record.extendedModelId, record.unitId, {}, info);
  else if (record.isConnectedOverKestrin())
    analytics.deviceArrived("bluetooth", record.productId, record.extendedModelId, record.unitId, "kestrin", info);
  else if (record.isConnectedOverUSB())
    analytics.deviceArrived("tethered", record.productId, record.extendedModelId, record.unitId, {}, {});
  else
    analytics.deviceArrived("bluetooth", record.productId, record.extendedModelId, record.unitId,
                            device ? device->busTypeStringAnalytics() : "bluetooth", info);
}

void QBDaemonAPI::sendAnalyticsOnDeviceDeparted(const QBDeviceInfo& record) {
  auto& analytics = *context_.neighbours.analytics;
  if (record.isConnectedOverTavrin()) {
    analytics.deviceDeparted("tavrin", record.productId, record.extendedModelId, {});
  } else if (!record.isConnectedOverUSB()) {
    // There is no separate case for Kestrin as there is on arrival: what is neither Tavrin nor USB
    // comes here. The device may have gone already, and the status is then the plain "bluetooth".
    auto live = context_.devices.dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(record.productId, record.unitId,
                                                                                      0, true);
    analytics.deviceDeparted("bluetooth", record.productId, record.extendedModelId,
                             live ? live->busTypeStringAnalytics() : "bluetooth");
  } else {
    analytics.deviceDeparted("tethered", record.productId, record.extendedModelId, {});
  }
}

void QBDaemonAPI::processReceiver(const plist::Dictionary& receiver) {
  API_LOG(3, "[processReceiver] %s", plist::Value(receiver).describe().c_str());
  if (!delegate_) return;
  // A version that is missing or is not text is passed on as an empty one, so the update check is
  // still asked for.
  const plist::Value* version = receiver.get("version");
  delegate_->checkDeviceFWUpdateAutomaticForCurrentFWVersionForBusType(
      std::uint32_t(receiver.getInteger("pid")), version && version->asString() ? *version->asString() : "",
      std::int32_t(receiver.getInteger("busType")));
}

void QBDaemonAPI::checkIfUserIsVerified() {
  if (delegate_) delegate_->checkIfUserIsVerified();
}

// ---------------------------------------------------------------------------------------
// Settings

plist::Dictionary QBDaemonAPI::getDeviceSettingsUnitId(std::uint32_t pid, std::uint32_t unitId) {
  Locked lock(*this);
  // The global settings come back whole, while a device's settings lose their profiles entry
  // below. What a caller gets for a device may therefore be less than what is stored. A device
  // with nothing stored gives an empty dictionary, not a failure.
  if (pid == kGlobal) return context_.settings.accessGlobalSettings();
  auto settings = context_.settings.accessSettingsByDevicePidUnitId(pid, unitId).value_or(plist::Dictionary{});
  settings.remove(kProfilesKey);
  return settings;
}

plist::Dictionary QBDaemonAPI::getDefaultDeviceSettings(std::uint32_t pid) {
  Locked lock(*this);
  return context_.settings._default_settings_by_pidUnitIdExistingSettings(pid, 0, nullptr)
      .value_or(plist::Dictionary{});
}

void QBDaemonAPI::setDeviceSettingsUnitIdSettings(std::uint32_t pid, std::uint32_t unitId,
                                                  const plist::Dictionary& settings) {
  {
    // The lock covers the comparison and the store and ends with the block, before the devices are
    // set up. Unchanged settings return from inside it, so writing the same set again sets up no
    // device.
    Locked lock(*this);
    if (pid == kGlobal) {
      const bool unchanged = context_.settings.accessGlobalSettings() == settings;
      API_LOG(2, "[setDeviceSettings] global settings are %s", unchanged ? "unchanged" : "modified");
      if (unchanged) return;
      context_.settings.updateGlobalSettings(settings);
    } else {
      auto stored = context_.settings.accessSettingsByDevicePidUnitId(pid, unitId);
      // A device with nothing stored counts as modified, even if the new settings are empty.
      const bool unchanged = stored && *stored == settings;
      API_LOG(2, "[setDeviceSettings] settings for 0x%08x are %s", pid, unchanged ? "unchanged" : "modified");
      if (unchanged) return;
      context_.settings.updateSettingsByDevicePidUnitIdPreferences(pid, unitId, settings);
    }
  }
  if (context_.neighbours.legacyHid->hasDevices()) context_.neighbours.legacyHid->reconfigure(pid);
  // This must follow the store, because the devices are set up from the stored settings that are
  // read again there, not from the dictionary given here.
  reconfigureAfterChange(pid, 2);
}

std::uint64_t QBDaemonAPI::storedChangesMark() { return context_.settings.changesMark(); }

void QBDaemonAPI::afterStoredChanges(std::uint64_t mark, std::function<void(std::optional<std::string>)> then) {
  // The callback captures the loop and not this object, so it does not depend on the object's
  // life, only on the loop's. Wherever the write finishes, the answer runs on the loop.
  context_.settings.writeChangesAtOnce(
      mark, [loop = &context_.loop, then = std::move(then)](std::optional<std::string> failure) mutable {
        loop->perform([then = std::move(then), failure = std::move(failure)]() mutable { then(std::move(failure)); });
      });
}

void QBDaemonAPI::reconfigureAfterChange(std::uint32_t pid, std::int32_t context) {
  // kGlobal concerns each device, since global settings enter the setup of all of them. Another id
  // selects by model alone, so two units of one model are both set up again.
  for (auto& device : context_.devices.devices())
    if (pid == kGlobal || device->modelId() == pid) completeDravikDeviceConfigurationContext(*device, context);
}

void QBDaemonAPI::completeDravikDeviceConfigurationContext(DeviceObject& device, std::int32_t context) {
  API_LOG(3, "[completeDravikDeviceConfiguration] PID = 0x%08x, unitId = 0x%08x begin...", device.modelId(),
          device.unitId());
  auto current = device.currentDeviceSettings();
  auto global = context_.settings.accessGlobalSettings();
  // A device without settings of its own is left as it is, even when the global ones have changed.
  if (current) device.setupDevicePidDictContext(global, *current, context);
  API_LOG(3, "[completeDravikDeviceConfiguration] PID = 0x%08x, unitId = 0x%08x ...end", device.modelId(),
          device.unitId());
}

plist::Dictionary QBDaemonAPI::getDeviceSettingsUnitIdForAppPathForSettingsGroup(std::uint32_t pid,
                                                                                  std::uint32_t unitId,
                                                                                  const std::string& appPath,
                                                                                  const std::string& group) {
  if (auto device = context_.devices.dravikDeviceFromModelIdUnitId(pid, unitId))
    return device->getDeviceSettingsForAppPathForSettingsGroup(appPath, group);
  // Without a device object the application path and the group play no part, and the caller gets
  // the device's settings without profiles.
  return getDeviceSettingsUnitId(pid, unitId);
}

void QBDaemonAPI::setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(
    std::uint32_t pid, std::uint32_t unitId, const plist::Dictionary& settings, const std::string& appPath,
    const std::string& group, std::int32_t context) {
  auto device = context_.devices.dravikDeviceFromModelIdUnitId(pid, unitId);
  if (!device) {
    // With no device object the settings are stored under the product and unit id as they are,
    // without regard to application path or group, and only the legacy path is asked to take them
    // up.
    context_.settings.updateSettingsByDevicePidUnitIdPreferences(pid, unitId, settings);
    if (context_.neighbours.legacyHid->hasDevices()) context_.neighbours.legacyHid->reconfigure(pid);
    return;
  }
  device->updateDeviceSettingsForAppPathForSettingsGroup(settings, appPath, group);
  const plist::Value* command = settings.get("travexCommand");
  // A travexCommand of 4 that comes alone is applied with context 0. If any other key comes with
  // it, the context given by the caller stands.
  if (settings.size() == 1 && command && command->isNumber() && plist::numbersEqual(*command, plist::Value(4)))
    context = 0;
  // The settings were changed through one device object, but each connected device of that model
  // is set up again, whatever its unit id.
  for (auto& live : context_.devices.devices())
    if (live->modelId() == pid) completeDravikDeviceConfigurationContext(*live, context);
}

plist::Array QBDaemonAPI::getProfilesListForPidUnitId(std::uint32_t pid, std::uint32_t unitId) {
  auto device = context_.devices.dravikDeviceFromModelIdUnitId(pid, unitId);
  return device ? device->profilesList() : plist::Array{};
}

bool QBDaemonAPI::addProfileForPidUnitIdWithNameWithBundleIdWithAppPath(std::uint32_t pid, std::uint32_t unitId,
                                                                        const std::string& name,
                                                                        const std::string& bundleId,
                                                                        const std::string& appPath) {
  auto device = context_.devices.dravikDeviceFromModelIdUnitId(pid, unitId);
  // The caller gets false both when the model is not served and when the device turns the profile
  // down.
  return device && device->addProfileWithNameWithBundleIdWithAppPath(name, bundleId, appPath);
}

bool QBDaemonAPI::removeProfileForPidUnitIdWithAppPath(std::uint32_t pid, std::uint32_t unitId,
                                                       const std::string& appPath) {
  auto device = context_.devices.dravikDeviceFromModelIdUnitId(pid, unitId);
  return device && device->removeProfileWithAppPath(appPath);
}

std::optional<plist::Dictionary> QBDaemonAPI::defaultAssignmentDataForTask(std::int32_t task) {
  return context_.neighbours.actions->defaultAssignmentDataForTask(task);
}

void QBDaemonAPI::resetNotificationEntryForKey(const std::string& key) {
  plist::Dictionary global = getDeviceSettingsUnitId(kGlobal, kGlobal);
  // The entry is set to false, not removed. If it was false already, the set equals the stored one
  // and the call below returns without writing or setting up devices.
  global.set(key, false);
  setDeviceSettingsUnitIdSettings(kGlobal, kGlobal, global);
}

void QBDaemonAPI::verifyOSVersionAndUpdateSettings() {
  Locked lock(*this);
  auto global = context_.settings.accessGlobalSettings();
  // With no global settings the version is not recorded and the devices are not adapted; that
  // waits for a later call which finds some.
  if (global.empty()) {
    API_LOG(2, "[verifyOSVersionAndUpdateSettings] no global settings found.");
    return;
  }
  const std::string used = global.getString("settingsOSVersion");
  API_LOG(3, "[verifyOSVersionAndUpdateSettings] used '%s' current '%s'", used.c_str(),
          context_.osVersionLegacy.c_str());
  if (used == context_.osVersionLegacy) {
    API_LOG(3, "[verifyOSVersionAndUpdateSettings] OS version is not changed");
    return;
  }
  // With "22.04" stored and "24.04" running, the new version is written first and the devices are
  // adapted after it. The next call finds equal versions and returns above, so the work is done
  // once per change of version.
  context_.settings.updateGlobalSettings(plist::Dictionary{{"settingsOSVersion", context_.osVersionLegacy}});
  API_LOG(2, "[verifyOSVersionAndUpdateSettings] update OS version entry to '%s'", context_.osVersionLegacy.c_str());
  context_.devices.updateDeviceSettingsForCurrentOS();
}

// ---------------------------------------------------------------------------------------
// Updates, packages, driver state

void QBDaemonAPI::checkCorvMgrUpdates() {
  API_LOG(2, "[QBDaemonAPI checkCorvMgrUpdates]");
  if (!delegate_) return;
  delegate_->checkForFWUpdates();
  delegate_->checkForSWUpdates(false);
}

std::optional<std::string> QBDaemonAPI::getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded(
    std::uint32_t deviceId, std::uint32_t extendedModelId, bool create) {
  // Model 0xB012 gives 0x0000B012, and with extended model id 3 it gives 0x0000B012_0x0003. Two
  // full 32-bit ids make 21 characters and the closing zero, which fits the buffer.
  char name[32];
  if (extendedModelId == 0)
    std::snprintf(name, sizeof name, "0x%08X", deviceId);
  else
    std::snprintf(name, sizeof name, "0x%08X_0x%04X", deviceId, extendedModelId);
  const auto path = context_.applicationSupportFolder / "DeviceData" / name;
  // A device's package folder, and the data folders above it that it makes, are private.
  if (create) {
    if (auto made = plist::makePrivateFolder(path); !made) {
      API_LOG(0, "[getPackagePathForDeviceId] cannot create the package folder: %s",
              ipc::printableForLog(made.error(), ipc::kLoggedValueLimit).c_str());
      return std::nullopt;
    }
  }
  // Without create the path is returned whether or not the folder exists. Only a failed creation
  // gives nullopt.
  return path.string();
}

void QBDaemonAPI::checkPackageUpdateForDeviceIdForExtendedModelId(std::uint32_t deviceId,
                                                                 std::uint32_t extendedModelId) {
  API_LOG(2, "[QBDaemonAPI checkDevicePackageUpdate]");
  if (delegate_ && context_.devices.requiresDevicePackageUpdate(deviceId, extendedModelId))
    delegate_->checkDevicePackageUpdateForExtendedModelId(deviceId, extendedModelId);
}

bool QBDaemonAPI::thereArePendingUpdates() {
  API_LOG(3, "[QBDaemonAPI thereArePendingUpdates]");
  return delegate_ && delegate_->thereArePendingUpdates();
}
// Without a delegate the queue counts as empty and, above, nothing counts as pending. The update
// requests below then do nothing.
bool QBDaemonAPI::isRequestsQueueEmpty() { return !delegate_ || delegate_->IsRequestsQueueEmpty(); }
void QBDaemonAPI::notifyPendingUpdates() {
  if (delegate_) delegate_->notifyPendingUpdates();
}
void QBDaemonAPI::installPendingUpdates() {
  if (delegate_) delegate_->installPendingUpdates();
}
void QBDaemonAPI::checkAmbrelPackageUpdate() {
  if (delegate_) delegate_->checkAmbrelPackageUpdate();
}
void QBDaemonAPI::downloadBrivelNewSoftwareInstaller() {
  if (delegate_) delegate_->downloadBrivelNewSoftwareInstaller();
}
void QBDaemonAPI::installBrivelNewSoftware() {
  if (delegate_) delegate_->installBrivelNewSoftware();
}
void QBDaemonAPI::showNewSoftwareCampaignOSNotification() {
  API_LOG(3, "showNewSoftwareCampaignOSNotification");
  context_.neighbours.campaigns->showOSNotification();
}
void QBDaemonAPI::showNewSoftwareInstallOSNotification() {
  API_LOG(3, "showNewSoftwareInstallOSNotification");
  context_.neighbours.campaigns->showInstallOSNotification();
}
void QBDaemonAPI::showInputMonitoringPrompt() {
  API_LOG(3, "[QBDaemonAPI showInputMonitoringPrompt]");
  context_.neighbours.notices->showInputMonitoringPrompt();
}

bool QBDaemonAPI::systemRestartIsRequired() {
  API_LOG(2, "Request from UI asking if system restart required");
  // The flag makes the first yes the last one: later calls find it set and answer no, even while
  // the restart notice has been presented.
  if (delegate_ && delegate_->wasSystemRestartNotificationPresented() && !restartRequestedViaUI_) {
    restartRequestedViaUI_ = true;
    return true;
  }
  return false;
}

void QBDaemonAPI::removeRestartRequiredNotification() {
  if (delegate_) delegate_->removeRestartRequiredNotification();
  clearSystemHasRestartedFlag();
}

void QBDaemonAPI::clearSystemHasRestartedFlag() {
  plist::Dictionary global = getDeviceSettingsUnitId(kGlobal, kGlobal);
  // The value stored is true, and systemHasRestarted reads this same key; the entry is not
  // removed.
  global.set("systemHasRestarted", true);
  setDeviceSettingsUnitIdSettings(kGlobal, kGlobal, global);
}

bool QBDaemonAPI::systemHasRestarted() { return getDeviceSettingsUnitId(kGlobal, kGlobal).getBool("systemHasRestarted"); }

void QBDaemonAPI::maybeShowRestartRequiredNotificationDriverMissing(std::uint32_t pid, bool driverMissing) {
  // A product id of 0 passes this test, so a report that names no device can still reach the user.
  // Any other id has to belong to a legacy Bluetooth device or to a supported one of the older
  // settings product.
  if (pid != 0 && !isLegacyBTDevice(pid) &&
      !context_.devices.isSupportedHalvetDevice(pid))
    return;
  API_LOG(2, "maybe show notification for legacy device 0x%x", pid);
  // The filter drivers run in the driver host here: a device whose driver is missing means
  // the host does not serve it, which the user is told about.
  API_LOG(2, "make sure the dext is installed");
  // The installation is asked for on each call that gets this far, whether or not the driver is
  // missing. The pass over the list calls with false for a newly shown device, which asks for the
  // driver but gives the user no warning.
  if (delegate_) delegate_->installDriver();
  if (driverMissing && delegate_) delegate_->showDriverHostNotRunningNotification();
}

// ---------------------------------------------------------------------------------------
// Device state

namespace {
// An answer given once: with what the device's pass read, or with `fallback` when the pass
// was dropped unrun (its device went first).
template <class T>
class OnceAnswer {
 public:
  OnceAnswer(std::function<void(T)> done, T fallback) : done_(std::move(done)), fallback_(fallback) {}
  // The closure handed to the device owns this object, so when it is destroyed without having run,
  // the fallback is given from here. After a real answer done_ is empty and this call does
  // nothing.
  ~OnceAnswer() { (*this)(fallback_); }
  OnceAnswer(const OnceAnswer&) = delete;
  OnceAnswer& operator=(const OnceAnswer&) = delete;
  void operator()(T value) {
    // done_ is emptied before the callback runs, so a callback that leads back here is not called
    // a second time. The explicit null is needed because a std::function that was moved from may
    // still hold something.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(value);
  }

 private:
  std::function<void(T)> done_;
  T fallback_;
};

// Reads `read` of the device in one of its passes and answers `done` with it.
template <class T>
using DeviceRead = std::function<T(AgentDeviceManagerAccess::DeviceObject&)>;

template <class T>
void answerFromDevicePass(const AgentDeviceManagerAccess::DeviceRef& device, T fallback, std::function<void(T)> done,
                          DeviceRead<T> read) {
  // With no device the fallback is given at once, before this function returns. Otherwise the
  // answer comes from the device's pass, so a caller must be ready for both.
  if (!device) {
    done(fallback);
    return;
  }
  auto answer = std::make_shared<OnceAnswer<T>>(std::move(done), fallback);
  device->runAsPass([device, answer, read = std::move(read)] { (*answer)(read(*device)); });
}
}  // namespace

void QBDaemonAPI::getCurrentHostIndexForPidUnitId(std::uint32_t pid, std::uint32_t unitId,
                                                  std::function<void(std::int32_t)> done) {
  // The answer is -1 when no device is found and when the pass was dropped unrun.
  answerFromDevicePass<std::int32_t>(context_.devices.dravikDeviceFromModelIdUnitId(pid, unitId), -1, std::move(done),
                                     [](DeviceObject& device) { return device.currentHostIndex(); });
}

std::int32_t QBDaemonAPI::getPairedHostIndexForPidUnitId(std::uint32_t pid, std::uint32_t unitId) {
  auto device = context_.devices.dravikDeviceFromModelIdUnitId(pid, unitId);
  if (!device) return -1;
  API_LOG(4, "Daemon/Before getPairedHostIndexForPid...");
  const auto index = device->pairedHostIndex();
  API_LOG(4, "Daemon/...after getPairedHostIndexForPid.");
  return index;
}

bool QBDaemonAPI::isUSBCableAttachedForDeviceWithUnitId(std::uint32_t modelId, std::uint32_t unitId) {
  // Bus type 3 is asked for in the lookup and checked again on the result, so a device found on
  // another bus does not count as attached by cable.
  auto device = context_.devices.dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(modelId, unitId, 3, true);
  return device && device->busType() == 3;
}

void QBDaemonAPI::convertedSpeedForModelIdUnitId(std::int32_t speed, std::uint32_t modelId, std::uint32_t unitId,
                                                 std::function<void(std::uint16_t)> done) {
  // 0 is the answer in three cases: no device was found, the pass was dropped, or the device gave
  // no converted speed.
  answerFromDevicePass<std::uint16_t>(
      context_.devices.dravikDeviceFromModelIdUnitId(modelId, unitId), 0, std::move(done),
      [speed](DeviceObject& device) { return device.convertedSpeed(speed).value_or(0); });
}

bool QBDaemonAPI::combinedDravikDevicesCapsLockState() {
  for (auto& device : context_.devices.devices())
    if (device->capsLockState()) return true;
  return false;
}

bool QBDaemonAPI::combinedDravikDevicesCapsLockMenuBarIconEnabled() {
  API_LOG(4, "[QBDaemonAPI combinedDravikDevicesCapsLockMenuBarIconEnabled] begin...");
  bool any = false;
  // The test of any comes first, so after the first yes the other devices are not asked.
  for (auto& device : context_.devices.devices()) any = any || device->isCapsLockMenuBarIconEnabled();
  API_LOG(4, "[QBDaemonAPI combinedDravikDevicesCapsLockMenuBarIconEnabled] ...end.");
  return any;
}

// ---------------------------------------------------------------------------------------
// Plug-ins

std::optional<std::string> QBDaemonAPI::getManifestFilePathForModelIdManifestNamePluginGUID(
    std::uint32_t modelId, const std::string& manifestName, const std::string& guid) {
  // The plug-in host gets the GUID in its lower-case form. An empty GUID is accepted by the check
  // and goes on as empty, while an empty manifest name is refused.
  auto normalised = normalisedGuid(guid);
  if (!isPlainFileName(manifestName) || !normalised) {
    API_LOG(0, "Caught exception trying to retrieve manifest file path for plugin %s.", ipc::quotedForLog(guid).c_str());
    API_LOG(0, "Exception report: %s", "invalid manifest name or plug-in GUID");
    return std::nullopt;
  }
  return context_.neighbours.plugins->manifestFilePath(modelId, manifestName, *normalised);
}

std::optional<std::string> QBDaemonAPI::languagesFolderForPluginGUID(const std::string& guid) {
  auto normalised = normalisedGuid(guid);
  if (!normalised) {
    API_LOG(0, "Caught exception trying to retrieve languages folder for plugin %s.", ipc::quotedForLog(guid).c_str());
    return std::nullopt;
  }
  return context_.neighbours.plugins->pluginLanguagesPath(*normalised);
}

void QBDaemonAPI::enableDeveloperMode(bool on) {
  auto& plugins = *context_.neighbours.plugins;
  // The plug-ins outside the white list are removed before the mode is switched off. When the mode
  // is switched on nothing is removed.
  if (!on) plugins.removeNonWhiteListedMirellePlugins();
  plugins.enableDeveloperMode(on);
  // The new value decides, whether or not the global settings hold it yet.
  plugins.startPluginManagerIfNeededDeveloperMode(on);
  plugins.stopPluginManagerIfNeededForceClose(on, false);
}

bool QBDaemonAPI::isDeveloperMode() { return context_.neighbours.plugins->isDeveloperMode(); }

namespace {
std::string publisherText(PluginHost& plugins, const std::string& guid, bool whiteListed) {
  std::string publisher = plugins.publisherNameForPluginGUID(guid);
  // The prefix marks a plug-in that is not on the white list: the publisher "Example" is then
  // given as "(Signed) Example", and a listed plug-in shows the plain name.
  return whiteListed ? publisher : "(Signed) " + publisher;
}
}  // namespace

std::optional<plist::Dictionary> QBDaemonAPI::getPluginInfoAtIndexWithModelId(std::int32_t index,
                                                                              std::uint32_t modelId) {
  auto& plugins = *context_.neighbours.plugins;
  auto profile = plugins.pluginProfileInfoAtIndex(index, modelId);
  if (!profile) return std::nullopt;
  // The icon is named after the application's file without its extension, so a path ending in
  // Paint.app leads to Paint.icns in the plug-in's gallery. The path is only put together here;
  // the file may be absent.
  const std::string stem = std::filesystem::path(profile->path).stem().string();
  const bool whiteListed = plugins.isWhiteListedPluginGUID(profile->guid);
  return plist::Dictionary{{"pluginGUID", profile->guid},
                           {"path", profile->path},
                           {"name", profile->name},
                           {"iconPath", (std::filesystem::path(plugins.pluginGalleryPath(profile->guid)) /
                                         (stem + ".icns"))
                                            .string()},
                           {"whitelisted", whiteListed},
                           {"publisher", publisherText(plugins, profile->guid, whiteListed)},
                           {"version", plugins.versionForPluginGUID(profile->guid)}};
}

std::optional<plist::Dictionary> QBDaemonAPI::getPluginInfoForApplicationPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  auto guid = context_.neighbours.plugins->pluginWithExecutablePath(path);
  if (!guid) return std::nullopt;
  return plist::Dictionary{{"pluginGUID", *guid}};
}

std::optional<plist::Dictionary> QBDaemonAPI::getPluginInfoForPluginGuid(const std::string& guid) {
  auto normalised = normalisedGuid(guid);
  if (!normalised) {
    API_LOG(0, "Caught exception trying to retrieve plugin info for %s.", ipc::quotedForLog(guid).c_str());
    return std::nullopt;
  }
  auto& plugins = *context_.neighbours.plugins;
  const bool whiteListed = plugins.isWhiteListedPluginGUID(*normalised);
  // The lookups use the normalised GUID, but the answer carries it as the caller wrote it, so the
  // caller can match it with its own text.
  return plist::Dictionary{{"publisher", publisherText(plugins, *normalised, whiteListed)},
                           {"version", plugins.versionForPluginGUID(*normalised)},
                           {"pluginGUID", guid}};
}

bool QBDaemonAPI::reloadPluginWithModelIdWithExecutablePath(const std::string& guid, std::uint32_t modelId,
                                                            const std::string& executablePath) {
  // The empty GUID needs this test of its own, because normalisedGuid lets it through.
  if (guid.empty()) return false;
  auto normalised = normalisedGuid(guid);
  auto& plugins = *context_.neighbours.plugins;
  // Only a known plug-in's own executable is reloaded, whether its last reading was trusted
  // or not (the reload is what reads a package signed again).
  if (!normalised || !plugins.isExecutableOfPlugin(*normalised, executablePath)) {
    API_LOG(1, "Refusing to reload plugin %s: %s is not its executable", ipc::quotedForLog(guid).c_str(),
            ipc::quotedForLog(executablePath, ipc::kLoggedValueLimit).c_str());
    return false;
  }
  // What reloading a known plug-in writes is limited: the window may reload at any rate.
  const platform_log::LineCause reloads{&reloadLines(), "plug-in reloads"};
  const platform_log::LineCauseScope lines(&reloads);
  const std::string session = plugins.sessionGUIDForPluginGUID(*normalised);
  // Not running: there is nothing to reload, and the call was no less the plug-in's own.
  if (session.empty()) return true;
  // A plug-in without this manifest is reloaded too, with an empty path in its place.
  auto manifest = plugins.manifestFilePath(modelId, "tools.json", *normalised);
  plugins.reloadPlugin(plist::Dictionary{{"pluginGUID", guid},
                                         {"sessionGUID", session},
                                         {"toolsManifestPath", manifest.value_or("")},
                                         {"path", executablePath}});
  return true;
}

// Answers with a code. 0: the device has no stored settings or no profiles. 1: the GUID is
// malformed, or none of the plug-in's applications is on disk. 2: at least one is on disk, but
// none of those has a fitting profile. 3: an application on disk has one.
std::int32_t QBDaemonAPI::isPluginInstalledForModelIdUnitIdMatchGUID(const std::string& guid, std::uint32_t modelId,
                                                                     std::uint32_t unitId, bool matchGuid) {
  auto settings = context_.settings.accessSettingsByDevicePidUnitId(modelId, unitId);
  if (!settings) {
    API_LOG(0, "Could not retrieve settings for modelId: 0x%08x unitId: 0x%08x", modelId, unitId);
    return 0;
  }
  const plist::Dictionary* profiles = settings->getDict(kProfilesKey);
  if (!profiles) {
    API_LOG(0, "Could not retrieve profiles for modelId: 0x%08x unitId: 0x%08x", modelId, unitId);
    return 0;
  }
  const plist::Dictionary* profileData = profiles->getDict("profileData");
  auto normalised = normalisedGuid(guid);
  if (!normalised) return 1;
  bool applicationInstalled = false;
  // The host gives the plug-in's applications by index from 0 on, and the first index without one
  // ends the loop. A plug-in without applications therefore ends with 1.
  for (std::int32_t index = 0;; ++index) {
    auto application = context_.neighbours.plugins->pluginApplicationProfile(*normalised, index);
    if (!application) break;
    API_LOG(3, "Checking: %s", ipc::printableForLog(application->path, ipc::kLoggedValueLimit).c_str());
    std::error_code error;
    // The form with an error code does not throw for a path that cannot be examined; such an
    // application counts as not installed.
    const bool exists = std::filesystem::exists(application->path, error);
    API_LOG(3, "-- application at path %s IS %sinstalled.",
            ipc::printableForLog(application->path, ipc::kLoggedValueLimit).c_str(), exists ? "" : "NOT ");
    if (!exists) continue;
    applicationInstalled = true;
    const plist::Dictionary* profile = profileData ? profileData->getDict(application->path) : nullptr;
    if (profile) {
      const plist::Value* owner = profile->get("pluginGUID");
      // Without matchGuid any profile of the application will do. With it, a profile that names no
      // plug-in still counts, while one that names a different plug-in is passed over and the
      // search goes on with the next application.
      if (!matchGuid || !owner || (owner->asString() && *owner->asString() == guid)) {
        API_LOG(3, "-- a profile exists for %s.", ipc::printableForLog(application->path, ipc::kLoggedValueLimit).c_str());
        return 3;
      }
      continue;
    }
    API_LOG(3, "-- no profile found for %s.", ipc::printableForLog(application->path, ipc::kLoggedValueLimit).c_str());
  }
  return applicationInstalled ? 2 : 1;
}

void QBDaemonAPI::restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath(
    std::uint32_t modelId, std::uint32_t unitId, const std::string& plugin, const std::string& appPath) {
  // A device that is not connected is restored through an object made for it (on the
  // stored settings), whether or not another device is connected.
  auto device = context_.devices.dravikDeviceFromModelIdUnitId(modelId, unitId);
  if (!device) {
    API_LOG(0, "cannot restore the plug-in assignments of model 0x%08x unit 0x%08x: the model is not served", modelId,
            unitId);
    return;
  }
  device->restorePluginAssignmentsToDefault(plugin, appPath);
}

void QBDaemonAPI::requestInstallPlugins() { context_.neighbours.plugins->requestInstallPlugins(); }
void QBDaemonAPI::installPlugins(const plist::Array& plugins) { context_.neighbours.plugins->installPlugins(plugins); }

// ---------------------------------------------------------------------------------------
// Account and backups

bool QBDaemonAPI::ssoRequest(const std::string& operation, const std::string& discardName,
                             const plist::Array& arguments, const std::string& requestId,
                             const std::string& caller) {
  // A request whose discard name equals the value stored under sso.discard.request is turned away
  // with false, before anything is recorded. The defaults are reloaded first, so the value
  // compared is a fresh one. A request without a discard name skips the test.
  if (!discardName.empty()) {
    context_.userDefaults.reload();
    auto discard = context_.userDefaults.stringForKey("sso.discard.request");
    if (discard && !discard->empty() && *discard == discardName) return false;
  }
  // Arguments may hold a password or a token: only the operation and the request id are logged.
  API_LOG(3, "[SSO] %s request %s", operation.c_str(), ipc::quotedForLog(requestId).c_str());
  std::weak_ptr<bool> alive = alive_;
  if (!caller.empty()) {
    // The caller is recorded before the request is handed over, since the account side can ask for
    // it through callerOfSsoRequest and the answer may come at once. Recorded afterwards, the
    // entry of a request already answered would stay behind.
    std::lock_guard lock(ssoCallersMutex_);
    ssoCallers_[requestId] = caller;
  }
  context_.neighbours.account->request(operation, arguments, requestId,
                                       [this, alive, requestId, caller](const plist::Dictionary& payload) {
                                         // The answer can come after this object has gone, and
                                         // then nothing below may be touched.
                                         if (!alive.lock()) return;
                                         {
                                           std::lock_guard lock(ssoCallersMutex_);
                                           const auto found = ssoCallers_.find(requestId);
                                           // The entry goes only if it still names this caller. If
                                           // the same request id has been used again by another
                                           // caller in the meantime, that newer entry stays for
                                           // its own answer.
                                           if (found != ssoCallers_.end() && found->second == caller)
                                             ssoCallers_.erase(found);
                                         }
                                         respondToUIWithPayloadRequest(payload, requestId, caller);
                                       });
  // This says that the request was handed over, not that it succeeded; the outcome comes with the
  // answer.
  return true;
}

std::optional<std::string> QBDaemonAPI::callerOfSsoRequest(const std::string& requestId) {
  // The callers have a mutex of their own, so this question does not wait for a pass over the
  // devices that holds lock_.
  std::lock_guard lock(ssoCallersMutex_);
  const auto found = ssoCallers_.find(requestId);
  if (found == ssoCallers_.end()) return std::nullopt;
  return found->second;
}

bool QBDaemonAPI::knowsProductId(std::uint32_t productId) const {
  // The global id counts as known because the settings methods accept it in the place of a product
  // id.
  return productId == kGlobal || context_.devices.servesModelId(productId);
}

std::string QBDaemonAPI::checkedBackupIdentifier(const std::string& identifier) {
  // Listings give every backup with one leading "/", and the window sends a path as listed.
  const std::string_view name = std::string_view(identifier).substr(identifier.rfind('/', 0) == 0 ? 1 : 0);
  // The test looks at the name without its one leading slash: "/a/b" passes as "a/b", while "//a"
  // and "/~x" are refused. An empty identifier, and so a lone "/", is refused too, as are two dots
  // anywhere. What goes back to the caller is the identifier as it came, with its slash.
  const bool local = name.empty() || name.front() == '/' || name.front() == '~' || name.rfind("file:", 0) == 0 ||
                     name.find("..") != std::string::npos || name.find('\0') != std::string::npos;
  if (local) throw ipc::ArgumentError("a backup is named by its cloud identifier, not by a local path");
  return identifier;
}

void QBDaemonAPI::respondToUIWithPayloadRequest(const plist::Dictionary& payload, const std::string& requestId,
                                                const std::string& caller) {
  if (requestId.empty()) return;
  if (caller.empty()) {
    API_LOG(1, "[SSO] reply to %s dropped: no caller to address it to", ipc::quotedForLog(requestId).c_str());
    return;
  }
  // The payload is addressed to the connection that made the request and is not broadcast, which
  // is why an answer without a known caller is dropped above.
  context_.notifications.postTo(caller, kNotificationSSOMessaging, {},
                                 plist::Dictionary{{"reason", "response"}, {"request", requestId}, {"payload", payload}});
}

// ---------------------------------------------------------------------------------------
// Logging, permissions, notices

std::optional<std::string> QBDaemonAPI::enableLoggingWithOptions(bool on, std::uint32_t options) {
  API_LOG(2, "enableLogging: %d withOptions: %u", on, options);
  // Without a delegate the call counts as done. A text is returned only when the settings could
  // not be written.
  if (delegate_ && !delegate_->enableLoggingWithOptionsUi(on, options, false))
    return "the log settings could not be written";
  return std::nullopt;
}

void QBDaemonAPI::collectLogsFromDate(double secondsSince1970, std::function<void(std::optional<std::string>)> done) {
  const auto script = context_.resourcesFolder / "Scripts" / "collectLogFiles.sh";
  API_LOG(2, "collectLogFiles script: %s", script.c_str());
  // The work below uses the loop's address and copies of the paths, not this object, so the
  // detached thread does not depend on how long the object lives. The loop has to be there until
  // the answer is queued.
  runloop::RunLoop* loop = &context_.loop;
  // Each way out of the collection goes through here: a missing script, a failed start, a bad exit
  // status and success. A failure is logged, and done then runs on the loop, never directly in the
  // thread that ran the script.
  auto finish = [loop, done = std::move(done)](std::optional<std::string> failure) mutable {
    if (failure) agentLog("QBDaemonAPI", 0, "log collection failed: %s", failure->c_str());
    loop->perform([done = std::move(done), failure = std::move(failure)]() mutable { done(std::move(failure)); });
  };
  std::error_code error;
  if (context_.resourcesFolder.empty() || !std::filesystem::is_regular_file(script, error)) {
    finish("the log-collection script is missing at " + script.string());
    return;
  }
  char date[32];
  // Fractions of a second are dropped, and the text is in local time: 0 becomes 1970-01-01
  // 01:00:00 where the clock was one hour ahead of UTC.
  std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  // The user's Desktop may not be there yet (a fresh account, a server).
  std::filesystem::create_directories(context_.desktopFolder, error);
  std::vector<std::string> arguments{context_.logsFolder.string(), date, context_.desktopFolder.string()};
  std::thread([script, arguments, finish = std::move(finish)]() mutable {
    const auto result = desktop::runShellScript(script, arguments);
    if (!result) return finish("the log-collection script could not be started");
    agentLog("QBDaemonAPI", 2, "script returned:\n%s", result->output.c_str());
    // What the script wrote becomes the text of the failure, without its closing line ends. Only
    // if nothing is left of it does the text give the exit status.
    if (result->exitStatus != 0) {
      std::string text = result->output;
      while (!text.empty() && text.back() == '\n') text.pop_back();
      return finish(text.empty() ? "the log-collection script ended with status " + std::to_string(result->exitStatus)
                                 : text);
    }
    finish(std::nullopt);
  }).detach();
}

void QBDaemonAPI::toggleMuteMicrophoneNotification(bool show) {
  auto& actions = *context_.neighbours.actions;
  if (!actions.isMicrophoneMute()) return;
  // Acts only where the wanted state differs from the present one, so repeated calls neither show
  // nor withdraw the notice twice.
  if (show && !actions.isNotifShown())
    actions.showMuteMicrophoneNotif(true);
  else if (!show && actions.isNotifShown())
    actions.showMuteMicrophoneNotif(false);
}

// ---------------------------------------------------------------------------------------
// New software

bool QBDaemonAPI::isCampaignDevice(std::uint32_t pid) {
  for (const auto& entry : context_.neighbours.campaigns->campaignDevices()) {
    // The entries are hexadecimal text with or without a leading 0x, so "0xB012" and "b012" both
    // stand for 45074. The whole text has to be read as a number, and "B012x" therefore matches
    // nothing. Empty entries are skipped, as they would otherwise be read as 0.
    std::string digits = entry;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    if (digits.empty()) continue;
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
    if (end && *end == '\0' && value == pid) return true;
  }
  return false;
}

bool QBDaemonAPI::isNewSoftwareInstalled() {
  if (!context_.neighbours.campaigns->isVelmoraSoftwareInstalled()) return false;
  // The question also writes: a yes records the installation in the global settings, as the report
  // of a finished installation does.
  velmoraInstallStateChanged(true);
  return true;
}

void QBDaemonAPI::velmoraInstallStateChanged(bool installed) {
  if (!installed) return;
  // Both updates ask for no notification. The second one resets the mark that
  // isNewSoftwareUninstalled reads. A report that the product is not installed returns above and
  // changes neither entry.
  context_.settings.updateGlobalSettingsPostNotification(plist::Dictionary{{"newSoftwareInstallation", true}}, false);
  context_.settings.updateGlobalSettingsPostNotification(plist::Dictionary{{"newSoftwareUninstalled", false}}, false);
}

bool QBDaemonAPI::isNewSoftwareUninstalled() {
  const plist::Dictionary global = getDeviceSettingsUnitId(kGlobal, kGlobal);
  const plist::Value* value = global.get("newSoftwareUninstalled");
  // A missing entry, or one that cannot be read as a boolean, counts as not uninstalled.
  return value && value->readBool().value_or(false);
}

// ---------------------------------------------------------------------------------------
// Agent-internal

bool QBDaemonAPI::isLegacyBTDevice(std::uint32_t pid) {
  return contains(std::begin(kLegacyBluetoothPids), std::end(kLegacyBluetoothPids), pid);
}

bool QBDaemonAPI::isLegacyHalvetDevice(std::uint32_t pid) {
  return contains(std::begin(kLegacyHalvetPids), std::end(kLegacyHalvetPids), pid);
}

void QBDaemonAPI::updateNameAndTypeInfoVxr200F0005(std::uint32_t pid, const std::string& address, std::int32_t type,
                                                   const std::string& name) {
  if (address.empty() || name.empty()) return;
  Locked lock(*this);
  for (auto& record : pairedDevices_) {
    if (record->productId != pid || !sameBluetoothAddress(record->deviceAddress, address)) continue;
    record->deviceName = name;
    record->setType(type);
    // 1 is the reason of a new arrival, so the window hears of the name and type as it would of a
    // new device.
    record->notificationReason = 1;
    maybeShowRestartRequiredNotificationDriverMissing(pid, false);
    API_LOG(2, "[updateNameAndTypeInfoVxr200F0005] PID 0x%08x BTA '%s'", pid, address.c_str());
    _updateUI();
    // The loop ends with the first match, and that also keeps it from going on over a list that
    // calls made during the pass may have changed.
    return;
  }
}

QBBatteryState QBDaemonAPI::deviceListBattery(const ::QBBatteryState& battery) {
  // Negative values are raised to 0, since the conversion would turn -1 into 4294967295. A reading
  // without a time stamp gets time 0.
  const auto atLeastZero = [](std::int64_t v) { return static_cast<std::uint32_t>(std::max<std::int64_t>(v, 0)); };
  return QBBatteryState::reading(atLeastZero(battery.minLevel), atLeastZero(battery.maxLevel), battery.chargeAsLevel,
                                 battery.chargeAsPercent, battery.isCharging, battery.timestamp.value_or(0));
}

void QBDaemonAPI::updateBatteryInfoVxr200(std::uint32_t featureId, std::uint32_t pid, const std::string& address,
                                          const ::QBBatteryState& battery) {
  if (address.empty()) return;
  const QBBatteryState state = deviceListBattery(battery);
  Locked lock(*this);
  for (auto& record : pairedDevices_) {
    if (record->productId != pid || !sameBluetoothAddress(record->deviceAddress, address)) continue;
    API_LOG(2, "[updateBatteryInfoVxr200F%04X] PID 0x%08x '%s'", featureId, pid, address.c_str());
    if (record->setBatteryStateRequiresNotifyUI(state)) record->notificationReason = QBDaemonNotifBatteryStateChanged;
    _updateUI();
    return;
  }
}

std::int32_t QBDaemonAPI::pairedLegacyDevicesCount() {
  Locked lock(*this);
  return std::int32_t(std::count_if(pairedDevices_.begin(), pairedDevices_.end(), [](const QBDeviceInfoRef& r) {
    return isLegacyBTDevice(r->productId) || isLegacyHalvetDevice(r->productId);
  }));
}

void QBDaemonAPI::loadAllPairedDevices() {
  _loadAllPairedBluetoothDevices();
  if (context_.pairedBluetooth) {
    runloop::RunLoop* loop = &context_.loop;
    std::weak_ptr<bool> alive = alive_;
    // The listener only queues a refresh, so updateByHidObserver runs on the loop wherever the
    // change was reported from. Which device changed is not passed on, as the refresh compares the
    // whole pairing list. The weak pointer is tested when the closure runs, by which time this
    // object may have gone.
    auto changed = [this, loop, alive] {
      loop->perform([this, alive] {
        if (alive.lock()) updateByHidObserver();
      });
    };
    context_.pairedBluetooth->setListener(
        {[changed](const bluetooth::PairedDevice&) { changed(); }, [changed](const std::string&) { changed(); }});
  }
  Locked lock(*this);
  _updateUI();
}

void QBDaemonAPI::_loadAllPairedBluetoothDevices() {
  if (!context_.pairedBluetooth) return;
  API_LOG(3, "[_loadAllPairedBluetoothDevices] entry");
  // The pairing list and the list of served devices are both read before the lock is taken, and
  // the records are then made from these two snapshots.
  const auto paired = context_.pairedBluetooth->pairedDevices();
  API_LOG(3, "[_loadAllPairedBluetoothDevices] number of paired %d", int(paired.size()));
  const auto served = context_.neighbours.legacyHid->servedDevices();
  Locked lock(*this);
  for (const auto& device : paired) {
    // Without ids neither the product nor the maker can be told, so the device cannot be placed.
    if (!device.ids) continue;
    const std::uint32_t pid = device.ids->productId;
    if (!isLegacyBTDevice(pid)) {
      API_LOG(3, "[_loadAllPairedBluetoothDevices] PID: 0x%08x is not a legacy BT device. Ignoring it in legacy "
                 "Bluetooth code.", pid);
      continue;
    }
    API_LOG(2, "[_loadAllPairedBluetoothDevices] PID: 0x%08x BTA '%s' isPaired %d isConnected %d", pid,
            device.address.c_str(), device.paired, device.connected);
    if (device.ids->vendorId != context_.makerVendorId || device.address.empty()) continue;
    // Bus type 1 is what _updateBluetoothDevices later looks for when it updates or removes these
    // records.
    auto record = std::make_shared<QBDeviceInfo>(pid, device.address, 1);
    record->setConnState(legacyConnected(device, served) ? QBConnStateConnected : QBConnStateDisconnected, now());
    record->deviceCapabilities = 1;
    record->deviceName = device.name;
    pairedDevices_.push_back(record);
    API_LOG(2, "[_loadAllPairedBluetoothDevices] PID: 0x%08x BTA '%s' -> add device, is ready for UI? %s", pid,
            device.address.c_str(), record->isReadyForUI() ? "YES" : "NO");
    serialNumberKeys_.try_emplace(generateSnKey(device.address), pid);
  }
  API_LOG(3, "[_loadAllPairedBluetoothDevices] exit");
}

void QBDaemonAPI::updateByHidObserver() {
  {
    Locked lock(*this);
    _updateBluetoothDevices();
  }
  // The system settles its pairing list in its own time: look again two seconds after the
  // last change.
  if (timerForUnpairing_) timerForUnpairing_->cancel();
  // The timer before it was cancelled just above, so a burst of changes ends in a single late
  // look: changes at 0, 1 and 1.5 seconds bring it at 3.5.
  timerForUnpairing_ = context_.loop.addTimer(std::chrono::seconds(2), [this] {
    // The reference is dropped first, so the next change does not try to cancel a timer that has
    // fired already.
    timerForUnpairing_.reset();
    Locked lock(*this);
    _updateBluetoothDevices();
  });
}

// Brings the legacy Bluetooth records in line with the system's pairing list in three steps:
// states of known devices, removal of unpaired ones, and adding of new ones; then comes a pass
// over the shown list. It walks and changes the lists before any hold of its own, so the caller
// has to hold the lock.
void QBDaemonAPI::_updateBluetoothDevices() {
  if (!context_.pairedBluetooth) return;
  const auto paired = context_.pairedBluetooth->pairedDevices();
  const auto served = context_.neighbours.legacyHid->servedDevices();
  auto findPaired = [&](const std::string& address) -> const bluetooth::PairedDevice* {
    for (const auto& d : paired)
      if (equalsIgnoringCase(d.address, address)) return &d;
    return nullptr;
  };
  // States of the legacy records.
  for (auto& record : pairedDevices_) {
    if (record->busType != 1 || !isLegacyBTDevice(record->productId)) continue;
    const auto* device = findPaired(record->deviceAddress);
    // A device that is no longer paired gets no new state here; the next loop deals with it.
    if (!device || !device->paired) continue;
    const std::int32_t state = legacyConnected(*device, served) ? QBConnStateConnected : QBConnStateDisconnected;
    if (state != record->connectionState) {
      record->setConnState(state, now());
      record->notificationReason = QBDaemonNotifConnStateChanged;
    }
  }
  // Unpaired ones leave, with their serial-number key.
  for (auto it = serialNumberKeys_.begin(); it != serialNumberKeys_.end();) {
    const std::string address = it->first.substr(std::char_traits<char>::length(kSerialKeyPrefix));
    auto record = std::find_if(pairedDevices_.begin(), pairedDevices_.end(), [&](const QBDeviceInfoRef& r) {
      return r->busType == 1 && equalsIgnoringCase(r->deviceAddress, address);
    });
    const auto* device = findPaired(address);
    // Any of three things keeps an entry: no Bluetooth record has this address, the product id
    // stored with the key is not a legacy Bluetooth one, or the system still has the device
    // paired.
    if (record == pairedDevices_.end() || !isLegacyBTDevice(it->second) || (device && device->paired)) {
      ++it;
      continue;
    }
    API_LOG(2, "[_removeUnpairedBtDeviceInfo] remove everything for PID 0x%08x BTA '%s' device", it->second,
            address.c_str());
    // Only the paired record is erased. A shown one stays until the pass below finds it without a
    // twin and posts its removal.
    pairedDevices_.erase(record);
    it = serialNumberKeys_.erase(it);
  }
  // Newly paired legacy devices join.
  for (const auto& device : paired) {
    if (!device.ids || !device.paired || device.ids->vendorId != context_.makerVendorId) continue;
    if (!isLegacyBTDevice(device.ids->productId) || device.address.empty()) continue;
    // The key marks a device as listed already. That is why an unpaired device must lose its key
    // with its record: with the key left behind it could not join again when it is paired anew.
    if (serialNumberKeys_.count(generateSnKey(device.address))) continue;
    auto record = std::make_shared<QBDeviceInfo>(device.ids->productId, device.address, 1);
    record->setConnState(legacyConnected(device, served) ? QBConnStateConnected : QBConnStateDisconnected, now());
    record->deviceCapabilities = 1;
    record->deviceName = device.name;
    pairedDevices_.push_back(record);
    serialNumberKeys_.emplace(generateSnKey(device.address), device.ids->productId);
    API_LOG(2, "[_updateBluetoothDevices] E. PID: 0x%08x BTA '%s' -> device paired", device.ids->productId,
            device.address.c_str());
  }
  _updateUI();
  // The pass announces only shown records. A reason left on a record hidden behind another of the
  // same product id is dropped here, so an old change is not told later.
  for (auto& record : pairedDevices_) record->notificationReason = 0;
}

void QBDaemonAPI::sessionDidResignActive() {
  API_LOG(2, "[QBDaemonAPI] sessionDidResignActive");
  context_.devices.setActive(false);
  // The cross-computer feature is told of the change only once it has its host id; before that the
  // device manager alone hears of it.
  if (context_.neighbours.crossComputer->isHostIdInitialized()) context_.neighbours.crossComputer->sessionDidResignActive();
}

void QBDaemonAPI::sessionDidBecomeActive() {
  API_LOG(2, "[QBDaemonAPI] sessionDidBecomeActive");
  context_.devices.setActive(true);
  if (context_.neighbours.crossComputer->isHostIdInitialized()) context_.neighbours.crossComputer->sessionDidBecomeActive();
}

void QBDaemonAPI::readAmbrelFileAndRefresh() {
  context_.devices.readAmbrelFile();
  // The refresh has to come second, so that it works with what was just read and not with the
  // earlier contents.
  context_.devices.refreshHalvetDevices();
}

void QBDaemonAPI::readNewNonBrivelFileAndRefresh() {
  context_.devices.readNewNonBrivelFile();
  context_.devices.refreshNewNonBrivelDevices();
}

}  // namespace agent
