#pragma once
// The agent's adapter between one mouse's QBPDeviceImplementation and the cross-computer
// feature: the feature's view of the mouse (identity, configuration, host channels,
// crypto identifier) and what the feature asks of it (store a configuration, switch to
// another host, place the pointer), plus the facade's events for this mouse and the
// keyboard link's requests to switch its keyboard, handed to the owner through its sink
// (TravexDeviceSink). The owner creates it, subscribes it to the facade and deletes it.
//
// Everything runs on the agent's main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "CrossPlatform/travex/src/ITravexDevice.h"
#include "CrossPlatform/travex/src/TravexKeyboardLink.h"
#include "Mac/Daemon/travex/TravexDeviceSink.h"

class TravexDeviceMac : public corvane::travex::ITravexDevice,
                        public corvane::Subscriber<corvane::travex::ITravexKeyboardLink::HostSwitchEvents> {
 public:
  // Subscribing names the facade; the keyboard link has its own calls.
  using ITravexDevice::Subscribe;
  using ITravexDevice::Unsubscribe;

  explicit TravexDeviceMac(TravexDeviceSink* owner);
  ~TravexDeviceMac() override;
  TravexDeviceMac(const TravexDeviceMac&) = delete;
  TravexDeviceMac& operator=(const TravexDeviceMac&) = delete;

  // The facade's events; those of another mouse are dropped.
  void OnAutoDiscoveryStarted(const corvane::travex::DeviceInfo& device) override;
  void OnAutoDiscoveryUpdate(const corvane::travex::DeviceInfo& device, int found, int total) override;
  void OnAutoDiscoveryStopped(const corvane::travex::DeviceInfo& device, bool timedOut, int found, int total) override;
  void OnHostConnected(const corvane::travex::DeviceInfo& device, const std::string& hostId,
                       std::uint32_t hostIndex) override;
  void OnHostDisconnected(const corvane::travex::DeviceInfo& device, const std::string& hostId,
                          std::uint32_t hostIndex) override;
  void OnHostAdded(const corvane::travex::DeviceInfo& device, const std::string& hostId,
                   const std::string& hostName) override;

  // The keyboard link asks to switch the mouse's keyboard: the owner switches it.
  void OnKeyboardHostSwitch(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t keyboardHostIndex,
                            std::shared_ptr<bool> result) override;
  bool SubscribeToKeyboardLink(const std::shared_ptr<corvane::travex::TravexKeyboardLink>& link);
  void UnsubscribeFromKeyboardLink(const std::shared_ptr<corvane::travex::TravexKeyboardLink>& link);

  // The mouse as the feature asks about it.
  corvane::travex::DeviceInfo DeviceInfo() override;
  // Whether the device's identity was ever asked (and so kept): a device never announced
  // to the peer layer has nothing there to remove.
  bool HasKeptDeviceInfo() const { return m_deviceInfo.deviceId != 0 || m_deviceInfo.unitId != 0; }
  bool HasHidActivity() override;
  bool IsActive() override { return m_active; }
  corvane::travex::TravexDeviceConfiguration Configuration() override;
  void SetConfiguration(const corvane::travex::TravexDeviceConfiguration& configuration) override;
  bool SwitchToHost(std::uint32_t hostIndex) override;
  void SetMousePointer(float x, float y) override;
  std::uint32_t CurrentHostIndex() override;
  std::uint32_t CurrentPairedHostIndex() override;
  std::string ReadCryptoIdentifier() override;
  corvane::travex::PairedHostConfiguredStateEnum PairedHostConfiguredState() override { return m_configuredState; }
  void SetPairedHostConfiguredState(corvane::travex::PairedHostConfiguredStateEnum state) override {
    m_configuredState = state;
  }
  void OnPointerMovement(int x, int y) override;
  void HandleHostSwitchMagnetChange(int origin, int destination, bool enable) override;

  // The owner's view of the active flag: the mouse is on this computer and may switch away.
  void OnConnected();
  void OnDisconnected();
  void SetActive(bool active) { m_active = active; }

 private:
  // Whether the event's device is this mouse, by the cache as it stands.
  bool IsThisDevice(const corvane::travex::DeviceInfo& device) const { return m_deviceInfo.Equals(device); }

  TravexDeviceSink* m_owner;
  corvane::travex::DeviceInfo m_deviceInfo;
  corvane::travex::PairedHostConfiguredStateEnum m_configuredState =
      corvane::travex::PairedHostConfiguredStateNotDetermined;
  bool m_active = false;
};
