#pragma once
// Hosts information (feature 0x1815) for one device object: the device's host slots kept in
// the device settings (names, systems, which one is this computer), this computer's system
// written to its slot, the slot named after the computer when the device is connected
// through one of the maker's receivers, and the rename, swap and delete commands the
// settings window leaves in the settings.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CrossPlatform/vurov/Source/Feature1815HostsInfos.h"
#include "Mac/Daemon/features/hosts/QBHostsInfoInterface.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

class QB1815FeatureImplementation
    : public QBFeatureImplementationFrame<QB1815FeatureImplementation, vurov::IFeature1815HostsInfos,
                                          QBCachedFeatureImplementation> {
 public:
  static constexpr int kFeatureID = 0x1815;
  static constexpr const char* kClassName = "QB1815FeatureImplementation";
  static constexpr const char* kDaemonKeyHostsInfo = "hostsInfo";
  static constexpr const char* kCommandBlockKey = "CommandBlock";

  explicit QB1815FeatureImplementation(FeatureDeviceServices& device);
  ~QB1815FeatureImplementation() override;

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override {
    return plist::Dictionary{};
  }

  // Blanks become "-"; ASCII letters, digits and "-" stay; other ASCII characters go;
  // bytes past ASCII stay.
  static std::string compliantHostName(const std::string& name);
  // Whether a stored slot's name, in its compliant form, equals `name` ignoring case; the
  // slot's position through `index`.
  bool hasHostNameOutCurrentHostIndex(const std::string& name, std::int32_t* index) const;

  // Names the slot in use after the computer when the names differ (done at connection
  // for devices on a receiver).
  void setHostNameFromComputerName(const std::optional<plist::Array>& hosts);
  // Stores the device's slots (or, without them, the stored ones with no slot current);
  // answers what it stored.
  std::optional<plist::Array> refreshDeviceSettingsWithLatestHostInfo();

 private:
  void processCommandBlock(const plist::Dictionary& block);
  void storeHosts(const plist::Array& hosts);

  std::unique_ptr<QBHostsInfoInterface> hostsInfo_;
};
