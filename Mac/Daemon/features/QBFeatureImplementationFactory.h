#pragma once
// A table of feature-implementation classes by feature id. Each room holding
// implementation classes lists them in a table of its own (BuiltInFeatureClasses.h and its
// kin in the rooms above); the agent's composition makes its table from those and hands it
// down, and a test makes one of the classes it needs. The device object asks for one new
// implementation per registered id, in ascending id order (so the firmware-information
// implementation, 0x0003, comes first and every real feature before the per-device pseudo
// ids 0x6502-0x6545).

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "CrossPlatform/vurov/Source/IDevice.h"
#include "Mac/Daemon/features/FeatureDeviceServices.h"
#include "Mac/Daemon/features/QBFeatureImplementationProtocol.h"

// What the registry knows of one implementation class.
struct QBFeatureImplementationClass {
  using SupportTest = std::function<bool(FeatureDeviceServices&)>;
  using Maker = std::function<std::shared_ptr<QBFeatureImplementationProtocol>(FeatureDeviceServices&)>;

  std::string name;
  int featureID = 0;
  SupportTest isFeatureSupportedForDravikDevice;
  Maker initWithDevice;

  // The record of class T: T::kFeatureID, T::isFeatureSupportedForDravikDevice(device),
  // and T's constructor from the device object. A class of a room above the device objects
  // that takes the device object itself is given it (FeatureDeviceServices::deviceObject).
  // A class that needs more than the device object (T::kMadeOnlyByAHandedMaker) has no
  // maker in its record: it is made only by the maker its device objects are handed
  // (DeviceObjectExtras::implementationMakers).
  template <class T>
  static QBFeatureImplementationClass of(std::string name) {
    QBFeatureImplementationClass record{std::move(name), T::kFeatureID,
                                        [](FeatureDeviceServices& device) {
                                          if constexpr (requires { T::isFeatureSupportedForDravikDevice(device); })
                                            return T::isFeatureSupportedForDravikDevice(device);
                                          else
                                            return T::isFeatureSupportedForDravikDevice(device.deviceObject());
                                        },
                                        nullptr};
    if constexpr (std::is_constructible_v<T, FeatureDeviceServices&>)
      record.initWithDevice = [](FeatureDeviceServices& device) -> std::shared_ptr<QBFeatureImplementationProtocol> {
        return std::make_shared<T>(device);
      };
    else if constexpr (requires(FeatureDeviceServices& device) { T(device.deviceObject()); })
      record.initWithDevice = [](FeatureDeviceServices& device) -> std::shared_ptr<QBFeatureImplementationProtocol> {
        return std::make_shared<T>(device.deviceObject());
      };
    else
      static_assert(T::kMadeOnlyByAHandedMaker, "a class made from more than its device object says so");
    return record;
  }
};

class QBFeatureImplementationFactory {
 public:
  // A table with no class in it.
  QBFeatureImplementationFactory() = default;
  // A table holding the classes of `tables`, each under its featureID, registered in order.
  explicit QBFeatureImplementationFactory(std::initializer_list<std::vector<QBFeatureImplementationClass>> tables);
  QBFeatureImplementationFactory(const QBFeatureImplementationFactory&) = delete;
  QBFeatureImplementationFactory& operator=(const QBFeatureImplementationFactory&) = delete;

  // A later registration under the same id replaces the earlier one.
  void registerFeatureImplementationClassForFeature(QBFeatureImplementationClass cls, int featureId);
  // Removes a registration (tests that register classes of their own).
  void unregisterFeature(int featureId);
  // Every registered id, in no particular order.
  std::vector<int> implementedFeatureIds() const;
  // A new implementation for the device object, or null: no device object, no class
  // under the id, a class that does not accept the device, or one without a maker of its
  // own when none is `handed`. A handed maker makes it in place of the class's own. The
  // library device is the caller's and is not consulted.
  std::shared_ptr<QBFeatureImplementationProtocol> newFeatureImplementationWithDeviceWithDravikDevice(
      int featureId, const std::shared_ptr<vurov::IDevice>& device, FeatureDeviceServices* dravikDevice,
      const QBFeatureImplementationClass::Maker* handed = nullptr) const;

 private:
  mutable std::mutex mutex_;
  std::map<int, QBFeatureImplementationClass> classes_;
};
