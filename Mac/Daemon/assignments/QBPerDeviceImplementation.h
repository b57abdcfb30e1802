#pragma once
// The frame of every per-device class: an agent feature implementation registered under a
// pseudo feature id that accepts the devices of its model and gives the model's default
// settings from its table. A class with behaviour of its own derives from it and
// overrides the operations it acts on; a class that is only data is a row and a table.
//
//   entry             classes.add(row) once per class, from its source file's entry
//                     (PerDeviceClassEntries.h), called by BuiltInPerDeviceClasses.cpp
//   acceptance        the row's required feature present and not hidden from software,
//                     then the model id (a class without models accepts nothing)
//   initWithDevice    publishes the task-type map under "buttonTaskAssignments"
//   defaults          DeviceDefaultsBuilder over the row's table, anew on every call
//   corrections       the table's reset task and removed offers

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/assignments/DeviceDefaultsTable.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/features/QBFeatureImplementationProtocol.h"

class QBDravikDevice;

namespace assignments {

class QBPerDeviceImplementation : public QBFeatureImplementationProtocol {
 public:
  QBPerDeviceImplementation(QBDravikDevice& device, const PerDeviceClassRow& row);
  ~QBPerDeviceImplementation() override;

  static bool isFeatureSupportedForDravikDevice(const PerDeviceClassRow& row, QBDravikDevice& device);

  int featureID() const override { return row_.pseudoId; }
  const char* className() const override { return row_.className.c_str(); }
  void onDeviceRemoved() override {}
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void onConnected(bool settingsRetained) override;
  void onDisconnected() override {}
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary* existingSettings) override;
  std::optional<plist::Array> removedDeviceSettings() override;
  std::optional<plist::Array> changedDeviceSettings(const plist::Dictionary& existing) override;
  std::optional<plist::Dictionary> defaultNewProfileSettings(const plist::Dictionary& deviceSettings) override;

  // Live instances counted under a class's counter name (diagnosis only; main thread).
  static int instanceCount(const std::string& counterName);

 protected:
  // The log text naming an operation of the class: "C::operation" or "-[C selector]".
  std::string operationText(const char* operation, const char* selector) const;
  QBDravikDevice& dravikDevice() const { return device_; }
  const PerDeviceClassRow& row() const { return row_; }

 private:
  QBDravikDevice& device_;
  const PerDeviceClassRow& row_;
};

using PerDeviceMaker =
    std::function<std::shared_ptr<QBFeatureImplementationProtocol>(QBDravikDevice&, const PerDeviceClassRow&)>;

// A table of per-device classes: each row with the maker of its class, in the order entered.
class PerDeviceClasses {
 public:
  // Enters the row's class; `maker` builds a class with behaviour of its own (default: the
  // plain frame). The row must live as long as the table. Returns true, so that a file's
  // entry can chain its rows.
  bool add(const PerDeviceClassRow& row, PerDeviceMaker maker = {});
  const std::vector<const PerDeviceClassRow*>& rows() const { return rows_; }
  // A new instance of the row's class for the device (the plain frame for a row not entered).
  std::shared_ptr<QBFeatureImplementationProtocol> make(const PerDeviceClassRow& row, QBDravikDevice& device) const;

 private:
  std::vector<const PerDeviceClassRow*> rows_;
  std::map<const PerDeviceClassRow*, PerDeviceMaker> makers_;
};

// The agent's per-device classes, entered by their files (BuiltInPerDeviceClasses.cpp).
const PerDeviceClasses& builtInPerDeviceClasses();

// A new instance of the row's class for the device, made as the feature table makes it
// (tests and tools that build a model's defaults without a device behind the object).
std::shared_ptr<QBFeatureImplementationProtocol> makePerDeviceInstance(const PerDeviceClassRow& row,
                                                                       QBDravikDevice& device);

// The built-in rows, in the order entered (tests check one class per id).
const std::vector<const PerDeviceClassRow*>& registeredPerDeviceClasses();

// The feature implementation class of the row, under its pseudo id: it accepts the row's
// devices and makes its instances as makePerDeviceInstance does.
QBFeatureImplementationClass perDeviceFeatureClass(const PerDeviceClassRow& row);

}  // namespace assignments
