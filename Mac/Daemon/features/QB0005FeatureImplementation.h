#pragma once
// Device name and type (feature 0x0005) for one device object: the device's type byte,
// read when the implementation is created and again at a connection while it is unknown.
// The per-device classes that serve every device of a type (the generic mouse) ask it.

#include "CrossPlatform/vurov/Source/Feature0005DeviceNameType.h"
#include "Mac/Daemon/devices/QBDeviceIdentity.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

class QB0005FeatureImplementation
    : public QBFeatureImplementationFrame<QB0005FeatureImplementation, vurov::IFeature0005DeviceNameType>,
      public QBDeviceTypeSource {
 public:
  static constexpr int kFeatureID = 0x0005;
  static constexpr const char* kClassName = "QB0005FeatureImplementation";
  static constexpr int kUnknownType = 255;

  explicit QB0005FeatureImplementation(QBDravikDevice& device);

  void onConnected(bool settingsRetained) override;

  // The type byte (3 a mouse, 5 a trackball); 255 while it could not be read.
  int getDeviceType() const { return deviceType_; }
  int deviceType() const override { return deviceType_; }

 private:
  void readDeviceType();
  int deviceType_ = kUnknownType;
};
