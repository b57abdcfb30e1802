#pragma once
// What the cross-computer adapter of one mouse (TravexDeviceMac) asks of the mouse's
// implementation and tells it: the mouse's identity and host channels, its configuration,
// the host switches and the pointer, and the facade's events for this mouse. The
// implementation gives the adapter itself as its sink when it makes it; the adapter knows
// nothing else of it.
//
// Everything runs on the agent's main thread.

#include <cstdint>
#include <string>

#include "CrossPlatform/travex/src/DeviceInfo.h"
#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"

class TravexDeviceSink {
 public:
  virtual ~TravexDeviceSink() = default;

  // ---- the mouse as the feature asks about it ----
  virtual corvane::travex::DeviceInfo deviceInfo() const = 0;
  virtual std::uint32_t currentHostIndex() const = 0;
  virtual std::uint32_t pairedHostIndex() const = 0;
  virtual std::string readCryptoIdentifier() const = 0;
  virtual bool deviceHasHidActivity() = 0;
  virtual corvane::travex::TravexDeviceConfiguration currentTravexDeviceConfiguration() = 0;

  // ---- what the feature asks the mouse to do ----
  virtual void onConfigurationChanged(const corvane::travex::TravexDeviceConfiguration* configuration) = 0;
  virtual bool switchDeviceToHost(int hostIndex) = 0;
  virtual bool switchKeyboardDeviceToHostKeyboardHostIndex(const corvane::travex::DeviceInfo* keyboard,
                                                           int keyboardHostIndex) = 0;
  virtual void setMousePointer(double x, double y) = 0;
  virtual void onPointerMovementY(int x, int y) = 0;
  virtual void onHostSwitchMagnetChangeDestinEnable(int origin, int destination, bool enable) = 0;

  // ---- the facade's events for this mouse ----
  virtual void OnAutoDiscoveryStarted(const corvane::travex::DeviceInfo* device) = 0;
  virtual void OnAutoDiscoveryUpdateHowManyHostsTotalHosts(const corvane::travex::DeviceInfo* device, int found,
                                                           int total) = 0;
  virtual void OnAutoDiscoveryStoppedTimedOutHowManyHostsTotalHosts(const corvane::travex::DeviceInfo* device,
                                                                    bool timedOut, int found, int total) = 0;
  virtual void onHostConnectedHostIndex(const std::string& hostId, std::uint32_t hostIndex) = 0;
  virtual void onHostDisconnectedHostIndex(const std::string& hostId, std::uint32_t hostIndex) = 0;
  virtual void onHostAddedIDHostName(const std::string& hostId, const std::string& hostName) = 0;
};
