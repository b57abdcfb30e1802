#pragma once
// Device name and type (feature 0x0005) for one device object: the device's type byte and
// marketing name, read when the implementation is created and again at every connection,
// and kept across disconnections. The per-device classes that serve every device of a
// type (the generic mouse) ask the type; notices show the name without the maker's brand.

#include <optional>
#include <string>

#include "CrossPlatform/vurov/Source/Feature0005DeviceNameType.h"
#include "Mac/Daemon/features/QBDeviceIdentity.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

class QB0005FeatureImplementation
    : public QBFeatureImplementationFrame<QB0005FeatureImplementation, vurov::IFeature0005DeviceNameType>,
      public QBDeviceTypeSource {
 public:
  static constexpr int kFeatureID = 0x0005;
  static constexpr const char* kClassName = "QB0005FeatureImplementation";
  static constexpr const char* kDaemonKeyDeviceName = "deviceName";
  static constexpr int kUnknownType = 255;

  explicit QB0005FeatureImplementation(FeatureDeviceServices& device);

  static bool isFeatureSupportedForDravikDevice(FeatureDeviceServices& device);
  void onConnected(bool settingsRetained) override;
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;

  // The type byte (3 a mouse, 5 a trackball); 255 while it could not be read.
  int getDeviceType() const { return deviceType_; }
  int deviceType() const override { return deviceType_; }
  // The name as read, without trailing blanks, control characters or zero bytes; empty
  // while it could not be read.
  const std::string& getDeviceName() const { return deviceName_; }

  // The name shown to the user: the maker's brand removed.
  static std::optional<std::string> createFilteredName(const std::optional<std::string>& name);
  // The shown name of the device's name as this feature read it; none when the device has
  // no name implementation.
  static std::optional<std::string> filteredNameOf(FeatureDeviceServices& device);
  // `name` without the trailing bytes that are not graphic characters.
  static std::string trimmedName(std::string name);

 private:
  int deviceType_ = kUnknownType;
  std::string deviceName_;
};
