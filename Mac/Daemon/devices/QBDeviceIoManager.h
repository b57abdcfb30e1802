#pragma once
// The agent's one device manager. It receives the device library's arrivals, removals and
// each device's connection events on the main run loop (through a child executor of the
// main-thread executor), decides which devices the agent serves, makes one QBDravikDevice
// per served device and tells it about connection, disconnection, removal and session
// activity. Receivers go to the application; devices of the older and newer settings
// products are recorded in the side lists instead.
//
// Every handler runs on the main run loop; one called elsewhere re-posts itself there. A
// connection's setup runs as the device object's connection pass (DeviceSetupPasses), so
// the loop goes on while it waits for the device; a disconnection or removal cancels it.
// What reads a device before it has an object (the support checks, the first arrival)
// runs as one of the arrival passes in the same way, one device at a time.
//
// A device's connection events come from the library's thread into an inbox that keeps
// only what its changes since the last delivery amount to (ConnectionEventInbox), and one
// delivery at a time takes them to the main loop: a link that flaps at any rate costs the
// loop one job and the device one connection pass at a time, and the device ends in its
// latest state. A burst (more than one change of a device in a delivery) may have lost its
// last notice on the way (a receiver's read buffer that overran), and so may a
// disconnection (a burst the library coalesced itself ends in one): nothing would tell the
// link again, so the receiver is asked to report its devices' links once more, at most once
// for each change the device's own notices told (LinkStateAsks); the receiver's answers
// never ask again; a loss learned from them has the link asked for once more after a
// bound (kLossAskedAgainAfter), in case the device's return went unheard as well, and
// its return before then drops the ask. The library's other connection events follow them
// through the same executor, in the order they came.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/ChildExecutor.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "Platform/security/SignatureCheck.h"
#include "Mac/Daemon/devices/ConnectionEventInbox.h"
#include "Mac/Daemon/devices/DeviceObjectWiring.h"
#include "Mac/Daemon/devices/LinkStateAsks.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/QBVelmoraDeviceManagerProtocol.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QBDeviceIoManager : public vurov::Subscriber<vurov::IIDeviceManager::ArrivalRemoval>,
                          public vurov::Subscriber<vurov::IIDevice::Report>,
                          public vurov::Subscriber<vurov::IIDevice::Connect>,
                          public std::enable_shared_from_this<QBDeviceIoManager> {
 public:
  using DevicePtr = std::shared_ptr<vurov::IDevice>;
  // How long a loss nobody told waits before its link is asked for once more.
  static constexpr runloop::Duration kLossAskedAgainAfter = std::chrono::seconds(5);
  using DeviceList = std::vector<DevicePtr>;

  struct Configuration {
    Configuration(DeviceObjectWiring wiring, defaults::UserDefaults& defaults)
        : userDefaults(defaults), objectWiring(std::move(wiring)) {}

    // The library's facade, which outlives the manager; required (a manager made without
    // one is refused).
    vurov::CVurov* facade = nullptr;
    // The library's persistent data: $HOME/.cache/corvane/featurecache by default.
    std::filesystem::path persistentDataDirectory;
    // The user defaults that decide device support.
    defaults::UserDefaults& userDefaults;
    // The older product's device list (Ambrel.plist) and the folder of the newer
    // product's list with its signatures; the updater's public key (PEM).
    std::filesystem::path ambrelFile;
    std::filesystem::path updatesFolder;
    std::filesystem::path updaterPublicKey;
    // Who must own the key and its folders (root's, up to "/") for it to be used.
    signature_check::KeyTrust updaterKeyTrust;
    // What each device object the manager makes is handed (its store, its services, ...);
    // the manager tells the application through the same agent services.
    DeviceObjectWiring objectWiring;

    // The folders of PathUtils: the running user's DeviceData/Ambrel.plist, Updates folder
    // and featurecache below the cache folder; the updater's key of the installation.
    static Configuration fromEnvironment(DeviceObjectWiring objectWiring, defaults::UserDefaults& userDefaults);
  };

  // Makes the manager and subscribes it to the library's arrivals and removals; a
  // configuration without a facade is refused (std::invalid_argument).
  static std::shared_ptr<QBDeviceIoManager> create(Configuration configuration);
  ~QBDeviceIoManager() override;
  QBDeviceIoManager(const QBDeviceIoManager&) = delete;
  QBDeviceIoManager& operator=(const QBDeviceIoManager&) = delete;

  void filterOutPid(std::uint32_t pid);
  const std::vector<std::uint32_t>& ignoredPids() const { return ignoredPids_; }
  void setDelegate(QBVelmoraDeviceManagerProtocol* delegate) { delegate_ = delegate; }

  // Enumerates once (reads the side lists, adds every device, sets the connected ones up);
  // returns the device objects. With a main loop the devices are read as arrival passes,
  // after the call: their objects reach the application through the agent services,
  // from the loop.
  std::vector<QBDravikDevice::Pointer> devices(const DeviceList& list);
  // The device objects, in creation order.
  const std::vector<QBDravikDevice::Pointer>& deviceObjects() const { return objects_; }
  // The devices whose connection changes wait for the main loop.
  std::size_t connectionChangesWaiting() const { return connectionEvents_.waitingDevices(); }
  // Whether an arrival pass runs or waits to run.
  bool arrivalsPending() const {
    const DeviceSetupPasses* arrivals = arrivals_.existing();
    return arrivals && arrivals->pending();
  }

  // ---- library events ----
  void onDeviceArrival(DevicePtr device) override;
  void onDeviceRemoval(DevicePtr device) override;
  void onConnect(DevicePtr device, bool settingsRetained) override;
  void onDisconnect(DevicePtr device) override;
  void onFirmwareChanged(DevicePtr device) override;
  // A device that left its requests unanswered: the library fails every request to it at
  // once until the device reconnects or the quarantine's hour ends (the timeout). The
  // controls it had diverted stay so, but no setting reaches it meanwhile: both are logged
  // and shown in the device's record; at the end the device is set up again, as after a
  // reconnection that lost its settings, so that changes made meanwhile reach it.
  void onUnresponsive(DevicePtr device) override;
  void onUnresponsiveTimeout(DevicePtr device) override;
  // Main loop: cancels the arrival passes under way or waiting (the manager is let go).
  void cancelArrivals();

  void onDeviceArrivalHandler(const DevicePtr& device);
  // takenOver: the newer product took the device over.
  void onDeviceRemovalHandler(const DevicePtr& device, bool takenOver);
  void onConnectHandler(const DevicePtr& device, bool settingsRetained);
  // What reads a device before it has an object (the support checks, the first arrival):
  // outside an arrival pass, `handler` (the caller again) is requested as one and true
  // returned. The arrivals of all devices run one at a time, so two links of one device
  // meet one object; a device's removal cancels its own.
  bool runAsArrivalPass(const DevicePtr& device, std::function<void()> handler);
  // An arrival pass of the enumeration: the listed device's object, set up when connected.
  void addListedDevice(const DevicePtr& device);
  // Tells the application of the new object (from the loop when inside an arrival pass).
  void announce(const QBDravikDevice::Pointer& object);
  // Inside an arrival pass that was cancelled: `object` is let go and true returned.
  bool droppedAsRemovedMeanwhile(const QBDravikDevice::Pointer& object);
  // The body of a connection pass: the object's setup, then what the application is told.
  void connectionPass(const QBDravikDevice::Pointer& object, const DevicePtr& device, bool settingsRetained);
  void onVelmoraDeviceArrival(const DevicePtr& device);
  bool isKnownDevice(const DevicePtr& device, QBDravikDevice::Pointer* found = nullptr) const;
  bool isDeviceMayCoexist(const DevicePtr& device) const { return isKnownDevice(device); }
  void filterOutMultipleInstances(const QBDravikDevice::Pointer& object);

  void setActive(bool active);
  void suspendVurovRunloopEvents();
  void resumeVurovRunloopEvents();
  // At the agent's end: the library's events held for the main loop, and those still to
  // come, are dropped with what they hold (a removed device the library waits for).
  void stopVurovRunloopEvents();

  // ---- support rules (QBDeviceIoManager+Support.cpp) ----
  // The fixed set of product ids served by name.
  static bool isWhitelistedPid(std::uint32_t pid);
  static bool isHalvetDevicePid(std::uint32_t pid);
  static bool isSupportedHalvetDevice(std::uint32_t pid);
  static bool handleHalvetDevicesWithDext();
  // The ids the application ignores, in the order it adds them.
  static std::vector<std::uint32_t> defaultIgnoredPids();
  // Whether the model id names a product of these rules: a served, older-product or
  // legacy product id, bare or with the four transport bits above it.
  static bool isKnownModelId(std::uint32_t modelId);
  bool isDeviceSupported(const DevicePtr& device) const;

  // ---- side lists (QBDeviceIoManager+SideLists.cpp) ----
  void readAmbrelFile();
  void readNewNonBrivelFile();
  bool isAmbrelHalvetDevice(const DevicePtr& device) const;
  void addAmbrelHalvetDevice(const DevicePtr& device);
  void removeAmbrelHalvetDevice(const DevicePtr& device);
  void refreshHalvetDevices();
  std::map<std::uint32_t, std::string> halvetDevicesMap() const { return halvetDevices_; }
  bool isNewNonBrivelDevice(const DevicePtr& device) const;
  void addNewNonBrivelDevice(const DevicePtr& device);
  void removeNewNonBrivelDevice(const DevicePtr& device);
  void refreshNewNonBrivelDevices();
  std::map<std::uint32_t, std::string> newNonBrivelDevicesMap() const { return newNonBrivelDevices_; }
  // The newer product's list file among the folder's names: contains "npidevices" and
  // ".json" and neither ".json.sig" nor ".json.sigx"; the last one in listing order.
  static std::optional<std::string> pickNewNonBrivelFileName(const std::vector<std::string>& names);
  // The product ids of a newer list's text (its top-level keys); none for text that is
  // not a JSON object.
  static std::optional<std::vector<std::string>> parseNewNonBrivelList(const std::string& text);
  // The product-id names of an Ambrel list (its "devices" dictionary); none when the data
  // is no property list with a dictionary at the top.
  static std::optional<plist::Dictionary> parseAmbrelList(std::span<const std::uint8_t> bytes);

 private:
  explicit QBDeviceIoManager(Configuration configuration);
  void start();
  QBDravikDevice::Pointer addDeviceInternal(const DevicePtr& device);
  void handReceiverToApplication(const DevicePtr& device);
  void storeReceiverConnected(const DevicePtr& device, bool connected);
  vurov::safe_executor executor() const { return executor_; }
  QBDeviceAgentServices& agentServices() const { return configuration_.objectWiring.agentServices(); }
  // The loop the manager and its device objects run on: that of the feature services its
  // maker wired them with.
  runloop::RunLoop& mainLoop() const { return configuration_.objectWiring.featureServices().mainLoop(); }
  // The executor of the library's events on that loop: that of the same services.
  const pauseable_safe_executor& mainThreadExecutor() const {
    return configuration_.objectWiring.featureServices().mainThreadExecutor();
  }
  // Runs `block` on the main run loop (as a separate block) when not already there.
  bool repostUnlessOnMain(std::function<void()> block);
  // Off the main loop (a library thread): `block` is run on the main loop through the
  // library's executor there (held while it is paused, dropped once it stopped) and true
  // returned.
  bool postUnlessOnMain(std::function<void()> block);
  // The executor the devices' connection events are delivered on: the library's thread.
  vurov::safe_executor connectionExecutor();
  // Off the main loop: the delivery of the connection changes the inbox holds is queued.
  void startConnectionDelivery();
  // Main loop: the connection changes the inbox holds, each device brought to its latest state.
  void deliverConnectionChanges();
  void askLinkStateAgainLater(const DevicePtr& device);
  void cancelLossAskAgain(const vurov::IDevice* device);
  void disconnectNow(const DevicePtr& device);

  Configuration configuration_;
  std::vector<QBDravikDevice::Pointer> objects_;
  // The arrivals' passes: the devices are read one at a time.
  HeldSetupPasses arrivals_;
  bool enumerated_ = false;
  std::vector<std::uint32_t> ignoredPids_;
  std::optional<plist::Dictionary> ambrelList_;
  std::map<std::uint32_t, std::string> halvetDevices_;
  std::optional<std::vector<std::string>> newDevicesKeys_;
  std::map<std::uint32_t, std::string> newNonBrivelDevices_;
  QBVelmoraDeviceManagerProtocol* delegate_ = nullptr;
  ConnectionEventInbox connectionEvents_;
  LinkStateAsks linkStateAsks_;
  // The asks of a loss nobody told, waiting for their time (LinkStateAsks) while the
  // device stays away.
  std::map<const vurov::IDevice*, runloop::SourceRef> lossAsksAgain_;
  vurov::child_executor executor_;
};
