#pragma once
// What a feature implementation asks of the device object that holds it: the device's
// identity and library device, its sibling implementations, the properties the
// implementations share, its settings, the plug-ins it registers, and where the
// implementation reports to the agent and follows the frontmost application. The device
// object (QBDravikDevice) realises it and hands itself to each implementation it makes.
//
// Implementations of the rooms above the device objects that need the device object
// itself reach it through deviceObject(); the implementations here never do.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "Mac/Common/FoundationAdditions/NSFileManager+CorvaneAdditions.h"
#include "Mac/Daemon/features/FeatureReportSink.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/ForegroundApplicationWatch.h"
#include "Mac/Daemon/features/QBFeatureImplementationProtocol.h"
#include "Platform/plist/Value.h"

class QBDravikDevice;
class QBGestureHandlerFactory;
class QBPluginHost;
class QBSettingsManager;
class WheelServices;

// The agent's bus types (busType()).
enum QBBusType : int { kQBBusUnknown = 0, kQBBusBluetooth = 1, kQBBusTavrin = 2, kQBBusUSB = 3, kQBBusTavrinReady = 4,
                       kQBBusKestrin = 5 };

class FeatureDeviceServices {
 public:
  virtual ~FeatureDeviceServices() = default;

  // ---- identity ----
  virtual std::uint32_t productId() const = 0;
  virtual std::uint32_t modelId() const = 0;
  virtual std::uint32_t unitId() const = 0;
  virtual std::uint32_t extendedModelId() const = 0;
  virtual std::string deviceName() const = 0;
  virtual int busType() const = 0;
  virtual std::string busTypeString() const = 0;
  virtual bool isConnected() const = 0;
  virtual bool isVelmorSupport() const = 0;
  virtual bool capsLockState() const = 0;
  virtual bool isCapsLockMenuBarIconEnabled() const = 0;
  // The library device; null for an object that stands for a device that is away.
  virtual std::shared_ptr<vurov::IDevice> internalDevicePtr() const = 0;
  virtual std::shared_ptr<vurov::IFeature> feature_by_id(unsigned featureId) const = 0;
  // A handle that expires with the device object.
  virtual std::weak_ptr<FeatureDeviceServices> weakFeatureDevice() = 0;

  // ---- what the implementations share ----
  virtual QBFeatureImplementationProtocol* getFeatureImplementationForFeatureID(int featureId) const = 0;
  virtual plist::Dictionary& deviceProperties() = 0;

  // ---- settings ----
  // The settings store the device object was handed, for the stored settings of other
  // keys, units or the global settings.
  virtual QBSettingsManager& settingsStore() const = 0;
  virtual std::optional<plist::Dictionary> storedSettings() const = 0;
  virtual std::optional<plist::Dictionary> currentDeviceSettings() const = 0;
  virtual void updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& preferences,
                                                              const std::string& path, const std::string& group) = 0;
  virtual plist::Dictionary applicationSpecificSettingsForAppPathForSettingsGroupWithExistingSettings(
      const plist::Dictionary& preferences, const std::string& path, const std::string& group,
      const plist::Dictionary& stored) const = 0;
  virtual plist::Dictionary purifyProfileSettings(const plist::Dictionary& settings) const = 0;
  virtual const std::string& currentActiveApplicationPath() const = 0;

  // ---- plug-ins ----
  virtual void registerNativePlugins(const corv::StandardFolders& folders = corv::StandardFolders::system()) = 0;
  virtual void registerNativePlugin(const std::string& path) = 0;

  // ---- the other device objects ----
  // Whether some live device object (this one among them) satisfies `predicate`.
  virtual bool anyLiveDeviceObject(const std::function<bool(FeatureDeviceServices&)>& predicate) const = 0;
  // Whether a live device object of this model id and unit id is on the bus type.
  virtual bool isAlsoLiveOnBusType(int busType) const = 0;

  // Connects the device object again (its implementations and a setup round).
  virtual void onConnected(bool settingsRetained) = 0;

  // ---- where the implementations report and what they follow ----
  virtual FeatureReportSink& agentReports() = 0;
  virtual ForegroundApplicationWatch& foregroundApplications() = 0;
  // What the implementations ask of the agent beyond the device object: the services the
  // agent's composition handed the device object.
  virtual QBFeatureServices& featureServices() const = 0;
  // The loop the device object runs on: that of its feature services.
  runloop::RunLoop& mainLoop() const { return featureServices().mainLoop(); }
  // The centre the device object posts its notifications to: that of its feature services.
  DeviceNotificationCenter& deviceNotifications() const { return featureServices().deviceNotifications(); }
  // The plug-in host the device object was handed.
  virtual QBPluginHost& pluginHost() const = 0;
  // What the implementations' wheel handlers post through and ask about Shift.
  virtual WheelServices& wheelServices() const = 0;
  // The table of gesture handler classes the device object was handed, which the
  // implementations and gesture objects of the rooms above make their handlers from.
  virtual const QBGestureHandlerFactory& gestureHandlers() const = 0;

  // The device object itself, for implementations of the rooms above it.
  virtual QBDravikDevice& deviceObject() = 0;
};
