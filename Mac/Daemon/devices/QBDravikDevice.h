#pragma once
// The agent's object for one device of the maker reached through the device library.
// The device manager makes one per served library device; it owns the device's feature
// implementations (created from the registry in ascending feature-id order), answers
// identity questions for the rest of the agent, forwards connection, disconnection and
// removal to its implementations and runs their setup round.
//
// A temporary object wraps no library device: it carries a model id and a unit id only,
// so that settings of a device that is away can be read and written the same way.
//
// Everything runs on the agent's main run loop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "Mac/Common/FoundationAdditions/NSFileManager+CorvaneAdditions.h"
#include "Mac/Daemon/devices/DeviceObjectWiring.h"
#include "Mac/Daemon/devices/DeviceSetupPasses.h"
#include "Mac/Daemon/devices/RunningActionTable.h"
#include "Mac/Daemon/features/FeatureDeviceServices.h"
#include "Mac/Daemon/features/QBFeatureImplementationProtocol.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class LiveDeviceObjects;
class QBFirmwareIdentity;
class QBActionClass;
class QBActionProtocol;

class QBDravikDevice : public FeatureDeviceServices, public std::enable_shared_from_this<QBDravikDevice> {
 public:
  using Pointer = std::shared_ptr<QBDravikDevice>;
  using Implementations = std::vector<std::shared_ptr<QBFeatureImplementationProtocol>>;

  // ---- creation and the live objects ----
  // The normal constructor: enters its wiring's live objects and creates the
  // implementations, each given the wiring's step; the object's tasks run through the
  // wiring's runner.
  static Pointer initWithDevicePtr(std::shared_ptr<vurov::IDevice> device, DeviceObjectWiring wiring);
  // A temporary object for a model id and unit id; never among the live objects. Its
  // tasks run through the wiring's runner.
  static Pointer initWithPidUnitId(std::uint32_t modelId, std::uint32_t unitId, DeviceObjectWiring wiring);
  ~QBDravikDevice() override;
  QBDravikDevice(const QBDravikDevice&) = delete;
  QBDravikDevice& operator=(const QBDravikDevice&) = delete;

  // The object enters (leaves) its wiring's live objects.
  static void addDravikDeviceToGlobalInstances(const Pointer& device);
  static void removeDravikDeviceFromGlobalInstances(const QBDravikDevice* device);
  // The first of the wiring's live objects with the model id and unit id (any unit id for
  // model 0x1B362) and, when busType is not 0, that bus type; otherwise a temporary object
  // made with the wiring, unless noTempObject is set.
  static Pointer dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(std::uint32_t modelId, std::uint32_t unitId,
                                                                    int busType, bool noTempObject,
                                                                    const DeviceObjectWiring& wiring);
  // The same among `objects`, of any bus type, with the wiring of the first of them; none
  // while none lives.
  static Pointer dravikDeviceFromModelIdUnitId(std::uint32_t modelId, std::uint32_t unitId,
                                               const LiveDeviceObjects& objects);

  // ---- identity ----
  std::uint32_t productId() const override;
  std::uint32_t modelId() const override;
  std::uint32_t unitId() const override;
  std::uint32_t extendedModelId() const override;
  std::string deviceSerialNumber() const;
  std::string fwVersionString() const;
  std::string deviceName() const override;
  std::string devicePath() const;
  int deviceType() const;
  // The type byte read from the device's name-and-type feature now; 255 without it.
  int deviceTypeFW() const;
  // The device's crypto identifier as 64 upper-case hexadecimal digits; empty when the
  // device has no such feature (or only its unstable version 0), "err" on any failure.
  std::string cryptoIdentifier() const;
  bool isBLEDevice() const;
  int busType() const override;
  std::string busTypeString() const override;
  std::string busTypeStringAnalytics() const;
  bool isOrHasTrackpad() const;
  int currentHostIndex() const;
  int pairedHostIndex() const;
  bool isThisDevice(const std::shared_ptr<vurov::IDevice>& device) const;
  std::shared_ptr<vurov::IDevice> internalDevicePtr() const override { return device_; }
  std::shared_ptr<vurov::IFeature> feature_by_id(unsigned featureId) const override;
  bool isConnected() const override;
  std::weak_ptr<FeatureDeviceServices> weakFeatureDevice() override { return weak_from_this(); }
  QBDravikDevice& deviceObject() override { return *this; }
  QBFeatureServices& featureServices() const override { return wiring_.featureServices(); }
  // The centre of the services the object was handed, which it posts its notifications to.
  DeviceNotificationCenter& deviceNotifications() const { return wiring_.featureServices().deviceNotifications(); }
  QBSettingsManager& settingsStore() const override { return wiring_.settingsStore(); }
  QBPluginHost& pluginHost() const override { return wiring_.pluginHost(); }
  // The live objects of the device manager that made this object (its siblings and itself).
  LiveDeviceObjects& liveObjects() const { return wiring_.liveObjects(); }
  const std::shared_ptr<LiveDeviceObjects>& sharedLiveObjects() const { return wiring_.sharedLiveObjects(); }
  WheelServices& wheelServices() const override { return wiring_.wheelServices(); }
  const QBGestureHandlerFactory& gestureHandlers() const override { return wiring_.gestureHandlers(); }
  bool isTemporary() const { return !device_; }
  std::string description() const;

  // ---- feature implementations ----
  void obtainFeatures();
  bool featureWasObtained(int featureId) const;
  // Whether the object's feature implementations are made (its first obtainFeatures has
  // created them all): only then are its default settings whole. Any thread.
  bool implementationsMade() const { return implementationsMade_.load(std::memory_order_acquire); }
  QBFeatureImplementationProtocol* getFeatureImplementationForFeatureID(int featureId) const override;
  const Implementations& featureImplementations() const { return implementations_; }
  void releaseFeatures();
  // The firmware-information implementation's identity, or null.
  QBFirmwareIdentity* firmwareIdentity() const;

  // ---- lifecycle ----
  void onConnected(bool settingsRetained) override;
  void onDisconnected();
  void onDeviceRemoved();
  void setActive(bool active);
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context, bool withWriteCaching = false);
  void internalSetupDevicePidDictContext(const plist::Dictionary& globalSettings,
                                         const plist::Dictionary& deviceSettings, int context, bool withWriteCaching);
  // Runs `work`, which may wait for the device, as one of the object's passes (now when none
  // runs, else behind them); inside one of them, or without a main loop, at once. Dropped
  // unrun when the object goes before its turn.
  void runAsPass(std::function<void()> work);

  // ---- state the implementations share ----
  plist::Dictionary& deviceProperties() override { return deviceProperties_; }
  void startUsingFeatureNamedWithPriority(const std::string& name, unsigned priority);
  void stopUsingFeatureNamed(const std::string& name);
  bool anotherDeviceUsingFeatureNamedWithPriority(const std::string& name, unsigned priority) const;
  bool capsLockState() const override;
  bool isVelmorSupport() const override { return velmorSupport_; }
  void setVelmorSupport(bool support) { velmorSupport_ = support; }
  const std::optional<bool>& customOverlayEditedOnce() const { return customOverlayEditedOnce_; }
  void setCustomOverlayEditedOnce(std::optional<bool> edited) { customOverlayEditedOnce_ = edited; }

  // ---- pointer-origin tracking ----
  void setEnableMouseOriginationTracking(bool enable);
  bool enableMouseOriginationTracking() const { return enableMouseOriginationTracking_; }
  void onMouseActivity();
  // Main loop. A tick of the poll while the pointer moved: the receiver's activity
  // counters are read as one of the device's passes.
  void receiverPollTimerFired();
  // Reads the receiver's activity counters now (inside a pass it gives the loop back).
  void refreshMouseHIDCounters();
  // Main loop: whether the device's counter changed at the latest read. Inside one of the
  // device's passes it reads first; outside one it answers from a recent read and asks for
  // the next, never waiting for the receiver.
  bool deviceHasHIDActivity();

  void debugDump() const;

  // ---- where the implementations report and what they follow ----
  bool anyLiveDeviceObject(const std::function<bool(FeatureDeviceServices&)>& predicate) const override;
  bool isAlsoLiveOnBusType(int busType) const override;
  FeatureReportSink& agentReports() override;
  // What the object tells the agent application (the wiring's agent services).
  QBDeviceAgentServices& agentServices() const { return wiring_.agentServices(); }
  ForegroundApplicationWatch& foregroundApplications() override;

  // ---- settings (QBDravikDevice+Settings.cpp) ----
  // The stored settings of this model id and unit id, or none: shared and read-only,
  // replaced whole by the next write to the model's settings. For readers.
  std::shared_ptr<const plist::Dictionary> storedSettingsSnapshot() const;
  // The same settings as a copy of the caller's own, to change and write back.
  std::optional<plist::Dictionary> storedSettings() const override;
  // The effective settings for an application path (empty: device level) and a settings
  // group ("": default, "@actual": the stored current group).
  std::optional<plist::Dictionary> getDeviceSettingsForAppPathForSettingsGroup(const std::string& path,
                                                                               const std::string& group) const;
  plist::Dictionary getDeviceSettingsForAppPathForSettingsGroupWithExistingSettings(
      const std::string& path, const std::string& group, const plist::Dictionary& stored) const;
  // The effective settings for the active application path and the stored current group.
  std::optional<plist::Dictionary> currentDeviceSettings() const override;
  void updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& preferences, const std::string& path,
                                                      const std::string& group) override;
  void updateDeviceSettings(const plist::Dictionary& preferences);
  void updateCurrentDeviceSettings(const plist::Dictionary& preferences);
  plist::Dictionary applicationSpecificSettingsForAppPathForSettingsGroupWithExistingSettings(
      const plist::Dictionary& preferences, const std::string& path, const std::string& group,
      const plist::Dictionary& stored) const override;
  std::optional<plist::Dictionary> settingsGroupDictionaryPreferencesWithExistingSettings(
      const std::string& group, const plist::Dictionary& preferences, const plist::Dictionary& stored) const;
  plist::Dictionary purifyProfileSettings(const plist::Dictionary& settings) const override;
  void purifyProfileSettingsInPlace(plist::Dictionary& settings) const;
  plist::Array nonApplicationSpecificSettings() const;
  void replicateControlIDSettings();
  // Replicates in `settings`; with null, in a copy of the stored settings, written back.
  void replicateControlIDSettingsInDictionary(plist::Dictionary* settings);
  void notifySettingsChanged(const plist::Dictionary& data);
  void updateProfileSettingsForPluginWithAppPath(const std::string& pluginGuid, const std::string& applicationPath);
  // What the settings store asks through the device factory.
  plist::Dictionary defaultDeviceSettings(const plist::Dictionary* existing) const;
  plist::Array removedDeviceSettings() const;
  plist::Array changedDeviceSettings(const plist::Dictionary& existing) const;
  void upgradeSettingsInDictionary(plist::Dictionary& settings) const;
  static std::vector<std::string> unitIdSettingsKeys();
  static std::vector<std::string> settingsGroupKeysForGroup(const std::string& group);
  bool isCapsLockMenuBarIconEnabled() const override;
  bool isMuteMicrophoneNotificationEnabled() const;
  const std::string& currentActiveApplicationPath() const override { return activeApplicationPath_; }
  void updateCurrentProfilePath(const std::string& path);

  // ---- application profiles (QBDravikDevice+Profiles.cpp) ----
  // Recomputed from the stored settings: profiles enabled and at least one stored.
  bool hasProfiles();
  bool observingApplications() const { return observingApplications_; }
  void observeApplications();
  void unObserveApplications();
  // The profile switch: chooses the profile in force and sets the device up with it.
  void frontmostApplicationDidChangeBundleIdentifierProcessIdentifierContext(const std::string& path,
                                                                            const std::string& bundleIdentifier,
                                                                            std::uint32_t processIdentifier,
                                                                            int context);
  const std::string& foregroundApplicationPath() const { return foregroundApplicationPath_; }
  void setForegroundApplicationPath(const std::string& path) { foregroundApplicationPath_ = path; }
  plist::Array profilesList() const;
  bool hasProfileWithPath(const std::string& path) const;
  // Attributes: "update" (replace an existing profile's settings), "whitelisted" and
  // "pluginGUID" (stored when both are given).
  bool addProfileWithNameWithBundleIdWithAppPathWithIconPathWithAttribs(const std::string& name,
                                                                       const std::string& bundleId,
                                                                       const std::string& path,
                                                                       const std::string& iconPath,
                                                                       const plist::Dictionary* attributes);
  bool addProfileWithNameWithBundleIdWithAppPath(const std::string& name, const std::string& bundleId,
                                                 const std::string& path) {
    return addProfileWithNameWithBundleIdWithAppPathWithIconPathWithAttribs(name, bundleId, path, "", nullptr);
  }
  bool removeProfileWithAppPath(const std::string& path);
  // Whether an application that came to the front has a profile, carrying one forward
  // from an older path of the same application when needed.
  bool silentProfileCopyUpgradeIfNeededForProfileWithApplicationPathWithBundleId(const std::string& path,
                                                                                const std::string& bundleId,
                                                                                bool* profileFound);
  bool performProfileUpgradeWithProfilePathWithApplicationPathWithBundleIdWithProfiles(
      const std::string& oldPath, const std::string& newPath, const std::string& bundleId,
      const plist::Dictionary& profiles, bool appendVersionNumberToOlderProfile);
  // Carries the profile of an older version of a plug-in-served application to the newer
  // version's path (the oldest version with a profile wins; never backwards).
  bool silentProfileCopyUpgradeForMirelleProfileWithApplicationPathWithBundleIdWithProfiles(
      const std::string& path, const std::string& bundleId, const plist::Dictionary& profiles, bool* profileFound);
  // The newest application version of a plug-in that exists on this computer.
  bool getMostRecentApplicationPathForPlugin(const std::string& guid, std::string* lastApplicationPath,
                                             std::string* lastApplicationName, int* lastApplicationIndex);
  // Gives the profiles of several versions of one listed plug-in names that tell them apart.
  void preventUniqueProfileNames();
  void registerNativePlugins(const corv::StandardFolders& folders = corv::StandardFolders::system()) override;
  void registerNativePlugin(const std::string& path) override;
  // Moves profiles of system applications whose stored path vanished to their system path,
  // after a system upgrade that relocated them (none on this system).
  void updateDeviceSettingsForCurrentOS();
  bool moveProfilesOfRelocatedSystemApplications(const corv::StandardFolders& folders = corv::StandardFolders::system());
  static std::string systemPathForApplication(const std::string& name,
                                              const corv::StandardFolders& folders = corv::StandardFolders::system());
  static std::vector<std::string> applicationsOnSystemDomain(
      const corv::StandardFolders& folders = corv::StandardFolders::system());
  // Whether one of this object's live siblings (itself among them) with plug-in support has
  // profiles enabled.
  bool pluginProfilesEnabledForOneOrMoreDevices() const;

  // ---- running tasks (QBDravikDevice+Actions.cpp) ----
  // What runs the tasks of this object's controls (the wiring's), for the rooms above that
  // are not handed it when they are made (gestures, plug-ins).
  const DeviceTaskRunner& taskRunner() const { return wiring_.taskRunner(); }
  // The table of the stateful actions running on this object (RunningActionTable.h), which
  // the task runner fills and empties; the object hands it to the implementations it makes
  // with a handed maker (DeviceObjectExtras::implementationMakers).
  RunningActionTable& runningActions() { return runningActions_; }
  const RunningActionTable& runningActions() const { return runningActions_; }
  // Ends every running stateful action.
  void terminateAllRunningActions();

  // ---- setup passes ----
  // This object's setup passes (DeviceSetupPasses.h), made at the first pass asked for and
  // let go at its removal: what talks to the device runs as one of them. Their lines are the
  // library device's (DeviceLines.h), as those of its events are.
  DeviceSetupPasses& setupPasses();
  DeviceSetupPasses* existingSetupPasses() const { return setupPasses_.existing(); }
  // See HeldSetupPasses.
  bool outsideSetupPass() const { return setupPasses_.outsidePass(); }
  bool behindSetupPasses() const { return setupPasses_.behindPasses(); }
  QBActionProtocol* hasStatefulActionHandlerForTask(std::int32_t taskId) const { return runningActions_.find(taskId); }
  std::size_t statefulHandlerCount() const { return runningActions_.count(); }
  void decrementForegroundDetectorEnabledCount();
  void incrementForegroundDetectorEnabledCount();
  int foregroundDetectorEnabledCount() const { return foregroundDetectorEnabledCount_; }
  bool pendingApplicationSwitch() const { return pendingApplicationSwitch_; }
  void onGestureStartedDelayAppDetect(bool delayAppDetect);
  void onGestureEndedDelayAppDetect(bool delayAppDetect);
  // The gate in front of the profile switch: {"applicationPath", "bundleIdentifier",
  // "processIdentifier"}.
  void frontmostApplicationDidChangeContext(const plist::Dictionary& application, int context);
  void frontmostApplicationDidChange(const plist::Dictionary& application) {
    frontmostApplicationDidChangeContext(application, 0);
  }

 protected:
  QBDravikDevice(std::shared_ptr<vurov::IDevice> device, DeviceObjectWiring wiring);
  QBDravikDevice(std::uint32_t modelId, std::uint32_t unitId, DeviceObjectWiring wiring);

 private:
  // Asks for a read of the receiver's activity counters (see receiverPollTimerFired).
  void requestActivityRead();
  plist::Dictionary identityUserInfo() const;
  bool updateHasProfiles(const std::optional<plist::Dictionary>& stored);
  // The silent upgrade on settings already read; `profileKey` (optional) receives the key of
  // the stored profile that applies when one does.
  bool silentProfileCopyUpgradeWithStoredSettings(const std::string& path, const std::string& bundleId,
                                                  bool* profileFound, const std::optional<plist::Dictionary>& stored,
                                                  std::string* profileKey = nullptr);
  void writeStoredSettings(const plist::Dictionary& preferences) const;
  void writeStoredSettings(plist::Dictionary&& preferences) const;
  runloop::TimePoint hostNow() const;

  DeviceObjectWiring wiring_;
  bool hasProfiles_ = false;
  bool observingApplications_ = false;
  std::optional<runloop::TimePoint> lastMouseActivity_;
  runloop::SourceRef receiverPollTimer_;
  std::shared_ptr<vurov::IDevice> device_;
  unsigned lastActivityCounter_ = 0;
  bool activityChangedAtLastRead_ = false;
  std::optional<runloop::TimePoint> lastActivityRead_;
  bool activityReadPending_ = false;
  Implementations implementations_;
  std::atomic<bool> implementationsMade_{false};
  plist::Dictionary deviceProperties_;
  std::uint32_t tempModelId_ = 0;
  std::uint32_t tempUnitId_ = 0;
  mutable std::uint32_t generatedUnitId_ = 0;
  int foregroundDetectorEnabledCount_ = 1;
  bool pendingApplicationSwitch_ = false;
  std::string foregroundApplicationPath_;
  bool enableMouseOriginationTracking_ = false;
  bool velmorSupport_ = false;
  std::optional<bool> customOverlayEditedOnce_;
  std::string activeApplicationPath_;
  RunningActionTable runningActions_{*this};
  HeldSetupPasses setupPasses_;
};
