#pragma once
// The feature's facade: one per container context. It keeps one device peer per mouse
// the agent reports, hands the pointer's movement to them, relays their discovery events
// and the host events to the agent's adapters, places the pointer of a mouse that arrives
// from another computer, and follows this computer's session and displays.

#include <functional>
#include <map>
#include <span>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/ISystemInfo.h"
#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/Producer.h"
#include "CrossPlatform/travex/lib/core_cpp/Subscriber.h"
#include "CrossPlatform/travex/src/DisplayChangeCallbackManager.h"
#include "CrossPlatform/travex/src/IAutoDiscoveryEvents.h"
#include "CrossPlatform/travex/src/ITravex.h"
#include "CrossPlatform/travex/src/ITravexDevice.h"
#include "CrossPlatform/travex/src/ITravexKeyboardLink.h"
#include "CrossPlatform/travex/src/JobTarget.h"
#include "CrossPlatform/travex/src/TravexClock.h"
#include "Platform/net/AdapterAddresses.h"
#include "Platform/net/SocketAddress.h"

namespace corvane::orsolo {
class Initializer;
}

namespace corvane::travex {

class MouseMonitorThread;
class PairedHostIndexCache;
class TravexDevicePeer;
class TravexKeyboardLink;
struct TravexHostEnvironment;

class Travex : public std::enable_shared_from_this<Travex>,
               public ITravex,
               public Producer<ITravex::Events>,
               public Subscriber<ITravexDevicePeerEvents>,
               public Subscriber<DisplayChangeEvents>,
               public Subscriber<ITravexKeyboardLink::HostSwitchMagnetEvents>,
               public JobTarget<Travex> {
 public:
  // `clock` (never empty) stamps the configuration changes of the facade and of the device
  // peers it makes; `systemInfo` (never null) is this computer's, which its entry in a
  // mouse's configuration gives (std::invalid_argument otherwise); `mainLoop`, the
  // program's main run loop, runs the jobs of the facade and of the device peers it makes,
  // in `context`, its computer's container context. Both outlive the facade.
  Travex(MillisecondsClock clock, std::shared_ptr<ISystemInfo> systemInfo, runloop::RunLoop& mainLoop,
         ::corvane::IoC::Context& context, bool sessionActive = true);
  ~Travex() override;

  // The facade as the container makes it in `context` (the current one, its computer's),
  // with the clock, the system information and the main loop of the context's
  // environment: it reads the user's defaults (ports, discovery switches) the peer layer
  // of the context's environment is to start with.
  // Nothing runs yet: Start() brings the layer up when a computer needs it.
  static std::shared_ptr<Travex> Create(::corvane::IoC::Context& context);

  // Once the facade is shared, in its computer's container context, at the first mouse's
  // peer (or when the program knows this computer is one of a mouse's hosts, or the
  // peer-address store is turned on); later calls do nothing. The environment's network
  // watch starts, the peer layer the container's facade was made for comes up (its
  // listening socket and discovery, with the facade's loggers), the mouse monitor's moves
  // come to the facade on the main thread, the peer layer's global packets to the
  // clipboard, display changes and the network adapters' and ended connections' reports
  // to the facade's jobs. Every route holds the facade weakly or by its job serial: once
  // it is gone they do nothing.
  void Start();
  bool IsStarted() const { return m_started; }

  // The facade's watch on the system pointer, made at the first need (it watches the moves
  // of the context's environment, none when it has none); null once unloaded.
  std::shared_ptr<MouseMonitorThread> MouseMonitor();
  // Lets the watch go for good: it ends when its last holder lets go.
  void UnloadMouseMonitor();

  // The time of a change by the facade's clock.
  std::int64_t NowMilliseconds() const { return m_clock(); }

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

  // The device-peer table: a subscribed device has its peer (one per device and unit id).
  void OnSubscriptionAdded(ITravex::Events* subscriber) override;
  void OnUnsubscribe(ITravex::Events* subscriber) override;
  std::shared_ptr<TravexDevicePeer> AddDevicePeer(ITravexDevice* device);
  void RemoveDevicePeer(ITravexDevice* device);
  std::vector<DeviceInfo> Devices();

  // The agent's calls for one mouse.
  void DeviceConnect(ITravexDevice* device);
  // Ends every mouse's peer: the program's end, before its host of the peer layer goes.
  void DropDevices();
  TravexDeviceConfiguration DefaultDeviceConfiguration(const DeviceInfo& device, const std::string& busType,
                                                       std::int32_t numberOfHosts, std::uint32_t currentHost,
                                                       const std::string& hostId);
  bool SetPairedHostIndex(ITravexDevice* device, std::uint32_t hostIndex);
  // The device's own configuration with a fresh "updated", its paired host's configured
  // state brought in line with the record.
  void OnDeviceConfigurationChanged(ITravexDevice* device, TravexDeviceConfiguration& configuration);
  bool UpdateSwitchZones(ITravexDevice* device, TravexDeviceConfiguration& configuration);
  void StartDiscovery(ITravexDevice* device, int unused, bool force);
  void StopDiscovery(ITravexDevice* device);
  bool IsConnectedToHost(ITravexDevice* device, const std::string& hostId);
  void AttemptSendConfigToAllHosts(ITravexDevice* device);
  // Ends the device's place among its computers: its peer goes and a fresh one starts.
  void DisconnectFromAllHosts(ITravexDevice* device);
  void FireHostConnectedStateEvents(ITravexDevice* device);
  void SynchronizeSettingsWhenConnected(ITravexDevice* device, bool synchronize);
  void SessionDidBecomeActive();
  void SessionDidResignActive();
  // This computer's host name up to the first dot.
  std::string currentHostOnly() const;
  // This computer's system information, the one the facade was made with.
  ISystemInfo& SystemInfo() const { return *m_systemInfo; }

  // Whether an adapter of this computer holds an IPv4 address.
  static bool NetworkConnectivityAvailable();
  // Reports of other threads, each handed to a job of the facade on the main thread: a
  // connection to a host ended, an adapter came, went or changed.
  void HandleConnectionTerminated(const std::string& hostId, const net::SocketAddress& address);
  void HandleAdapterAdded(const net::AdapterAddresses& adapter);
  void HandleAdapterDeleted(const net::AdapterAddresses& adapter);
  void HandleAdapterChanged(const net::AdapterAddresses& oldAdapter, const net::AdapterAddresses& newAdapter);
  // The network's reachability now: when it came back, every device sends its
  // configuration to its hosts.
  void HandleNetworkChange(bool connected);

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
  // From the display watcher's thread, or the main thread: the mice's zones are refreshed
  // on the main thread.
  void OnDisplayDidChange() override;
  // A mouse's keyboard magnet changed here: its peer tells the other computers.
  void OnHostSwitchMagnetChange(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t originChannel,
                                std::int32_t desiredChannel, bool enable) override;
  // The magnet changes of a mouse's keyboard link come to the facade.
  bool SubscribeToKeyboardLink(const std::shared_ptr<TravexKeyboardLink>& link);

  TravexDevicePeer* Peer(const DeviceInfo& device);

 private:
  class LayerWatch;
  // The device's peer, or nullptr after a level-0 line naming `operation`.
  TravexDevicePeer* PeerOrLog(ITravexDevice* device, const char* operation);
  std::vector<std::shared_ptr<TravexDevicePeer>> PeersNow() const;
  // Each mouse with a current host gets its monitors and zones anew.
  void RefreshForDisplays();
  // Whether `hostId` is a paired host of a device's configuration (main thread).
  bool IsConfiguredHost(const std::string& hostId) const;
  // Hands the peer-address store's address (its setting) to the layer; false, said once in
  // the log, while it is unset.
  bool ApplyNodeStore(const TravexHostEnvironment& environment);
  // The jobs of the layer's reports, on the main thread.
  void ConnectionTerminatedJob(const std::string& hostId);
  void AdapterJob(const char* title, const std::function<void()>& logAddresses);

  std::string m_hostId;
  MillisecondsClock m_clock;
  bool m_sessionActive;
  bool m_networkAvailable = false;
  bool m_toldNodeStoreUnset = false;
  std::shared_ptr<ISystemInfo> m_systemInfo;
  // The last known channels of this facade's mice, handed to every peer it makes.
  std::shared_ptr<PairedHostIndexCache> m_pairedHostIndices;
  // What the peer layer starts with, read by Create (none for a facade made otherwise: its
  // program brings its layer up itself).
  struct LayerStart {
    std::uint16_t connectionPort = 0;
    std::uint16_t nodeStorePort = 0;
    bool discoveries[2] = {true, true};
  };
  std::optional<LayerStart> m_layerStart;
  bool m_started = false;
  // The peer layer the facade started (made by the container), else none.
  std::unique_ptr<orsolo::Initializer> m_initializer;
  // This computer's displays, watched from Start on.
  std::shared_ptr<DisplayChangeCallbackManager> m_displayChanges;
  // The environment the layer watch was registered in.
  std::shared_ptr<TravexHostEnvironment> m_environment;
  // Posts the layer's and the adapters' reports as jobs of the facade; registered by Start.
  std::shared_ptr<LayerWatch> m_layerWatch;
  std::mutex m_mouseMonitorMutex;  // guards the two below
  std::shared_ptr<MouseMonitorThread> m_mouseMonitor;
  bool m_mouseMonitorUnloaded = false;
  // The devices subscribed, by their subscriber part.
  std::map<ITravex::Events*, ITravexDevice*> m_subscribers;
  // The container context of this computer, where main-thread work of the facade runs.
  ::corvane::IoC::Context* m_context;
  // The device-peer table, by device and unit id, each peer with the identity its device
  // reported when the peer was added.
  struct PeerEntry {
    DeviceInfo device;
    std::shared_ptr<TravexDevicePeer> peer;
  };
  using PeerTable = std::map<std::pair<std::uint32_t, std::uint32_t>, PeerEntry>;
  void ErasePeer(PeerTable::iterator entry);
  PeerTable m_peers;
};

}  // namespace corvane::travex
