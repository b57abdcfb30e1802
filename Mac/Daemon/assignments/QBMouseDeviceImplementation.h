#pragma once
// The generic mouse: every device whose name-and-type implementation reports a mouse
// gets it. It gives the three pointer defaults (secondary click, its button value, scroll
// direction) and swaps the left and right buttons on the device when the button value
// says so, writing only when the value changed since the last write. A class of another
// device type (the trackball) is the same under its own name, which its log lines carry.

#include <memory>
#include <string>

#include "Mac/Daemon/assignments/DeviceDefaultsTable.h"
#include "Mac/Daemon/features/QBCachedFeatureImplementation.h"

namespace assignments {

class QBMouseDeviceImplementation : public QBCachedFeatureImplementation {
 public:
  static constexpr const char* kClassName = "QBMouseDeviceImplementation";
  // The "secondaryClickValue" that swaps the left and right buttons.
  static constexpr int kSwappedButtons = 4;

  QBMouseDeviceImplementation(QBDravikDevice& device, const PerDeviceClassRow& row);
  ~QBMouseDeviceImplementation() override;

  int featureID() const override { return row_.pseudoId; }
  const char* className() const override { return row_.className.c_str(); }
  void onDeviceRemoved() override {}
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void onConnected(bool settingsRetained) override;
  void onDisconnected() override {}
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary* existingSettings) override;

  static int instanceCount(const std::string& className);

 protected:
  // Remaps a control to another on the device; false without a special-keys implementation
  // or when the device refused the write.
  virtual bool remapButtonToButton(std::uint32_t controlId, std::uint32_t target);

 private:
  QBDravikDevice& device_;
  const PerDeviceClassRow& row_;
};

const PerDeviceClassRow& mouseDeviceClass();
// Registers classes of this kind.
std::shared_ptr<QBFeatureImplementationProtocol> makeButtonSwapDevice(QBDravikDevice& device,
                                                                      const PerDeviceClassRow& row);

}  // namespace assignments
