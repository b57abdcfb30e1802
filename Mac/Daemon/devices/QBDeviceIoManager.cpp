/*
 * Turns the library's device events into changes of the list of served device objects and tells
 * the agent services of each outcome. An arrival is sorted by addDeviceInternal into receiver,
 * ignored, side-listed, unsupported or served; a connection then leads through a support check to
 * a setup pass, and a disconnection or removal cancels that pass. State such as objects_ is
 * touched on the main loop, so handlers called elsewhere hop there first, connect and disconnect
 * events by way of connectionEvents_. Handlers that read a device are entered again from inside a
 * pass, and after a wait they look up the object and the cancellation anew.
 */
#include "Mac/Daemon/devices/QBDeviceIoManager.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "CrossPlatform/vurov/Source/ErrorCode.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/devices/DeviceLines.h"
#include "Mac/Daemon/devices/DeviceSetupPasses.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/Utils/MainThreadExecutor.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Platform/plist/OwnFile.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "Platform/runloop/RunLoop.h"

namespace {
constexpr const char* kTag = "QBDeviceIoManager";
// Compared with a receiver's pid in storeReceiverConnected to choose which global setting records
// the connection.
constexpr std::uint32_t kUnifiedReceiverPid = 0xC52B;

}  // namespace

QBDeviceIoManager::Configuration QBDeviceIoManager::Configuration::fromEnvironment(DeviceObjectWiring objectWiring,
                                                                                  defaults::UserDefaults& userDefaults) {
  // The facade stays null here, so the caller has to set it before handing the configuration to
  // create().
  Configuration configuration(std::move(objectWiring), userDefaults);
  configuration.persistentDataDirectory = PathUtils::GetCacheFolder() / "featurecache";
  configuration.ambrelFile = PathUtils::GetDeviceDataFolder() / "Ambrel.plist";
  configuration.updatesFolder = PathUtils::GetUpdatesFolder();
  // The key comes with the installation, never from the folder the downloads land in.
  configuration.updaterPublicKey = PathUtils::GetUpdaterPublicKeyFile();
  return configuration;
}

// executor_ is built from mainThreadExecutor(), which reads configuration_; this works because
// configuration_ is declared before executor_ in the class and is therefore initialized first.
QBDeviceIoManager::QBDeviceIoManager(Configuration configuration)
    : configuration_(std::move(configuration)), executor_(mainThreadExecutor()) {}

std::shared_ptr<QBDeviceIoManager> QBDeviceIoManager::create(Configuration configuration) {
  if (!configuration.facade) throw std::invalid_argument("the device manager is made with the library's facade");
  // start() runs only once a shared_ptr owns the manager: during construction weak_from_this() is
  // still empty, and a handler's re-posted block would find no manager to lock.
  std::shared_ptr<QBDeviceIoManager> manager(new QBDeviceIoManager(std::move(configuration)));
  manager->start();
  return manager;
}

QBDeviceIoManager::~QBDeviceIoManager() {
  // The executor stops first, so that no queued library event starts a handler while the arrival
  // passes are being let go.
  executor_.stop();
  cancelArrivals();
}

void QBDeviceIoManager::start() {
  const std::string directory = configuration_.persistentDataDirectory.string();
  corv::trace(kTag, 2, "applicationSupportDirectory: '%s'", directory.c_str());
  // The cache folder and every parent it makes are the user's alone.
  if (auto made = plist::makePrivateFolder(configuration_.persistentDataDirectory); !made)
    corv::trace(kTag, 0, "QBDeviceIoManager::QBDeviceIoManager() - could not create vurov cache directory! Error = %s",
                made.error().c_str());
  // The caches and the data directory are set before the subscription below, so the first arrival
  // already meets a configured library. A folder that could not be made is only logged, and its
  // path is passed on all the same.
  vurov::CVurov& facade = *configuration_.facade;
  for (vurov::ConfigItem item : {vurov::ConfigItem::Tavrin, vurov::ConfigItem::Bluetooth, vurov::ConfigItem::Ble,
                                 vurov::ConfigItem::GenericCache, vurov::ConfigItem::Usb})
    facade.config_set(item, true);
  facade.persistent_data_directory(directory);
  // The facade converts to its arrival producer. When that is null there is no subscription, and
  // devices come in only through direct calls such as devices().
  auto arrivals = std::shared_ptr<vurov::Producer<vurov::IIDeviceManager::ArrivalRemoval>>(facade);
  if (arrivals) Subscriber<vurov::IIDeviceManager::ArrivalRemoval>::subscribe(arrivals, executor());
}

void QBDeviceIoManager::filterOutPid(std::uint32_t pid) { ignoredPids_.push_back(pid); }

// The usual caller passes a block that calls the caller again. The first call gets true and
// returns; the second runs inside the pass, gets false here and goes on with its body.
bool QBDeviceIoManager::runAsArrivalPass(const DevicePtr& device, std::function<void()> handler) {
  if (!arrivals_.outsidePass()) return false;
  // The raw pointer is the pass's key: onDeviceRemovalHandler cancels by the same pointer.
  arrivals_.of("the arriving devices", mainLoop()).requestPass(std::move(handler), device.get());
  return true;
}

void QBDeviceIoManager::cancelArrivals() { arrivals_.forget(); }

// True means the work was handed over and the caller must return. The block goes straight to the
// run loop, so pausing or stopping the library's executor does not hold it back, unlike
// postUnlessOnMain.
bool QBDeviceIoManager::repostUnlessOnMain(std::function<void()> block) {
  runloop::RunLoop& main = mainLoop();
  if (runloop::RunLoop::current() == &main) return false;
  main.perform(std::move(block));
  return true;
}

bool QBDeviceIoManager::postUnlessOnMain(std::function<void()> block) {
  if (runloop::RunLoop::current() == &mainLoop()) return false;
  try {
    executor_.run_impl(std::move(block), "QBDeviceIoManager connection event").ignore();
  } catch (const std::exception& error) {
    // The library's events are stopped: the agent is ending.
    corv::trace(kTag, 2, "-- a connection event is dropped: %s", error.what());
  }
  // Also true when the event was dropped: false would let the caller carry on with its main-loop
  // work on the library's thread.
  return true;
}

vurov::safe_executor QBDeviceIoManager::connectionExecutor() {
  // Immediate delivery keeps connect and disconnect events on the thread that raised them, which
  // is how they reach the inbox instead of queueing one loop job each. The weak reference ties
  // delivery to the manager's lifetime.
  return vurov::weak_executor(vurov::immediate(), std::weak_ptr<void>(weak_from_this()));
}

// Call this off the main loop only. On the loop postUnlessOnMain returns false without running the
// block, and the recorded changes would stay undelivered.
void QBDeviceIoManager::startConnectionDelivery() {
  std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
  postUnlessOnMain([weak] {
    if (auto self = weak.lock()) self->deliverConnectionChanges();
  });
}

void QBDeviceIoManager::deliverConnectionChanges() {
  // Each entry sums up one device's changes since the last delivery, so a device that flapped many
  // times is handled once here.
  for (const auto& change : connectionEvents_.take()) {
    const DeviceLineScope lines(change.device);  // a device may send its events at any rate
    if (delegate_ && delegate_->isDeviceInVelmoraList(change.device)) continue;
    // A connection after a disconnection: the object hears of the disconnection first.
    if (change.disconnectedMeanwhile) disconnectNow(change.device);
    // The handler is called directly because the delegate's list was already consulted above. A
    // change that ends disconnected skips this, and disconnectNow has done the work if the entry
    // says so.
    if (change.connected) {
      onConnectHandler(change.device, change.settingsRetained);
      // Back: a loss waiting to have its link asked for again has nothing left to ask.
      cancelLossAskAgain(change.device.get());
    }
    // The last notice of a burst may have been lost, and so may the notice after a
    // disconnection (a burst the library coalesced itself ends in one): the link is asked
    // for again, once for what the device told since its last ask (LinkStateAsks).
    const std::uint64_t told = library_device::linkChangesTold(change.device);
    // One change ending connected asks nothing. Three changes ending connected ask at once, if
    // askFor has not yet used up the count in `told`. One change ending disconnected also tries
    // askFor first, and only when that refuses can the later ask be scheduled.
    if ((change.changes > 1 || !change.connected) && linkStateAsks_.askFor(change.device.get(), told))
      library_device::askLinkStateAgain(change.device);
    else if (!change.connected && linkStateAsks_.askAgainLaterFor(change.device.get(), told))
      askLinkStateAgainLater(change.device);
  }
}

void QBDeviceIoManager::askLinkStateAgainLater(const DevicePtr& device) {
  // A loss nobody told (a receiver's answer): the notice of the device's return may have
  // been lost too. Asked once more after the bound; the device's return before then
  // cancels the ask.
  std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
  std::weak_ptr<vurov::IDevice> weakDevice = device;
  // One timer per device: a new loss cancels the earlier timer and starts the wait over.
  auto& pending = lossAsksAgain_[device.get()];
  if (pending) pending->cancel();
  // The timer holds both weakly, so a waiting ask keeps neither the manager nor a removed device
  // alive.
  pending = mainLoop().addTimer(kLossAskedAgainAfter, [weak, weakDevice] {
    auto self = weak.lock();
    auto device = weakDevice.lock();
    if (!self || !device) return;
    // The entry goes before the checks, so a timer that has fired leaves nothing behind whichever
    // way the checks turn out.
    self->lossAsksAgain_.erase(device.get());
    QBDravikDevice::Pointer object;
    // The ask makes sense only for a device that still has an object and is still disconnected.
    if (!self->isKnownDevice(device, &object) || object->isConnected()) return;
    corv::trace(kTag, 1, "-- %s is still listed disconnected: its link is asked for again",
                object->description().c_str());
    library_device::askLinkStateAgain(device);
  });
}

void QBDeviceIoManager::cancelLossAskAgain(const vurov::IDevice* device) {
  // Takes the entry out and cancels its timer in one step; a device with no ask waiting is left as
  // it is.
  if (auto pending = lossAsksAgain_.extract(device)) pending.mapped()->cancel();
}

// ---- listing ---------------------------------------------------------------------------------

std::vector<QBDravikDevice::Pointer> QBDeviceIoManager::devices(const DeviceList& list) {
  // After the first call the list argument is ignored, and devices that appear later come in
  // through arrival events.
  if (enumerated_) return objects_;
  // Both side lists are read before any device is added, because addDeviceInternal sorts devices
  // against them.
  readAmbrelFile();
  readNewNonBrivelFile();
  enumerated_ = true;
  if (arrivals_.outsidePass()) {
    // Each listed device is read as one of the arrival passes; the application hears of
    // its object as it is made.
    std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
    for (const auto& device : list)
      runAsArrivalPass(device, [weak, device] {
        if (auto self = weak.lock()) self->addListedDevice(device);
      });
    return objects_;
  }
  // Two loops on purpose: each object exists before the first one is connected, so the search for
  // twins on other channels can see them all. Receivers, ignored and side-listed devices have no
  // object and fail the isKnownDevice test.
  for (const auto& device : list) addDeviceInternal(device);
  for (const auto& device : list)
    if (isKnownDevice(device) && library_device::connected(device)) onConnect(device, false);
  return objects_;
}

void QBDeviceIoManager::addListedDevice(const DevicePtr& device) {
  // Null stands for a device that is not served, not ready yet or already known; none of these is
  // to be announced.
  auto object = addDeviceInternal(device);
  if (!object || droppedAsRemovedMeanwhile(object)) return;
  if (library_device::connected(device)) onConnect(device, false);
  announce(object);
}

bool QBDeviceIoManager::droppedAsRemovedMeanwhile(const QBDravikDevice::Pointer& object) {
  if (!DeviceSetupPasses::currentPassCancelled()) return false;
  // Removed while it was read: its object goes before anyone is told of it.
  corv::trace(kTag, 1, "-- device %s was removed while it arrived", object->description().c_str());
  // The agent services get no removeDevice here, since the object was never announced to them. The
  // caller must stop using it once true is returned.
  std::erase(objects_, object);
  object->onDeviceRemoved();
  return true;
}

void QBDeviceIoManager::announce(const QBDravikDevice::Pointer& object) {
  if (arrivals_.outsidePass()) {
    agentServices().addDevice(*object);
    return;
  }
  // The application takes its own locks as it hears of the device and tells its windows:
  // from the loop, not from inside the pass that read the device, and only while the
  // object is still one of ours.
  std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
  // Weak, so that a removal between this pass and the loop's next turn can free the object; the
  // block then finds nothing to announce.
  std::weak_ptr<QBDravikDevice> weakObject = object;
  mainLoop().perform([weak, weakObject] {
    auto self = weak.lock();
    auto object = weakObject.lock();
    if (!self || !object || std::find(self->objects_.begin(), self->objects_.end(), object) == self->objects_.end())
      return;
    self->agentServices().addDevice(*object);
  });
}

// `found` is written only on a match, so a caller's pointer keeps its earlier value when false is
// returned.
bool QBDeviceIoManager::isKnownDevice(const DevicePtr& device, QBDravikDevice::Pointer* found) const {
  for (const auto& object : objects_) {
    if (!object->isThisDevice(device)) continue;
    if (found) *found = object;
    return true;
  }
  return false;
}

// ---- arrival ---------------------------------------------------------------------------------

void QBDeviceIoManager::onDeviceArrival(DevicePtr device) {
  if (delegate_ && delegate_->isDeviceInVelmoraList(device))
    onVelmoraDeviceArrival(device);
  else
    onDeviceArrivalHandler(device);
}

void QBDeviceIoManager::onDeviceArrivalHandler(const DevicePtr& device) {
  std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
  // The block calls onDeviceArrival and not this handler, so the delegate's list is consulted
  // again on the main loop.
  if (repostUnlessOnMain([weak, device] {
        if (auto self = weak.lock()) self->onDeviceArrival(device);
      }))
    return;
  const DeviceLineScope lines(device);  // a device may send its events at any rate
  if (!device) return;
  if (runAsArrivalPass(device, [weak, device] {
        if (auto self = weak.lock()) self->onDeviceArrivalHandler(device);
      }))
    return;
  auto& agent = agentServices();
  if (isSupportedHalvetDevice(device->pid())) agent.maybeShowRestartRequiredNotificationDriverMissing(device->pid(), false);
  auto object = addDeviceInternal(device);
  // Checked before anything is told: reading the device can take a while, and its removal may have
  // cancelled this pass in between.
  if (object && droppedAsRemovedMeanwhile(object)) return;
  if (object) {
    // A device that is already connected when it arrives is set up now instead of waiting for a
    // connect event.
    if (library_device::connected(device)) onConnect(device, false);
    agent.deviceDidArrive();
    announce(object);
    // A model id of 0 is not known yet, so there is no key to look up a settings snapshot with.
    if (object->modelId() != 0)
      object->settingsStore().settingsSnapshotByDevicePidUnitId(object->modelId(), object->unitId());
    else
      corv::trace(kTag, 2, "-- model id of pid 0x%04x is not known until the device has connected once", device->pid());
  } else if (library_device::isReceiver(device)) {
    storeReceiverConnected(device, true);
  }
}

// Returns an object only when it was newly made. The order of the tests decides the outcome: a
// receiver whose pid is in ignoredPids_ is still handed to the application, because the receiver
// test comes first, while an ignored pid never reaches the side lists or the support check.
QBDravikDevice::Pointer QBDeviceIoManager::addDeviceInternal(const DevicePtr& device) {
  if (!device) return nullptr;
  const std::uint32_t pid = device->pid();
  if (library_device::isReceiver(device)) {
    handReceiverToApplication(device);
    return nullptr;
  }
  if (std::find(ignoredPids_.begin(), ignoredPids_.end(), pid) != ignoredPids_.end()) {
    corv::trace(kTag, 2,
                "QBDeviceIoManager::addDeviceInternal(pid = 0x%08x) - PID is being filtered out. Ignoring this device.",
                pid);
    return nullptr;
  }
  if (isAmbrelHalvetDevice(device)) {
    addAmbrelHalvetDevice(device);
    return nullptr;
  }
  if (isNewNonBrivelDevice(device)) {
    addNewNonBrivelDevice(device);
    return nullptr;
  }
  if (!isDeviceSupported(device)) {
    // A cancelled pass makes the negative answer meaningless, since the device may have gone while
    // it was read; no update check is started for it then.
    if (!DeviceSetupPasses::currentPassCancelled()) agentServices().checkForSWUpdates(true);
    return nullptr;
  }
  if (isKnownDevice(device)) return nullptr;
  if (library_device::features(device).empty()) {
    // Copied right after the feature read, before another library call can overwrite the library's
    // error value.
    const vurov::ErrorCode failure = vurov::errcode;
    corv::trace(kTag, 2, "  -- all features have not been yet loaded for this device.");
    if (failure != vurov::ErrorCode::Success)
      corv::trace(kTag, 0, "  -- reading the features of device 0x%04x failed: error %d (%s); it is set up when it connects again",
                  pid, static_cast<int>(failure), vurov::error_code_name(failure));
    // Without features no object is made, but the connect subscription stays: the next connect
    // finds the device unknown, and onConnectHandler sends it through the arrival path again.
    Subscriber<vurov::IIDevice::Connect>::subscribe(device, connectionExecutor());
    return nullptr;
  }
  auto object = QBDeviceFactory::newDeviceWithSharedPtr(device, configuration_.objectWiring);
  if (!object) return nullptr;
  // The object is listed before the subscriptions, so an event that follows at once finds a known
  // device.
  objects_.push_back(object);
  // Reports come through the main-loop executor, whereas connect events arrive on the library's
  // thread and are merged in the inbox first.
  Subscriber<vurov::IIDevice::Report>::subscribe(device, executor());
  Subscriber<vurov::IIDevice::Connect>::subscribe(device, connectionExecutor());
  return object;
}

void QBDeviceIoManager::handReceiverToApplication(const DevicePtr& device) {
  std::string version;
  // A receiver whose firmware version cannot be read is not passed on at all.
  if (!DeviceUtils::getFirmwareVersion(device, version)) return;
  plist::Dictionary receiver;
  receiver.set("name", library_device::name(device));
  receiver.set("pid", device->pid());
  receiver.set("version", version);
  receiver.set("busType", static_cast<int>(library_device::busType(device)));
  agentServices().processReceiver(receiver);
}

void QBDeviceIoManager::storeReceiverConnected(const DevicePtr& device, bool connected) {
  plist::Dictionary update;
  // The two tests are independent, so a receiver can set one key, both or neither; with neither,
  // no settings write happens.
  if (library_device::isBleTorvReceiver(device)) update.set(kDaemonGlobalKeySarnikReceiverConnected, connected);
  if (device->pid() == kUnifiedReceiverPid) update.set(kDaemonGlobalKeyPellowUnifiedReceiverConnected, connected);
  if (!update.empty()) configuration_.objectWiring.settingsStore().updateGlobalSettings(update);
}

void QBDeviceIoManager::onVelmoraDeviceArrival(const DevicePtr& device) {
  std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
  if (repostUnlessOnMain([weak, device] {
        if (auto self = weak.lock()) self->onVelmoraDeviceArrival(device);
      }))
    return;
  const DeviceLineScope lines(device);  // a device may send its events at any rate
  // Receivers, Halvet pids, unsupported devices and devices that already have an object are left
  // out.
  if (!device || library_device::isReceiver(device) || isHalvetDevicePid(device->pid()) ||
      !isDeviceSupported(device) || isKnownDevice(device))
    return;
  // A temporary object, made only to obtain the ids for the notification; it never enters
  // objects_.
  auto object = QBDeviceFactory::newDeviceWithSharedPtr(device, configuration_.objectWiring);
  if (!object) return;
  agentServices().postDaemonNotificationPidUnitIdExtendedModelIdVelmoraSupport(
      1, object->modelId(), object->unitId(), object->extendedModelId(), true);
  // Not kept: it leaves the live-object set with its removal.
  object->onDeviceRemoved();
}

// ---- removal ---------------------------------------------------------------------------------

void QBDeviceIoManager::onDeviceRemoval(DevicePtr device) {
  // A device on the delegate's list keeps its object here; only a direct call to
  // onDeviceRemovalHandler removes it.
  if (delegate_ && delegate_->isDeviceInVelmoraList(device)) return;
  onDeviceRemovalHandler(device, false);
}

void QBDeviceIoManager::onDeviceRemovalHandler(const DevicePtr& device, bool takenOver) {
  std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
  // The re-post keeps the flag: through onDeviceRemoval a listed device would never go.
  if (repostUnlessOnMain([weak, device, takenOver] {
        if (auto self = weak.lock()) self->onDeviceRemovalHandler(device, takenOver);
      }))
    return;
  const DeviceLineScope lines(device);  // a device may send its events at any rate
  if (!device) return;
  const std::uint32_t pid = device->pid();
  if (std::find(ignoredPids_.begin(), ignoredPids_.end(), pid) != ignoredPids_.end()) {
    corv::trace(kTag, 2,
                "QBDeviceIoManager::onDeviceRemoval(pid = 0x%08x) - PID is being filtered out. Ignoring this device.",
                pid);
    return;
  }
  Subscriber<vurov::IIDevice::Report>::unsubscribe(device);
  // These records are keyed by the device's address. Left in place, they could be taken for those
  // of a later device allocated at the same address.
  connectionEvents_.forget(device.get());
  linkStateAsks_.forget(device.get());
  cancelLossAskAgain(device.get());
  // Whatever still reads the device as it arrives ends first (its object goes with it).
  if (auto* arrivals = arrivals_.existing()) arrivals->cancelPassesFor(device.get());
  auto found = std::find_if(objects_.begin(), objects_.end(),
                            [&](const QBDravikDevice::Pointer& object) { return object->isThisDevice(device); });
  if (found != objects_.end()) {
    // This copy keeps the object alive past its erasure from the list, for the trace that follows.
    QBDravikDevice::Pointer object = *found;
    // The setup ends before the object is torn down, so a waiting pass does not resume on a
    // removed device.
    if (auto* passes = object->existingSetupPasses()) passes->cancel();
    object->setVelmorSupport(takenOver);
    // Must come before the erasure: disconnectNow looks the object up in objects_ and does nothing
    // for an unknown device.
    if (takenOver) onDisconnect(device);
    agentServices().removeDevice(*object);
    object->onDeviceRemoved();
    // The position is searched anew because the calls above may have changed objects_ and left
    // `found` stale.
    objects_.erase(std::find(objects_.begin(), objects_.end(), object));
    corv::trace(kTag, 2, "=> dravikDevice object for (model id=0x%08x, unitId = 0x%08x) has been removed.",
                object->modelId(), object->unitId());
    return;
  }
  // A device without an object may still stand in a side list. A receiver stands in neither, and
  // only its stored connection flag is updated.
  if (!library_device::isReceiver(device)) {
    corv::trace(kTag, 1, "=> Unable to remove device pid=0x%08x", pid);
    removeAmbrelHalvetDevice(device);
    removeNewNonBrivelDevice(device);
  }
  storeReceiverConnected(device, false);
}

// ---- connection ------------------------------------------------------------------------------

void QBDeviceIoManager::onConnect(DevicePtr device, bool settingsRetained) {
  if (runloop::RunLoop::current() != &mainLoop()) {
    // recordConnect says whether a delivery has to be queued. While one is already waiting,
    // further events only update the inbox.
    if (connectionEvents_.recordConnect(device, settingsRetained)) startConnectionDelivery();
    return;
  }
  if (delegate_ && delegate_->isDeviceInVelmoraList(device)) return;
  onConnectHandler(device, settingsRetained);
}

// Usually entered more than once for a connection: the first call requests a pass, and the call
// made inside that pass checks support and requests the connection pass. Each entry repeats the
// checks, because the device may have gone in between.
void QBDeviceIoManager::onConnectHandler(const DevicePtr& device, bool settingsRetained) {
  std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
  if (repostUnlessOnMain([weak, device, settingsRetained] {
        if (auto self = weak.lock()) self->onConnect(device, settingsRetained);
      }))
    return;
  const DeviceLineScope lines(device);  // a device may send its events at any rate
  if (!device) return;
  // The support check reads the device: it runs as one of the device object's passes, or,
  // for a device without one yet, with the arrivals.
  QBDravikDevice::Pointer object;
  const bool known = isKnownDevice(device, &object);
  auto again = [weak, device, settingsRetained] {
    if (auto self = weak.lock()) self->onConnectHandler(device, settingsRetained);
  };
  // Inside a pass this is skipped and the check runs directly. A cancelled pass requests no new
  // one and returns a few lines below.
  if (known && object->outsideSetupPass() && !DeviceSetupPasses::currentPassCancelled()) {
    object->setupPasses().requestPass(again);
    return;
  }
  if (!known && runAsArrivalPass(device, again)) return;
  if (DeviceSetupPasses::currentPassCancelled()) return;
  auto& agent = agentServices();
  corv::trace(kTag, 2, "Checking for verified account on device connect");
  agent.checkIfUserIsVerified();
  const bool supported = isDeviceSupported(device);
  // Cancelled meanwhile (the device went): its check said nothing.
  if (DeviceSetupPasses::currentPassCancelled()) return;
  if (!supported) {
    corv::trace(kTag, 0, "  device 0x%08x found not supported after reconnection. Removing it!", device->pid());
    // Posted to the loop instead of called here: the removal cancels the device's passes, and this
    // code is running inside one of them.
    mainLoop().perform([weak, device] {
      if (auto self = weak.lock()) self->onDeviceRemoval(device);
    });
    return;
  }
  // Looked up again, since the support check can wait for the device and the object found earlier
  // may have been removed by then.
  if (isKnownDevice(device, &object)) {
    filterOutMultipleInstances(object);
    // The setup talks to the device: it runs as the device's connection pass, which gives
    // the main loop back wherever it waits for an answer; its retries are shortened as the
    // library's are.
    std::weak_ptr<QBDravikDevice> weakObject = object;
    object->setupPasses().requestConnectionPass(
        settingsRetained,
        [weak, weakObject, device](bool retained) {
          auto self = weak.lock();
          auto object = weakObject.lock();
          if (self && object) self->connectionPass(object, device, retained);
        },
        configuration_.facade->retry_delay_percent());
    return;
  }
  corv::trace(kTag, 0, "  unknown DravikDevice yet. Try to add it.");
  // This is how a device without features at its first arrival gets its object. Already inside an
  // arrival pass, the arrival handler runs straight through, so the next line can find the result.
  onDeviceArrival(device);
  if (isKnownDevice(device, &object)) filterOutMultipleInstances(object);
}

void QBDeviceIoManager::connectionPass(const QBDravikDevice::Pointer& object, const DevicePtr& device,
                                       bool settingsRetained) {
  // The setup may give the loop back while it waits, so a disconnection can happen inside this
  // call; hence the cancellation check after it.
  object->onConnected(settingsRetained);
  // Cancelled: the device went away meanwhile; its disconnection or removal is told instead.
  if (DeviceSetupPasses::currentPassCancelled()) {
    corv::trace(kTag, 1, "-- connection pass of %s cancelled", object->description().c_str());
    return;
  }
  auto& agent = agentServices();
  // Having either of the two features is enough to report the capability.
  if (object->getFeatureImplementationForFeatureID(0x1000) || object->getFeatureImplementationForFeatureID(0x1004))
    agent.updateDeviceCapabilitiesAddRemove(*object, 1, 0);
  // The ids are sent after the setup because a device may not tell its model id until it has
  // connected once. The connected state goes out last, when the ids are already known to the
  // application.
  agent.updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(
      device->pid(), object->modelId(), object->extendedModelId(), object->unitId(), object->deviceSerialNumber());
  agent.updateConnectionStateConn(*object, 1);
}

// Keeps the object that has just connected and removes its twins. For example, if unit 7 of a
// model connects over Bluetooth while an object with the same model and unit exists on a receiver,
// the receiver's object is removed, even if it is connected.
void QBDeviceIoManager::filterOutMultipleInstances(const QBDravikDevice::Pointer& object) {
  if (!object->isConnected()) {
    corv::trace(kTag, 2, "-- device is not connected: nothing to filter");
    return;
  }
  // A unit id of 0 is one the device did not tell: two such devices are not known to be one.
  if (object->unitId() == 0) return;
  // Collected first and removed afterwards, since onDeviceRemoval erases from objects_ and would
  // upset the loop over it.
  std::vector<QBDravikDevice::Pointer> twins;
  for (const auto& other : objects_) {
    if (other == object || other->modelId() != object->modelId() || other->unitId() != object->unitId()) continue;
    // A USB link on either side rules the pair out, so a device on a cable keeps its wireless
    // object too.
    if (other->busType() == kQBBusUSB || object->busType() == kQBBusUSB) continue;
    twins.push_back(other);
  }
  for (const auto& twin : twins) {
    corv::trace(kTag, 2, "-- this device (%p) is currently paired to this host on multiple channels",
                static_cast<void*>(object.get()));
    corv::trace(kTag, 2, "-- removing %s instance of device: %p (%s on %s)",
                twin->isConnected() ? "connected" : "disconnected", static_cast<void*>(twin.get()),
                twin->deviceName().c_str(), twin->busTypeString().c_str());
    onDeviceRemoval(twin->internalDevicePtr());
  }
}

void QBDeviceIoManager::onDisconnect(DevicePtr device) {
  // On the main loop the disconnection takes effect before the call returns, which the takeover
  // branch of onDeviceRemovalHandler relies on.
  if (runloop::RunLoop::current() != &mainLoop()) {
    if (connectionEvents_.recordDisconnect(device)) startConnectionDelivery();
    return;
  }
  disconnectNow(device);
}

void QBDeviceIoManager::disconnectNow(const DevicePtr& device) {
  const DeviceLineScope lines(device);  // a device may send its events at any rate
  QBDravikDevice::Pointer object;
  if (!isKnownDevice(device, &object)) return;
  corv::trace(kTag, 2, "-- disconnected model Id: 0x%08x, unitId = 0x%08x", object->modelId(), object->unitId());
  // The pass is cancelled before the object hears of the disconnection, so connectionPass does not
  // report the device connected afterwards.
  if (auto* passes = object->existingSetupPasses()) passes->cancel();
  object->onDisconnected();
  agentServices().updateConnectionStateConn(*object, 0);
}

void QBDeviceIoManager::onUnresponsive(DevicePtr device) {
  std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
  if (postUnlessOnMain([weak, device] {
        if (auto self = weak.lock()) self->onUnresponsive(device);
      }))
    return;
  const DeviceLineScope lines(device);  // a device may send its events at any rate
  QBDravikDevice::Pointer object;
  // Without an object there is no record to mark, so the event is ignored.
  if (!isKnownDevice(device, &object)) return;
  corv::trace(kTag, 0,
              "-- device %s (model id 0x%08x, unit id 0x%08x) left its requests unanswered and is quarantined: no "
              "setting is written to it until it reconnects or the quarantine ends",
              object->description().c_str(), object->modelId(), object->unitId());
  agentServices().updateDeviceUnresponsive(*object, true);
}

void QBDeviceIoManager::onUnresponsiveTimeout(DevicePtr device) {
  std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
  if (postUnlessOnMain([weak, device] {
        if (auto self = weak.lock()) self->onUnresponsiveTimeout(device);
      }))
    return;
  const DeviceLineScope lines(device);  // a device may send its events at any rate
  QBDravikDevice::Pointer object;
  if (!isKnownDevice(device, &object)) return;
  corv::trace(kTag, 1, "-- quarantine of device %s (model id 0x%08x, unit id 0x%08x) ended: setting it up again",
              object->description().c_str(), object->modelId(), object->unitId());
  agentServices().updateDeviceUnresponsive(*object, false);
  // A device that is away is left alone here; its next connect event brings its own setup.
  if (object->isConnected()) onConnectHandler(device, false);
}

void QBDeviceIoManager::onFirmwareChanged(DevicePtr device) {
  std::weak_ptr<QBDeviceIoManager> weak = weak_from_this();
  if (postUnlessOnMain([weak, device] {
        if (auto self = weak.lock()) self->onFirmwareChanged(device);
      }))
    return;
  // A copy, because the removal and the arrival below both change objects_.
  const auto objects = objects_;
  for (const auto& object : objects) {
    if (!object->isThisDevice(device)) continue;
    // The removal has to come first: an arrival would be refused while the device is still known,
    // and the removal cancels arrival passes for this device, including one just requested.
    onDeviceRemoval(device);
    onDeviceArrival(device);
  }
}

void QBDeviceIoManager::setActive(bool active) {
  corv::trace(kTag, 2, "QBDeviceIoManager::setActive(active = %d)", active ? 1 : 0);
  configuration_.facade->set_active(active);
  // A copy, so the loop stays valid if an object's reaction changes the list.
  const auto objects = objects_;
  for (const auto& object : objects) object->setActive(active);
}

void QBDeviceIoManager::suspendVurovRunloopEvents() {
  corv::trace(kTag, 2, "suspendVurovRunloopEvents");
  // Acts on the shared main-thread executor, the parent of executor_. Events posted through
  // postUnlessOnMain wait there, while blocks posted by repostUnlessOnMain go to the run loop
  // directly and still run.
  mainThreadExecutor().pause();
}

void QBDeviceIoManager::stopVurovRunloopEvents() {
  corv::trace(kTag, 2, "stopVurovRunloopEvents");
  // Unlike a pause this is final for what is queued; a later post throws, and postUnlessOnMain
  // logs it as dropped.
  mainThreadExecutor().stop();
}

void QBDeviceIoManager::resumeVurovRunloopEvents() {
  corv::trace(kTag, 2, "resumeVurovRunloopEvents");
  // Lets the events held since suspendVurovRunloopEvents go on to the main loop.
  mainThreadExecutor().resume();
}
