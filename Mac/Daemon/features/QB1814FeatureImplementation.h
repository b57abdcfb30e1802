#pragma once
// Change host (feature 0x1814) for one device object: how many host slots the device has
// and which one it is on, which slot belongs to this computer ("pairedHostIndex" in the
// device settings, found at the first connection and forgotten when the device leaves
// for good), the cookie that marks that slot, and switching the device to another host.

#include "CrossPlatform/vurov/Source/Feature1814ChangeHost.h"
#include "Mac/Daemon/features/QBDeviceIdentity.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

class QB1814FeatureImplementation
    : public QBFeatureImplementationFrame<QB1814FeatureImplementation, vurov::IFeature1814ChangeHost,
                                          QBCachedFeatureImplementation>,
      public QBHostIndexSource {
 public:
  static constexpr int kFeatureID = 0x1814;
  static constexpr const char* kClassName = "QB1814FeatureImplementation";
  static constexpr const char* kDaemonKeyPairedHostIndex = "pairedHostIndex";
  static constexpr int kMaxCookies = 16;
  static constexpr int kHostsWithoutFeature = 3;

  using QBFeatureImplementationFrame::QBFeatureImplementationFrame;

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void onDeviceRemoved() override;
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override;
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;

  // The device object's host indexes: the slot the device is on, this computer's slot.
  int currentHostIndex() const override { return const_cast<QB1814FeatureImplementation*>(this)->currentHost(); }
  int pairedHostIndex() const override { return const_cast<QB1814FeatureImplementation*>(this)->pairedHost(); }

  bool switchToHost(int host);
  int currentHost();
  int nbHosts();
  int pairedHost();
  // The cookie that marks this computer's slot, from the running system's packed version.
  static int getCookie();
  static int cookieForPackedVersion(unsigned packedVersion);

 private:
  void storePairedHostIndex(int index);
};
