#pragma once
// The feature's facade: one per container context. It keeps one device peer per mouse
// the agent reports, hands the pointer's movement to them, relays their discovery events
// and the host events to the agent's adapters, places the pointer of a mouse that arrives
// from another computer, and follows this computer's session and displays.

#include <map>
#include <span>
#include <memory>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/Producer.h"
#include "CrossPlatform/travex/lib/core_cpp/Subscriber.h"
#include "CrossPlatform/travex/src/DisplayChangeCallbackManager.h"
#include "CrossPlatform/travex/src/IAutoDiscoveryEvents.h"
#include "CrossPlatform/travex/src/ITravex.h"
#include "CrossPlatform/travex/src/ITravexDevice.h"
#include "CrossPlatform/travex/src/ITravexKeyboardLink.h"

namespace corvane::travex {

class TravexDevicePeer;
class TravexKeyboardLink;

class Travex : public std::enable_shared_from_this<Travex>,
               public ITravex,
               public Producer<ITravex::Events>,
               public Subscriber<ITravexDevicePeerEvents>,
               public Subscriber<DisplayChangeEvents>,
               public Subscriber<ITravexKeyboardLink::HostSwitchMagnetEvents> {
 public:
  explicit Travex(bool sessionActive = true);
  ~Travex() override;

  // Once the facade is shared, in its computer's container context: the mouse monitor's
  // moves come to the facade on the main thread, and the peer layer's global packets to
  // the clipboard. Both routes hold the facade weakly: once it is gone they do nothing.
  void Start();

  void SetHostId(const std::string& hostId) { m_hostId = hostId; }
  bool IsHostIdInitialized() const { return !m_hostId.empty(); }

  // ITravex.
  ITravexDevice* GetDevice(const DeviceInfo& device) override;
  std::string HostId() const override { return m_hostId; }
  void EnableCloudDiscovery() override;
  void ProduceHostAddedEvent(const DeviceInfo& device, const std::string& hostId, const std::string& hostName) override;
  void ProduceHostConnectedEvent(const DeviceInfo& device, const std::string& hostId, std::uint32_t hostIndex,
                                 bool connected) override;
  void RepositionCursor(const TravexHostSwitchMessage& message) override;
  void ResetVelocityFilters() override;
  void AttemptHostSwitch(ITravexDevice* device, const std::string& targetHostId, const Point& point, bool hotCorner,
                         const std::string& edge) override;

  // The agent's calls for one mouse.
  void DeviceConnect(ITravexDevice* device);
  void DeviceRemoved(ITravexDevice* device);
  // Ends every mouse's peer: the program's end, before its host of the peer layer goes.
  void DropDevices();
  TravexDeviceConfiguration DefaultDeviceConfiguration(const DeviceInfo& device, const std::string& busType,
                                                       std::int32_t numberOfHosts, std::uint32_t currentHost,
                                                       const std::string& hostId);
  bool SetPairedHostIndex(ITravexDevice* device, std::uint32_t hostIndex);
  bool UpdateSwitchZones(ITravexDevice* device, TravexDeviceConfiguration& configuration);
  void StartDiscovery(ITravexDevice* device, int unused, bool force);
  void StopDiscovery(ITravexDevice* device);
  bool IsConnectedToHost(ITravexDevice* device, const std::string& hostId);
  void AttemptSendConfigToAllHosts(ITravexDevice* device);
  // Ends the device's place among its computers: its peer stops and its record goes.
  void DisconnectFromAllHosts(ITravexDevice* device);
  void FireHostConnectedStateEvents(ITravexDevice* device);
  void SynchronizeSettingsWhenConnected(ITravexDevice* device, bool synchronize);
  void SessionDidBecomeActive();
  void SessionDidResignActive();
  // This computer's host name up to the first dot.
  std::string currentHostOnly() const;

  // The mouse monitor's report, on the main thread.
  void OnPointerMovement(int x, int y, double vx, double vy);
  // The mouse monitor's last move to every mouse and its peer, once per move.
  void MouseEventCallback();
  // A global packet from `hostId` (a thread of the peer layer): its clipboard message goes
  // to the main thread.
  void HandlePacket(const std::string& hostId, std::span<const std::uint8_t> packet);

  // Relayed from the peers and the display watcher.
  void OnAutoDiscoveryStarted(const DeviceInfo& device) override;
  void OnAutoDiscoveryStopped(const DeviceInfo& device, int completed, int total) override;
  void OnAutoDiscoveryUpdate(const DeviceInfo& device, const std::string& hostId, int completed, int total) override;
  void OnDisplayDidChange() override;
  // A mouse's keyboard magnet changed here: its peer tells the other computers.
  void OnHostSwitchMagnetChange(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t originChannel,
                                std::int32_t desiredChannel, bool enable) override;
  // The magnet changes of a mouse's keyboard link come to the facade.
  bool SubscribeToKeyboardLink(const std::shared_ptr<TravexKeyboardLink>& link);

  TravexDevicePeer* Peer(const DeviceInfo& device);

 private:
  TravexDevicePeer& PeerFor(ITravexDevice* device);

  std::string m_hostId;
  bool m_sessionActive;
  // The container context of this computer, where main-thread work of the facade runs.
  ::corvane::IoC::Context* m_context;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<TravexDevicePeer>> m_peers;
};

}  // namespace corvane::travex
