#pragma once
// One mouse's part in cross-computer control on this computer. The peer ties the agent's
// adapter (ITravexDevice), the peer layer's record of the mouse (orsolo::Device) and the
// feature's jobs and control messages together:
//
//   life cycle     the record is set up (started) once the channel is known, the session
//                  is active, the mouse has connected and its crypto identifier is known,
//                  and torn down (stopped) when any of them goes or changes
//   messages       control messages to and from the other computers, the exchange and
//                  merge of the configuration, host connection events
//   discovery      the discovery and recovery jobs, at most one at a time
//   switching      switch zones at the screen edges and the host switch
//
// Everything runs on the main thread; the peer layer's events reach it through its proxy.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/Producer.h"
#include "CrossPlatform/travex/lib/core_cpp/Subscriber.h"
#include "CrossPlatform/travex/src/TravexClock.h"
#include "CrossPlatform/travex/src/ControlMessage.h"
#include "CrossPlatform/travex/src/DeviceInfo.h"
#include "CrossPlatform/travex/src/IAutoDiscoveryEvents.h"
#include "CrossPlatform/travex/src/ITravexDevice.h"
#include "CrossPlatform/travex/src/JobTarget.h"
#include "CrossPlatform/travex/src/RecoveryRetry.h"
#include "Platform/net/Buffer.h"
#include "Platform/runloop/RunLoop.h"
#include "Platform/secrets/SecretStore.h"

namespace corvane::orsolo {
class Device;
class HostContext;
}

namespace corvane::travex {

class TravexDevicePeerEventProxy;
class TravexSwitchZone;
struct TravexHostEnvironment;

// The last known channel of each device, kept by the owner of the device peers (the
// facade) for as long as it lives, and handed to every peer it makes (main thread only).
class PairedHostIndexCache {
 public:
  PairedHostIndexCache() { m_indices.max_load_factor(1.0f); }
  void Remember(const DeviceInfo& device, std::uint32_t hostIndex) { m_indices[device] = hostIndex; }
  // The device's last known channel; none when it never had one here.
  std::optional<std::uint32_t> Find(const DeviceInfo& device) const {
    auto found = m_indices.find(device);
    if (found == m_indices.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::unordered_map<DeviceInfo, std::uint32_t, Hash, EqualsTo> m_indices;
};

class TravexDevicePeer : public Producer<ITravexDevicePeerEvents>,
                         public Subscriber<IAutoDiscoveryEvents>,
                         public JobTarget<TravexDevicePeer> {
 public:
  // What traces show in place of a known crypto identifier.
  static constexpr const char* kMaskedIdentifier = "<hidden>";
  // The least time between two writes of the last connect time to the defaults file; the
  // latest time waiting for its turn is written when the spacing has passed (or when the
  // peer goes).
  static constexpr runloop::Duration kLastConnectTimeSpacing = std::chrono::seconds(1);

  // `clock` (its facade's, never empty) stamps the changes the peer makes to the device's
  // configuration; `pairedHostIndices` (its facade's, never null) keeps the devices' last
  // known channels (std::invalid_argument otherwise); `mainLoop` (its facade's) runs the
  // peer's jobs and those of its discovery passes in `context` (its facade's too).
  TravexDevicePeer(ITravexDevice* device, bool sessionActive, MillisecondsClock clock,
                   std::shared_ptr<PairedHostIndexCache> pairedHostIndices, runloop::RunLoop& mainLoop,
                   ::corvane::IoC::Context& context);
  ~TravexDevicePeer() override;

  // Discovery relayed to the facade.
  void OnAutoDiscoveryStarted(const DeviceInfo& device) override;
  void OnAutoDiscoveryStopped(const DeviceInfo& device, int completed, int total) override;
  void OnAutoDiscoveryUpdate(const DeviceInfo& device, const std::string& hostId, int completed, int total) override;

  // The peer layer's events, on the main thread.
  virtual void HandleDeviceData(std::uint32_t channel, const std::shared_ptr<net::Buffer>& payload);
  virtual void HandleDevicePeerConnected(std::uint32_t channel, const std::string& hostId);
  virtual void HandleDevicePeerDisconnected(std::uint32_t channel, const std::string& hostId);
  virtual void HandleDeviceDisabled();

  // Life cycle.
  void AttemptStart();
  void Stop();
  void DeviceConnect();
  void SessionDidBecomeActive();
  void SessionDidResignActive();
  void SetLastConnectTime(std::int64_t seconds);
  bool SetPairedHostIndex(std::uint32_t hostIndex);
  std::uint32_t CurrentOrLastKnownPairedHostIndex() const;
  std::vector<std::uint8_t> CryptoIdentifier() const;
  void SetOrsoloPeers();
  std::string LastConnectTimePersistenceKey() const;
  std::string CryptoIdentifierPersistenceKey() const;
  bool IsStarted() const { return m_started; }
  std::int64_t LastConnectTime() const { return m_lastConnectTime; }

  // Control messages and the configuration exchange.
  bool WriteMessage(std::uint32_t hostIndex, MessageId id, ContentType contentType, const std::string& text);
  void HandleTextMessage(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t channel);
  static std::string JSonFromMessage(const std::uint8_t* bytes, std::uint32_t length);
  void HandleConfigMessage(MessageId id, std::uint32_t senderHostIndex, const std::string& text);
  void SendConfigurationToHost(const std::string& hostId, const TravexDeviceConfiguration& configuration);
  void SendConfigurationToAllHosts(const TravexDeviceConfiguration& configuration);
  void EnsureCurrentConfiguredHost(TravexDeviceConfiguration& configuration);
  void ProduceHostAddedEvents(TravexDeviceConfiguration& received, TravexDeviceConfiguration& own);
  void NotifyConfigurationReceived(const std::string& hostId);
  bool IsConnectedToHost(const std::string& hostId);
  std::set<std::string> RemoteHosts();
  void FireHostConnectedStateEvents();
  void SynchronizeSettingsWhenConnected(bool synchronize);

  // Discovery and recovery.
  void StartDiscovery(bool force);
  void StopDiscovery();
  bool IsDiscovering();
  bool IsRecovering();
  void StartRecoveryMode();
  // The recovery job's end: `hostsBack` when every host it waited for is connected (or it
  // had none to wait for); otherwise the recovery runs again after its back-off, while the
  // peer is started and a host is still not connected.
  void RecoveryEnded(bool hostsBack);
  const RecoveryRetry& Retry() const { return m_recoveryRetry; }

  // Switch zones and the host switch.
  bool UpdateSwitchZones(TravexDeviceConfiguration& configuration);
  void LogSwitchZones();
  void OnPointerMovement(int x, int y, double vx, double vy);
  void AttemptHostSwitch(const std::string& targetHostId, const Point& point, bool hotCorner, const std::string& edge,
                         bool dynamicBridge);
  void PerformHostSwitch(const std::string& targetHostId, const Point& point, const std::string& edge);
  bool SendPointerData(const std::string& targetHostId, const Point& point, const std::string& edge);
  void HandleHostSwitchMessage(std::uint32_t senderHostIndex, const std::string& text);
  void OnHostSwitchMagnetChange(std::uint32_t deviceId, std::uint32_t unitId, int origin, int desired, bool enable);
  void SendHostSwitchMagnetChangeToHost(std::uint32_t targetHostIndex, const TravexDeviceConfiguration& configuration,
                                        const DeviceInfo& device, int origin, int desired, bool enable);
  void HandleHostSwitchMagnetChangeMessage(std::uint32_t senderHostIndex, const std::string& text);
  const std::vector<std::shared_ptr<TravexSwitchZone>>& SwitchZones() const { return m_switchZones; }

  const DeviceInfo& Info() const { return m_deviceInfo; }
  ITravexDevice* Device() const { return m_device; }

 private:
  using ContentHandler = std::function<void(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t channel)>;

  orsolo::HostContext& Layer() const;
  // The recovery runs again once the retry's back-off has passed.
  void ScheduleRecoveryRetry();
  std::shared_ptr<orsolo::Device> OrsoloDevice() const;
  const char* MaskedIdentifier() const;
  // The facade of the current container context.
  std::shared_ptr<ITravex> Feature() const;
  std::string ThisHostId() const;
  // The identifier kept for the device: the credential store's, else one left in the
  // defaults (which moves into the store); "err" when there is none, or when the store has
  // not read it yet (it is taken up once read, StoredCryptoIdentifierRead).
  std::string StoredCryptoIdentifier();
  std::string TakeStoredCryptoIdentifier(const std::optional<std::vector<std::uint8_t>>& kept);
  void StoredCryptoIdentifierRead(const secrets::SecretStore::Reading& reading);
  // The copy an older run left in the defaults, which moves into `store`: the copy goes
  // once the store has kept it (LeftCryptoIdentifierStored).
  std::string LeftCryptoIdentifier(secrets::SecretStore* store);
  void LeftCryptoIdentifierStored(const std::string& key, const std::string& moved,
                                  const std::optional<std::string>& failure);
  void LogBridges(const char* title, TravexDeviceConfiguration& configuration);
  // Writes the last connect time to the defaults now, or once the spacing since the last
  // write has passed: a flapping link connects many times a second, and each write
  // replaces the whole defaults file.
  void StoreLastConnectTime();
  void WriteLastConnectTime();

  std::map<std::uint32_t, ContentHandler> m_contentHandlers;
  ITravexDevice* m_device;
  DeviceInfo m_deviceInfo;
  std::uint32_t m_pairedHostIndex;
  bool m_synchronizeSettingsWhenConnected = false;
  std::int64_t m_lastConnectTime = 0;
  std::string m_cryptoIdentifier;
  bool m_sessionActive;
  MillisecondsClock m_clock;
  std::shared_ptr<PairedHostIndexCache> m_pairedHostIndices;
  bool m_started = false;
  std::vector<std::shared_ptr<TravexSwitchZone>> m_switchZones;
  std::shared_ptr<TravexDevicePeerEventProxy> m_eventHandler;
  std::shared_ptr<TravexHostEnvironment> m_environment;
  // Built after the JobTarget base, whose loop it runs on.
  RecoveryRetry m_recoveryRetry{MainLoop()};
  // When the last connect time was last written (on the main loop's clock), and the
  // timer of a write that waits for the spacing.
  std::optional<runloop::TimePoint> m_lastConnectTimeWritten;
  runloop::SourceRef m_lastConnectTimeWrite;
};

}  // namespace corvane::travex
