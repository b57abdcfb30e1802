#pragma once
// This computer as the agent's cross-computer control sees it: the peer layer's host (its
// network adapters, listening socket and broadcast discovery), the user's defaults of the
// feature, the credential store, the desktop's pointer, and the facade in the container,
// where every mouse's implementation finds it. The agent makes one before its device
// objects and lets it go after them. It is also the agent's cross-computer neighbour
// (session changes).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/src/TravexClock.h"
#include "Mac/Daemon/travex/CrossComputer.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"

namespace runloop {
class RunLoop;
}

class OnDemandSystemAdapters;
namespace corvane {
class LogEngine;
}
namespace corvane::orsolo {
class HostContext;
}  // namespace corvane::orsolo
namespace corvane::travex {
class Travex;
struct TravexHostEnvironment;
}  // namespace corvane::travex
namespace defaults {
class UserDefaults;
}
namespace pointing {
class PointerControl;
}
namespace secrets {
class SecretStore;
}
namespace tp {
class TravexPasteboardSessionManager;
}

class TravexAgentHost final : public agent::CrossComputer {
 public:
  struct Options {
    std::string hostId;
    // The credential store's file where the desktop has no Secret Service.
    std::filesystem::path secretsFile;
    // Where the peer layer keeps what must outlive a restart (the newest sending times of
    // other computers' beacons); empty: nothing is kept.
    std::filesystem::path peerStateFolder;
    // Where the feature's worker threads write the line of a failure; null: nowhere.
    std::shared_ptr<corvane::LogEngine> log;
  };

  // `clock` (the agent's wall clock, never empty: std::invalid_argument) stamps the mice's
  // configuration changes and is the peer layer's clock (in whole seconds). The feature
  // keeps its settings (ports, the peers' last connections) in the agent's own defaults,
  // which outlive the host: one object per file, so that neither writes over what the
  // other changed. The status item's visibility comes through `deviceNotifications` (the
  // device objects' centre, which outlives the host too). The feature's jobs run on
  // `mainLoop`, the agent's main loop.
  TravexAgentHost(Options options, corvane::travex::MillisecondsClock clock, runloop::RunLoop& mainLoop,
                  defaults::UserDefaults& userDefaults, DeviceNotificationCenter& deviceNotifications);
  ~TravexAgentHost() override;
  TravexAgentHost(const TravexAgentHost&) = delete;
  TravexAgentHost& operator=(const TravexAgentHost&) = delete;

  // Where the status item's visibility goes, as the settings window asks for it.
  void setShowStatusItem(std::function<void(bool)> show);

  // Brings the peer layer up now (its listening socket, discovery, the network and pointer
  // watches): this computer is a host of a mouse's stored configuration, whose other
  // computers may connect before the mouse is here. The first mouse with the feature does
  // it otherwise. Later calls do nothing.
  void startPeerLayer();
  bool peerLayerStarted() const;

  bool isHostIdInitialized() override;
  void sessionDidResignActive() override;
  void sessionDidBecomeActive() override;
  // The agent's termination: the pointer is no longer watched.
  void unloadMouseMonitor() override;
  // The agent's termination: no paste of another computer's content is started, and those
  // under way end.
  void prohibitPasteOperations() override;
  void terminateAllCurrentPasteOperations() override;

  // The cross-computer clipboard: it receives the other computers' clipboard messages and
  // sends the hint to the computer the pointer moves to, and is told when a computer
  // connects or leaves; nullptr: no clipboard.
  void setClipboard(tp::TravexPasteboardSessionManager* clipboard);
  // Whether a tunnel to another computer is established.
  bool hasConnectedPeers() const;
  // Sends a global packet on the tunnel to `hostId`; false when there is none.
  bool sendGlobalPacket(const std::string& hostId, const std::vector<std::uint8_t>& packet);

  corvane::orsolo::HostContext& layer() { return *context_; }
  const std::shared_ptr<corvane::travex::Travex>& facade() const { return facade_; }

 private:
  std::shared_ptr<OnDemandSystemAdapters> adapters_;
  std::unique_ptr<corvane::orsolo::HostContext> context_;
  std::unique_ptr<secrets::SecretStore> secretStore_;
  std::unique_ptr<pointing::PointerControl> pointer_;
  std::shared_ptr<corvane::travex::TravexHostEnvironment> environment_;
  std::shared_ptr<corvane::travex::Travex> facade_;
  DeviceNotificationCenter& deviceNotifications_;
  DeviceNotificationCenter::ObserverId showHideObserver_ = 0;
  // Tells the clipboard of tunnels established and ended, from the peer layer's threads.
  class ClipboardPeerWatch;
  std::shared_ptr<ClipboardPeerWatch> clipboardPeerWatch_;
  tp::TravexPasteboardSessionManager* clipboard_ = nullptr;
};
