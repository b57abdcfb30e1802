#pragma once
// The agent's view of one multi-host keyboard's per-host platforms (the multi-platform
// feature): the platform flags of each descriptor, each host's platform as a dictionary
// for the settings, platform names for display, and setting a host's platform.
//
// Platform flags are an unsigned 32-bit mask with one bit per operating-system family
// (0x0100 Windows ... 0x8000 webOS): descriptor byte 2 shifted left by byte 3 + 8, the
// shift taken modulo 32. Every call is a waiting feature request on the main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "CrossPlatform/vurov/Source/Feature4531MultiPlatform.h"
#include "Mac/Daemon/features/DeviceStrings.h"
#include "Platform/plist/Value.h"

class QBMultiPlatformInterface {
 public:
  // Null for an empty feature reference; otherwise refreshed once. The platforms' names are
  // the texts of `texts` (an empty lookup: std::invalid_argument).
  static std::unique_ptr<QBMultiPlatformInterface> initWithFeatureObject(
      std::shared_ptr<vurov::IFeature4531MultiPlatform> feature, device_strings::Lookup texts);

  // Reads the platforms and hosts again. A failed request ends it with the lists filled so
  // far; a device without descriptors (or hosts) leaves the previous list.
  void refresh();
  const plist::Array& platforms() const { return platforms_; }
  // One {"isPaired", "platformIndex", "platformFlags", "platformName"} per host slot; a
  // platform index outside the platform list gives flags 0 and an empty name.
  const plist::Array& hosts() const { return hosts_; }
  int currentHostIndex() const { return currentHostIndex_; }

  bool setHostToPlatform(short host, short platform) const;
  // The host that is talking to the device.
  bool setCurrentHostToPlatform(short platform) const;

  static std::uint32_t flagsForDescriptor(const std::vector<vurov::Byte>& descriptor);
  // The name of the flags' platforms, as `texts` translates the names it translates.
  static std::string nameForPlatformFlags(std::uint32_t flags, const device_strings::Lookup& texts);

  static constexpr short kTalkingHost = 0xFF;

 private:
  QBMultiPlatformInterface(std::shared_ptr<vurov::IFeature4531MultiPlatform> feature, device_strings::Lookup texts)
      : feature_(std::move(feature)), texts_(std::move(texts)) {}

  std::shared_ptr<vurov::IFeature4531MultiPlatform> feature_;
  const device_strings::Lookup texts_;
  plist::Array platforms_;
  plist::Array hosts_;
  int currentHostIndex_ = -1;
};
