#include "Mac/Daemon/travex/TravexAgentHost.h"

#include <stdexcept>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/SystemInfoMac.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/Tunnel.h"
#include "CrossPlatform/travex/src/ITravex.h"
#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "CrossPlatform/travex/src/TravexIoC.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"
#include "Mac/Daemon/travex/OnDemandSystemAdapters.h"
#include "Mac/Daemon/travex/TravexAgentKeys.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/pointer/X11PointerControl.h"
#include "Platform/pointer/X11PointerMotion.h"
#include "Platform/pointer/X11ScreenChanges.h"
#include "Platform/secrets/DefaultSecretStore.h"

namespace {

constexpr const char* kTag = "TravexAgentHost";
}  // namespace

class TravexAgentHost::ClipboardPeerWatch final : public corvane::orsolo::ConnectionMgr::EventHandler {
 public:
  void setClipboard(tp::TravexPasteboardSessionManager* clipboard) {
    std::lock_guard lock(mutex_);
    clipboard_ = clipboard;
  }
  void HandleConnectionEstablished(const corvane::orsolo::Tunnel::Ref&, bool) override { tell(); }
  void HandleConnectionTerminated(const std::string&, const net::SocketAddress&) override { tell(); }

 private:
  void tell() {
    std::lock_guard lock(mutex_);
    if (clipboard_) clipboard_->peersChanged();
  }
  std::mutex mutex_;
  tp::TravexPasteboardSessionManager* clipboard_ = nullptr;
};

TravexAgentHost::TravexAgentHost(Options options, corvane::travex::MillisecondsClock clock, runloop::RunLoop& mainLoop,
                                 defaults::UserDefaults& userDefaults, DeviceNotificationCenter& deviceNotifications)
    : adapters_(std::make_shared<OnDemandSystemAdapters>()), deviceNotifications_(deviceNotifications) {
  if (!clock) throw std::invalid_argument("the cross-computer host needs the agent's clock");
  // The peer layer counts whole seconds of the agent's clock.
  context_ = std::make_unique<corvane::orsolo::HostContext>([clock] { return clock() / 1000; }, adapters_,
                                                            corvane::orsolo::UdpDatagramsOn);
  if (!options.peerStateFolder.empty()) context_->KeepStateIn(options.peerStateFolder);
  secretStore_ = secrets::OpenDefaultSecretStore(options.secretsFile);
  pointer_ = std::make_unique<pointing::X11PointerControl>();

  // The mice's configuration changes are stamped by the agent's clock; this computer's
  // entry in them gives the system and the displays of the desktop's screens.
  environment_ = std::make_shared<corvane::travex::TravexHostEnvironment>(
      std::move(clock), std::make_shared<corvane::SystemInfoMac>(), mainLoop);
  environment_->hostId = options.hostId;
  environment_->layer = context_.get();
  environment_->startNetworkWatch = [adapters = adapters_] { adapters->start(); };
  environment_->userDefaults = &userDefaults;
  environment_->secretStore = secretStore_.get();
  environment_->pointer = pointer_.get();
  environment_->pointerMotion = std::make_shared<pointing::X11PointerMotion>();
  environment_->log = options.log;
  environment_->makeScreenWatcher = [](std::function<void()> changed) -> std::unique_ptr<pointing::ScreenChanges> {
    return std::make_unique<pointing::X11ScreenChanges>("", std::move(changed));
  };
  auto environment = environment_;
  ::corvane::IoC::Register<std::shared_ptr<corvane::travex::TravexHostEnvironment>>([environment] { return environment; },
                                                                                   ::corvane::IoC::SingleInstance);

  // The facade as every mouse's implementation finds it: made by the container, it brings
  // the peer layer up (and the network watch, the pointer watch) with the first mouse that
  // has the feature, or when startPeerLayer says this computer is a host of one: broadcast
  // discovery then unless switched off; the peer-address store once a mouse turns the
  // feature on, or from the start when the defaults say so.
  corvane::travex::IoC::EnsurePlatformRegistered();
  facade_ = std::dynamic_pointer_cast<corvane::travex::Travex>(
      ::corvane::IoC::Resolve<std::shared_ptr<corvane::travex::ITravex>>());
  if (facade_) facade_->SetHostId(options.hostId);

  clipboardPeerWatch_ = std::make_shared<ClipboardPeerWatch>();
  context_->GetConnectionMgr().RegisterEventHandler(clipboardPeerWatch_);
}

void TravexAgentHost::startPeerLayer() {
  if (!facade_ || facade_->IsStarted()) return;
  facade_->Start();
  context_->GetDiscoveryMgr().Flush();
  if (context_->GetDiscoveryMgr().IsStarted())
    corv::trace(kTag, 2, "cross-computer control listens on port %u",
                unsigned(context_->GetDiscoveryMgr().GetListenAddress().GetPort()));
}

bool TravexAgentHost::peerLayerStarted() const { return facade_ && facade_->IsStarted(); }

TravexAgentHost::~TravexAgentHost() {
  if (showHideObserver_) deviceNotifications_.removeObserver(showHideObserver_);
  // A mouse's implementation may still hold the facade: its peers end while the layer lives.
  if (facade_) facade_->DropDevices();
  clipboardPeerWatch_->setClipboard(nullptr);
  context_->GetConnectionMgr().UnregisterEventHandler(clipboardPeerWatch_);
  context_->GetGlobalInfo().SetEventHandler(nullptr);
  if (facade_) facade_->UnloadMouseMonitor();
  facade_.reset();
  // The container's facade goes with it, and the peer layer the facade started.
  ::corvane::IoC::Close();
  if (context_->IoStarted()) context_->GetDiscoveryMgr().Flush();
  context_.reset();
}

void TravexAgentHost::setShowStatusItem(std::function<void(bool)> show) {
  if (showHideObserver_) deviceNotifications_.removeObserver(showHideObserver_);
  showHideObserver_ = 0;
  if (!show) return;
  showHideObserver_ = deviceNotifications_.addObserver(
      travex_keys::kStatusItemShowHideNotification,
      [show = std::move(show)](const std::string&, QBDravikDevice*, const plist::Dictionary& info) {
        show(info.getBool(travex_keys::kStatusItemShowHideNotificationKey));
      });
}

bool TravexAgentHost::isHostIdInitialized() { return facade_ && facade_->IsHostIdInitialized(); }

void TravexAgentHost::unloadMouseMonitor() {
  if (facade_) facade_->UnloadMouseMonitor();
}

void TravexAgentHost::prohibitPasteOperations() {
  if (clipboard_) clipboard_->prohibitPasteOperations();
}

void TravexAgentHost::terminateAllCurrentPasteOperations() {
  if (clipboard_) clipboard_->terminateAllCurrentPasteOperations();
}

void TravexAgentHost::setClipboard(tp::TravexPasteboardSessionManager* clipboard) {
  clipboard_ = clipboard;
  clipboardPeerWatch_->setClipboard(clipboard);
  if (!clipboard) {
    environment_->sendClipboardHint = nullptr;
    environment_->handleClipboardMessage = nullptr;
    return;
  }
  environment_->sendClipboardHint = [clipboard](const std::string& hostId) { clipboard->sendClipboardHint(hostId); };
  environment_->handleClipboardMessage = [clipboard](const std::string& json, const std::vector<std::uint8_t>& binary,
                                                     const std::string& hostId) {
    std::optional<std::string> data;
    if (!binary.empty()) data = std::string(binary.begin(), binary.end());
    clipboard->handleClipboardMessage(json, data, hostId);
  };
}

bool TravexAgentHost::hasConnectedPeers() const {
  return context_->GetConnectionMgr().GetCounts().connected > 0;
}

bool TravexAgentHost::sendGlobalPacket(const std::string& hostId, const std::vector<std::uint8_t>& packet) {
  auto tunnel = context_->GetConnectionMgr().GetConnection(hostId);
  if (!tunnel) return false;
  try {
    tunnel->SendGlobalPacket(net::Buffer::FromBytes(packet));
    return true;
  } catch (const net::Exception& e) {
    corv::trace(kTag, 0, "the clipboard's packet to %s was not sent: %s", hostId.c_str(), e.GetMessage().c_str());
    return false;
  }
}

void TravexAgentHost::sessionDidResignActive() {
  if (facade_) facade_->SessionDidResignActive();
}

void TravexAgentHost::sessionDidBecomeActive() {
  if (facade_) facade_->SessionDidBecomeActive();
}
