/*
 * Stands in for the services around the agent by turning calls into short text entries such as
 * "plugins.init", appended to one shared vector. As the recorders hold the same vector, entries
 * from different services interleave in call order, and a test can compare the whole sequence.
 * Plain queries answer from public fields that a test sets beforehand and leave no entry. The
 * vector has no lock, so calls must not come from two threads at once, and the journal pointer
 * must not be null.
 */
#pragma once
// Neighbours that write each call into one journal, so that tests can read the order in
// which the application called them.

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/app/EmptyAgentDeviceManager.h"
#include "Mac/Daemon/app/Neighbours.h"

namespace agent::testing {

using Journal = std::shared_ptr<std::vector<std::string>>;

// Records what the agent asks of the updater and lets a test play the updater's part through the
// stored result handler.
struct RecordingUpdates : SoftwareUpdateClient {
  explicit RecordingUpdates(Journal j) : journal(std::move(j)) {}
  Journal journal;
  bool pending = false;
  std::string userId;
  // Where the client hands its updaters' results (set by the agent while it runs).
  std::function<void(const plist::Dictionary&)> resultHandler;
  // Leaves no entry. A test calls the stored handler to deliver a result; until the agent has set
  // one it is empty, and calling an empty std::function throws.
  void setResultHandler(std::function<void(const plist::Dictionary&)> handler) override {
    resultHandler = std::move(handler);
  }
  // Keeps the latest id in a field as well as in the journal, so a test can check the current
  // value without searching the entries.
  void setUserId(const std::string& id) override { userId = id; journal->push_back("updates.setUserId " + id); }
  void removeTemporaryFiles() override { journal->push_back("updates.removeTemporaryFiles"); }
  bool checkForPendingPackages() override { return pending; }
  void notifyPendingUpdates() override { journal->push_back("updates.notifyPendingUpdates"); }
  void abortCurrentOperation() override { journal->push_back("updates.abortCurrentOperation"); }
  // The ids are dropped: the entry tells that a request was made, not for which packages.
  void enqueueCorvMgrPackageRequest(const std::vector<std::uint64_t>&) override {
    journal->push_back("updates.enqueueCorvMgrPackageRequest");
  }
  // Only the id reaches the entry; the string and the last number are ignored, so a test cannot
  // tell two requests for one id apart.
  void enqueueFirmwarePackageRequest(std::uint64_t id, const std::string&, std::int32_t) override {
    journal->push_back("updates.enqueueFirmwarePackageRequest " + std::to_string(id));
  }
  // The entry is shorter than the method's name: "updates.download tool automatic" for an
  // automatic download of "tool", "updates.download tool" otherwise.
  void downloadPackage(const std::string& name, bool automatic) override {
    journal->push_back("updates.download " + name + (automatic ? " automatic" : ""));
  }
  // An error code other than 0 follows as "error N".
  void processUpdateResult(int action, std::int64_t context, std::uint16_t result, int errorCode) override {
    // Action 2, context 7, result 0 and error 5 give "updates.processUpdateResult 2 7 0 error 5";
    // with error 0 the entry ends after the result.
    journal->push_back("updates.processUpdateResult " + std::to_string(action) + " " + std::to_string(context) + " " +
                       std::to_string(result) + (errorCode ? " error " + std::to_string(errorCode) : ""));
  }
};

struct RecordingPlugins : PluginHost {
  explicit RecordingPlugins(Journal j) : journal(std::move(j)) {}
  Journal journal;
  void initPluginManager() override { journal->push_back("plugins.init"); }
  void uninitPluginManager() override { journal->push_back("plugins.uninit"); }
  void startPluginManagerIfNeeded() override { journal->push_back("plugins.start"); }
  // A forced stop reads "plugins.stop force", an ordinary one "plugins.stop", so expectations must
  // match the whole text.
  void stopPluginManagerIfNeeded(bool force) override {
    journal->push_back(std::string("plugins.stop") + (force ? " force" : ""));
  }
  bool developerMode = false;
  bool isDeveloperMode() override { return developerMode; }
};

struct RecordingAnalytics : AgentAnalytics {
  explicit RecordingAnalytics(Journal j) : journal(std::move(j)) {}
  Journal journal;
  bool throwOnClose = false;
  void onAppStarted() override { journal->push_back("analytics.onAppStarted"); }
  void onAppQuit() override { journal->push_back("analytics.onAppQuit"); }
  // The entry is written before the throw, so the journal shows the attempt even when a test makes
  // closing fail to see how the agent carries on.
  void closeAnalytics() override {
    journal->push_back("analytics.closeAnalytics");
    if (throwOnClose) throw std::runtime_error("upload client gone");
  }
  // The product number is written in decimal: kind "mouse" with 0x4082 and status "new" gives
  // "analytics.arrived mouse 16514 new". An empty status adds no trailing space, and the other
  // arguments are not recorded.
  void deviceArrived(const std::string& kind, std::uint32_t pid, std::uint32_t, std::uint32_t,
                     const std::string& status, const plist::Dictionary&) override {
    journal->push_back("analytics.arrived " + kind + " " + std::to_string(pid) + (status.empty() ? "" : " " + status));
  }
  void deviceDeparted(const std::string& kind, std::uint32_t pid, std::uint32_t, const std::string&) override {
    journal->push_back("analytics.departed " + kind + " " + std::to_string(pid));
  }
};

struct RecordingLegacyHid : LegacyHidPath {
  explicit RecordingLegacyHid(Journal j) : journal(std::move(j)) {}
  Journal journal;
  void startObserver() override { journal->push_back("hid.startObserver"); }
  void stopObserver() override { journal->push_back("hid.stopObserver"); }
  void removeHIDNubs() override { journal->push_back("hid.removeHIDNubs"); }
  void sleep() override { journal->push_back("hid.sleep"); }
  void wake() override { journal->push_back("hid.wake"); }
};

struct RecordingNotices : NoticeServices {
  explicit RecordingNotices(Journal j) : journal(std::move(j)) {}
  Journal journal;
  void suspend() override { journal->push_back("notices.suspend"); }
  void resume() override { journal->push_back("notices.resume"); }
  void flushNotifications() override { journal->push_back("notices.flush"); }
  void capsLockMenuOff() override { journal->push_back("notices.capsLockMenuOff"); }
  void theatreApplicationWillTerminate() override { journal->push_back("theatre.applicationWillTerminate"); }
};

struct RecordingActions : ActionServices {
  explicit RecordingActions(Journal j) : journal(std::move(j)) {}
  Journal journal;
  void verifyandUnmute() override { journal->push_back("actions.verifyandUnmute"); }
};

// Its entries carry the prefixes "travex.", "paste." and "mouseMonitor.", so a search by one
// prefix does not find them all.
struct RecordingCrossComputer : CrossComputer {
  explicit RecordingCrossComputer(Journal j) : journal(std::move(j)) {}
  Journal journal;
  bool hostId = false;
  bool isHostIdInitialized() override { return hostId; }
  void sessionDidResignActive() override { journal->push_back("travex.sessionDidResignActive"); }
  void sessionDidBecomeActive() override { journal->push_back("travex.sessionDidBecomeActive"); }
  void prohibitPasteOperations() override { journal->push_back("paste.prohibit"); }
  void terminateAllCurrentPasteOperations() override { journal->push_back("paste.terminateAll"); }
  void unloadMouseMonitor() override { journal->push_back("mouseMonitor.unload"); }
};

// Adds entries and test-made devices to the empty manager. Overrides that change state also call
// the base, so the manager still behaves as the empty one does.
struct RecordingDeviceManager : EmptyAgentDeviceManager {
  // Serves the products the rig's tests and the settings window's fixtures name.
  explicit RecordingDeviceManager(Journal j) : journal(std::move(j)) { servedModelIds = {0x4082, 0x4083, 0x1B362}; }
  Journal journal;
  // The entry goes in first, ahead of whatever the base does while detaching.
  void detach() override {
    journal->push_back("devices.detach");
    EmptyAgentDeviceManager::detach();
  }
  void setActive(bool active) override {
    journal->push_back(std::string("devices.setActive ") + (active ? "true" : "false"));
    EmptyAgentDeviceManager::setActive(active);
  }
  // Devices a test makes live: found by product and unit, so their own settings and host
  // channels answer.
  std::vector<DeviceRef> liveDevices;
  // The first live device with both numbers wins; without a match the base decides. The entries
  // are dereferenced, so a test must not put a null one in the list.
  DeviceRef dravikDeviceFromModelIdUnitId(std::uint32_t modelId, std::uint32_t unitId) override {
    for (const auto& device : liveDevices)
      if (device->modelId() == modelId && device->unitId() == unitId) return device;
    return EmptyAgentDeviceManager::dravikDeviceFromModelIdUnitId(modelId, unitId);
  }
  // Here the bus type must match too, and a miss gives null instead of asking the base. A live
  // device on another bus is therefore not found, though the lookup above would return it.
  DeviceRef dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(std::uint32_t modelId, std::uint32_t unitId,
                                                              std::int32_t busType, bool) override {
    for (const auto& device : liveDevices)
      if (device->modelId() == modelId && device->unitId() == unitId && device->busType() == busType) return device;
    return nullptr;
  }
  void fileVaultSetState(int state) override { journal->push_back("fileVault.setState " + std::to_string(state)); }
  void fileVaultDeInit() override { journal->push_back("fileVault.deInit"); }
  // Connected devices that only the older or only the successor product serves.
  std::map<std::uint32_t, std::string> halvet, newNonBrivel;
  std::map<std::uint32_t, std::string> halvetDevicesMap() const override { return halvet; }
  std::map<std::uint32_t, std::string> newNonBrivelDevicesMap() const override { return newNonBrivel; }
};

// The account and the campaigns record nothing: their bases answer "nothing there" (a test
// that reads them hands its own).
inline Neighbours recordingNeighbours(const Journal& journal) {
  // Makes new recorders on each call, each sharing ownership of the journal, so it outlives the
  // caller's own pointer. The device manager is not among them: a test that wants its entries in
  // the same sequence constructs it with the same journal. Designated initializers must keep the
  // order in which Neighbours declares its members.
  return Neighbours{.updates = std::make_shared<RecordingUpdates>(journal),
                    .plugins = std::make_shared<RecordingPlugins>(journal),
                    .analytics = std::make_shared<RecordingAnalytics>(journal),
                    .account = std::make_shared<AccountBackend>(),
                    .legacyHid = std::make_shared<RecordingLegacyHid>(journal),
                    .notices = std::make_shared<RecordingNotices>(journal),
                    .campaigns = std::make_shared<CampaignServices>(),
                    .actions = std::make_shared<RecordingActions>(journal),
                    .crossComputer = std::make_shared<RecordingCrossComputer>(journal)};
}

}  // namespace agent::testing
