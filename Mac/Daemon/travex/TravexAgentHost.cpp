#include "Mac/Daemon/travex/TravexAgentHost.h"

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/Initializer.h"
#include "CrossPlatform/travex/src/ITravex.h"
#include "CrossPlatform/travex/src/MouseMonitorThread.h"
#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "CrossPlatform/travex/src/TravexIoC.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/travex/TravexAgentKeys.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/net/SystemAdapters.h"
#include "Platform/pointer/X11PointerControl.h"
#include "Platform/pointer/X11PointerMotion.h"
#include "Platform/runloop/SerialQueue.h"
#include "Platform/secrets/DefaultSecretStore.h"

namespace {

constexpr const char* kTag = "TravexAgentHost";

// A stored port, or the built-in one when its low 16 bits are 0.
std::uint16_t portSetting(const defaults::UserDefaults& userDefaults, const char* key, std::uint16_t builtIn) {
  const auto stored = static_cast<std::uint16_t>(userDefaults.integerForKey(key, 0) & 0xFFFF);
  return stored == 0 ? builtIn : stored;
}

}  // namespace

TravexAgentHost::TravexAgentHost(Options options)
    : adapterQueue_(std::make_unique<runloop::SerialQueue>("travex-adapters")) {
  adapterQueue_->sync([&] {
    try {
      adapters_ = std::make_shared<net::SystemAdapters>(adapterQueue_->loop(), [](const net::Exception& e) {
        corv::trace(kTag, 0, "network adapters: %s", e.GetMessage().c_str());
      });
    } catch (const net::Exception& e) {
      corv::trace(kTag, 0, "network adapters cannot be watched: %s", e.GetMessage().c_str());
    }
  });
  context_ = std::make_unique<corvane::orsolo::HostContext>(corvane::orsolo::HostContext::WallClock{}, adapters_);
  userDefaults_ = options.defaultsFolder.empty()
                      ? std::make_unique<defaults::UserDefaults>(kDefaultsDomain)
                      : std::make_unique<defaults::UserDefaults>(kDefaultsDomain, options.defaultsFolder);
  secretStore_ = secrets::OpenDefaultSecretStore(options.secretsFile);
  pointer_ = std::make_unique<pointing::X11PointerControl>();

  environment_ = std::make_shared<corvane::travex::TravexHostEnvironment>();
  environment_->layer = context_.get();
  environment_->userDefaults = userDefaults_.get();
  environment_->secretStore = secretStore_.get();
  environment_->pointer = pointer_.get();
  environment_->pointerMotion = std::make_shared<pointing::X11PointerMotion>();

  // Broadcast discovery now; the peer-address store once a mouse turns the feature on.
  const bool discoveries[2] = {true, false};
  initializer_ = std::make_unique<corvane::orsolo::Initializer>(
      *context_, portSetting(*userDefaults_, "TravexConnectionPort", corvane::orsolo::GlobalInfo::kDefaultDiscoveryMgrPort),
      portSetting(*userDefaults_, "NodeStorePort", corvane::orsolo::GlobalInfo::kDefaultNodeStoreDiscoveryPort),
      options.hostId, corvane::orsolo::Initializer::kSecureHeapSize, discoveries);

  facade_ = std::make_shared<corvane::travex::Travex>();
  facade_->SetHostId(options.hostId);
  auto facade = facade_;
  auto environment = environment_;
  ::corvane::IoC::Register<std::shared_ptr<corvane::travex::ITravex>>(
      [facade] { return std::static_pointer_cast<corvane::travex::ITravex>(facade); }, ::corvane::IoC::SingleInstance);
  ::corvane::IoC::Register<std::shared_ptr<corvane::travex::TravexHostEnvironment>>([environment] { return environment; },
                                                                                   ::corvane::IoC::SingleInstance);
  corvane::travex::IoC::EnsurePlatformRegistered();
  facade_->Start();

  context_->GetDiscoveryMgr().Flush();
  corv::trace(kTag, 2, "cross-computer control listens on port %u",
              unsigned(context_->GetDiscoveryMgr().GetListenAddress().GetPort()));
}

TravexAgentHost::~TravexAgentHost() {
  if (showHideObserver_) DeviceNotificationCenter::defaultCenter().removeObserver(showHideObserver_);
  // A mouse's implementation may still hold the facade: its peers end while the layer lives.
  facade_->DropDevices();
  context_->GetGlobalInfo().SetEventHandler(nullptr);
  corvane::travex::MouseMonitorThread::UnLoad();
  facade_.reset();
  ::corvane::IoC::Close();
  initializer_.reset();
  context_->GetDiscoveryMgr().Flush();
  context_.reset();
  adapterQueue_->sync([&] { adapters_.reset(); });
}

void TravexAgentHost::setShowStatusItem(std::function<void(bool)> show) {
  if (showHideObserver_) DeviceNotificationCenter::defaultCenter().removeObserver(showHideObserver_);
  showHideObserver_ = 0;
  if (!show) return;
  showHideObserver_ = DeviceNotificationCenter::defaultCenter().addObserver(
      travex_keys::kStatusItemShowHideNotification,
      [show = std::move(show)](const std::string&, QBDravikDevice*, const plist::Dictionary& info) {
        show(info.getBool(travex_keys::kStatusItemShowHideNotificationKey));
      });
}

bool TravexAgentHost::isHostIdInitialized() { return facade_ && facade_->IsHostIdInitialized(); }

void TravexAgentHost::unloadMouseMonitor() { corvane::travex::MouseMonitorThread::UnLoad(); }

void TravexAgentHost::sessionDidResignActive() {
  if (facade_) facade_->SessionDidResignActive();
}

void TravexAgentHost::sessionDidBecomeActive() {
  if (facade_) facade_->SessionDidBecomeActive();
}
