#pragma once
// One computer of a shared mouse for the device peer's tests: the peer layer's host on a
// loopback address (orsolo's LoopbackHost), a container context of its own with scripted
// system information, the feature's facade stand-in, the user's defaults in a temporary
// folder, an in-memory credential store, scripted pointer keys, and the mouse as the agent
// would show it (FakeMouse). Code of this computer runs inside In().

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/DatagramDiscovery.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"
#include "CrossPlatform/travex/src/ITravex.h"
#include "CrossPlatform/travex/src/ITravexDevice.h"
#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/TravexDevicePeer.h"
#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMessage.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/pointer/PointerControl.h"
#include "Platform/pointer/PointerMotion.h"
#include "Platform/runloop/FakeClock.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/secrets/SecretStore.h"
#include "testing/Patience.h"

namespace corvane::travex::testing {

inline constexpr std::uint32_t kMouseModel = 0xB0340;
inline constexpr std::uint32_t kMouseUnit = 0x5A6B7C8D;
// A made-up 32-byte identifier as the mouse reports it.
inline const std::string kIdentifier = "00112233445566778899AABBCCDDEEFF0123456789ABCDEF0F1E2D3C4B5A6978";

class FakeMouse : public ITravexDevice {
 public:
  travex::DeviceInfo DeviceInfo() override { return info; }
  bool HasHidActivity() override { return active; }
  bool IsActive() override { return active; }
  TravexDeviceConfiguration Configuration() override { return configuration; }
  void SetConfiguration(const TravexDeviceConfiguration& stored) override {
    configuration = stored;
    ++stores;
  }
  bool SwitchToHost(std::uint32_t hostIndex) override {
    switches.push_back(hostIndex);
    if (switchAnswer && onSwitch) onSwitch(hostIndex);
    return switchAnswer;
  }
  void SetMousePointer(float x, float y) override {
    pointers.emplace_back(x, y);
    if (warp) warp->Warp({std::llround(x), std::llround(y)});
  }
  std::uint32_t CurrentHostIndex() override { return pairedIndex; }
  std::uint32_t CurrentPairedHostIndex() override { return pairedIndex; }
  std::string ReadCryptoIdentifier() override { return identifier; }
  PairedHostConfiguredStateEnum PairedHostConfiguredState() override { return state; }
  void SetPairedHostConfiguredState(PairedHostConfiguredStateEnum value) override { state = value; }
  void OnPointerMovement(int, int) override { ++pointerMoves; }
  void HandleHostSwitchMagnetChange(int origin, int destination, bool enable) override {
    magnets.push_back({origin, destination, enable ? 1 : 0});
  }

  travex::DeviceInfo info{kMouseModel, kMouseUnit, "Test Mouse", "MPM 20.01"};
  TravexDeviceConfiguration configuration;
  std::uint32_t pairedIndex = 0;
  std::string identifier = kIdentifier;
  bool active = true;
  bool switchAnswer = true;
  int stores = 0;
  std::vector<std::uint32_t> switches;
  std::vector<std::pair<float, float>> pointers;
  std::vector<std::vector<int>> magnets;
  int pointerMoves = 0;
  // As the agent's adapter: the change host carried out, the system pointer moved.
  std::function<void(std::uint32_t)> onSwitch;
  pointing::PointerControl* warp = nullptr;
  PairedHostConfiguredStateEnum state = PairedHostConfiguredStateNotDetermined;
};

// The facade as far as the peers ask it; host switches go to the peer as the facade's do.
class FakeFeature : public ITravex {
 public:
  ITravexDevice* GetDevice(const travex::DeviceInfo& device) override {
    return mouse && mouse->info.Equals(device) ? mouse : nullptr;
  }
  std::string HostId() const override { return hostId; }
  void EnableCloudDiscovery() override { ++cloudDiscoveries; }
  void ProduceHostAddedEvent(const travex::DeviceInfo&, const std::string& id, const std::string&) override {
    hostsAdded.push_back(id);
  }
  void ProduceHostConnectedEvent(const travex::DeviceInfo&, const std::string& id, std::uint32_t index,
                                 bool connected) override {
    connections.push_back(id + (connected ? " connected on " : " disconnected on ") + std::to_string(index));
  }
  void RepositionCursor(const TravexHostSwitchMessage& message) override { arrivals.push_back(message); }
  void ResetVelocityFilters() override { ++velocityResets; }
  void AttemptHostSwitch(ITravexDevice*, const std::string& target, const Point& point, bool hotCorner,
                         const std::string& edge) override {
    if (peer) peer->AttemptHostSwitch(target, point, hotCorner, edge, true);
  }

  std::string hostId;
  FakeMouse* mouse = nullptr;
  TravexDevicePeer* peer = nullptr;
  int cloudDiscoveries = 0;
  int velocityResets = 0;
  std::vector<std::string> hostsAdded;
  std::vector<std::string> connections;
  std::vector<TravexHostSwitchMessage> arrivals;
};

// The main loop the peers' events come to: the test's thread, pumped while it waits.
class MainLoop {
 public:
  // The loop the computers' environments hand their facades and peers.
  runloop::RunLoop& Loop() { return loop; }
  // Runs what the network threads posted until `done` holds; false after a deadline far
  // beyond any handshake, so a hang fails the test instead of stalling it.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
    while (std::chrono::steady_clock::now() < deadline) {
      loop.runUntilIdle();
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  void RunPending() { loop.runUntilIdle(); }
  // Moves the loop's fake clock on by `by`, running the timers due on the way.
  void Advance(runloop::Duration by) { loop.advance(by); }

 private:
  runloop::FakeClock clock;
  runloop::ManualRunLoop loop{clock};
};

class PeerComputer {
 public:
  template <typename F>
  auto In(F&& work) {
    ::corvane::IoC::ContextScope scope(context);
    return work();
  }

  // With `realFacade` the feature's own facade stands in the container (made with
  // the test starts it) and the mouse monitor watches `motion`'s scripted moves.
  PeerComputer(MainLoop& main, const std::string& hostId, const std::string& address, std::uint32_t channel,
               std::shared_ptr<net::MemoryDatagramBus> bus = {}, bool realFacade = false)
      : host(hostId, address, std::move(bus)),
        folder(MakeFolder()),
        userDefaults(std::make_unique<defaults::UserDefaults>("com.corvane.tarsel", folder)),
        systemInfo(std::make_shared<ScriptedSystemInfo>()),
        feature(std::make_shared<FakeFeature>()),
        environment(std::make_shared<TravexHostEnvironment>([this] { return now.load(); }, systemInfo, main.Loop())) {
    // A discovery pass's tries follow each other at once; the pass ends once the test lets it.
    host.context->SetSleeper([this](std::chrono::milliseconds, const std::function<bool()>& interrupted) {
      const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
      while (!discoveryMayEnd.load() && !interrupted() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    });
    environment->layer = host.context.get();
    environment->userDefaults = userDefaults.get();
    environment->secretStore = &secretStore;
    environment->pointer = &pointer;
    environment->sendClipboardHint = [this](const std::string& id) { clipboardHints.push_back(id); };
    feature->hostId = hostId;
    feature->mouse = &mouse;
    mouse.pairedIndex = channel;
    In([&] {
      std::shared_ptr<ITravex> facade = feature;
      if (realFacade) {
        travexFacade =
            std::make_shared<Travex>(environment->clock, environment->systemInfo, environment->mainLoop, context);
        travexFacade->SetHostId(hostId);
        facade = travexFacade;
        environment->pointerMotion = motion;
      }
      auto env = environment;
      ::corvane::IoC::Register<std::shared_ptr<ITravex>>([facade] { return facade; }, ::corvane::IoC::SingleInstance);
      ::corvane::IoC::Register<std::shared_ptr<TravexHostEnvironment>>([env] { return env; },
                                                                      ::corvane::IoC::SingleInstance);
    });
  }
  ~PeerComputer() {
    discoveryMayEnd = true;
    // The record the peer deletes as it goes may still have jobs queued: they run, and no
    // more start, before the host goes.
    auto record = Record();
    In([&] {
      peer.reset();
      if (travexFacade) travexFacade->DropDevices();
      travexFacade.reset();
      ::corvane::IoC::Close();
    });
    if (record) {
      record->Flush();
      record->StopJobs();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // A folder of this computer's own, also apart from other test processes running at once.
  static std::filesystem::path MakeFolder() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "travex-peer-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder: " << std::strerror(errno);
    return pattern;
  }

  // This computer's entry in the mouse's configuration, refreshed as the agent does.
  void RefreshOwnEntry() {
    In([&] {
      if (mouse.configuration.hostsinfos.empty())
        for (std::uint32_t i = 0; i < 3; ++i) mouse.configuration.hostsinfos[i].host_index = i;
      mouse.configuration.device = mouse.info;
      mouse.configuration.UpdateHostInfos("receiver", 3, mouse.pairedIndex, feature->hostId, feature->hostId + "-pc",
                                          *systemInfo, now);
    });
  }
  void MakePeer(bool sessionActive = true) {
    In([&] {
      peer = std::make_unique<TravexDevicePeer>(&mouse, sessionActive, environment->clock, pairedHostIndices,
                                                environment->mainLoop, context);
      feature->peer = peer.get();
    });
  }
  void StartListening() {
    orsolo::GlobalInfo::Settings settings = host.context->GetGlobalInfo().Get();
    settings.discoveryMgrPort = 0;
    settings.discoveries = {true, false};
    host.context->GetGlobalInfo().Set(settings);
    host.context->GetDiscoveries().RegisterDiscoveries();
    host.context->GetDiscoveryMgr().Start(1, std::chrono::seconds(1));
    host.context->GetDiscoveryMgr().Flush();
  }
  // Stops listening and discovering, so that no connection comes while the hosts go.
  void Quiesce() {
    discoveryMayEnd = true;
    host.context->GetDiscoveryMgr().Stop();
    host.context->GetDiscoveryMgr().Flush();
  }
  // Handles every datagram this computer has received so far (its discovery's queue).
  void HandleReceivedDatagrams() {
    for (std::uint32_t method = 0; method < orsolo::DiscoveryTable::kMethodCount; ++method)
      if (auto* discovery = dynamic_cast<orsolo::DatagramDiscovery*>(host.context->GetDiscoveries().Get(method)))
        discovery->Flush();
  }
  std::shared_ptr<orsolo::Device> Record() {
    return host.context->GetDeviceMgr().GetDevice(mouse.info.deviceId, mouse.info.unitId);
  }

  // Set before `host`, whose discovery thread reads it.
  std::atomic<bool> discoveryMayEnd{true};
  // This computer's time, the clock of its environment (its facade's and peers').
  std::atomic<std::int64_t> now{1'700'000'000'000};
  orsolo::testing::LoopbackHost host;
  ::corvane::IoC::Context context;
  std::filesystem::path folder;
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  secrets::MemorySecretStore secretStore;
  pointing::ScriptedPointerControl pointer;
  std::shared_ptr<ScriptedSystemInfo> systemInfo;
  std::shared_ptr<FakeFeature> feature;
  std::shared_ptr<TravexHostEnvironment> environment;
  FakeMouse mouse;
  std::unique_ptr<TravexDevicePeer> peer;
  // The last known channels of the peers MakePeer makes (a facade keeps its own).
  std::shared_ptr<PairedHostIndexCache> pairedHostIndices = std::make_shared<PairedHostIndexCache>();
  std::vector<std::string> clipboardHints;
  std::shared_ptr<pointing::ScriptedPointerMotion> motion = std::make_shared<pointing::ScriptedPointerMotion>(
      std::vector<pointing::Monitor>{{true, 0, 0, 1920, 1080}});
  std::shared_ptr<Travex> travexFacade;
};

}  // namespace corvane::travex::testing
