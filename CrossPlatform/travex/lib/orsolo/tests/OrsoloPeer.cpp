// orsolo-peer: one host of the peer layer in a process of its own, for tests that run
// hosts in network namespaces. The layer is brought up as the application brings it up
// (its listening socket on the port, broadcast discovery when asked for) and is driven by
// lines on standard input; it prints what the layer reports, one line each, on standard
// output (layer log lines as "log <level> <text>").
//
//   orsolo-peer <hostId> <address> <port> [broadcast] [state <folder>]
//
// With "state", the host keeps what it must not forget at a restart in that folder, as the
// agent keeps it (and takes in what the folder holds); without, it keeps nothing.
//
//   device <channel> [<peerChannel> <peerHostId>]   adds the shared test device, then prints
//                                                   "device <channel> added"
//   other-devices <count>                           adds that many devices no other host shares
//                                                   (other unit ids), then prints "devices
//                                                   added"
//   connect <hostId> <address> <port>               opens a tunnel to that host
//   send <channel> <text>                           device data to the peer on a channel
//   discover [force]                                one discovery try for the device
//   disconnect <hostId>                             shuts the tunnel to that host down
//   enabled                                         prints "enabled 1" or "enabled 0"
//   clock <seconds>                                 moves the host's clock on (back, when
//                                                   negative), then prints "clock moved"
//   wide-error <channel> <attributes>               an error packet to the peer on a channel
//                                                   whose record's root carries that many
//                                                   attributes more than its own
//   memory <label>                                  prints "memory <label> <resident kB>"
//   member <address>                                prints "member <address> yes" when the
//                                                   host holds the address as a peer's,
//                                                   else "member <address> no"
//   quit
//
// Printed: "listening <port>", "established <hostId> initiated|accepted",
// "terminated <hostId>", "peer connected <channel> <hostId>", "peer disconnected ...",
// "peer discovered <channel> <hostId>", "discovery ended", "device data <channel> <text>",
// "device error <channel> <message>", "error <text>" for a command that failed.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/Initializer.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/Tunnel.h"
#include "CrossPlatform/travex/lib/orsolo/src/TunnelPackets.h"
#include "CrossPlatform/travex/lib/orsolo/tests/DeepRecords.h"
#include "CrossPlatform/travex/lib/orsolo/tests/PeerFixture.h"
#include "Platform/net/SystemAdapters.h"

namespace corvane::orsolo {
namespace {

std::mutex outputMutex;

void Print(const std::string& line) {
  std::lock_guard lock(outputMutex);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

class PrintingLogSink final : public LayerLog::Sink {
 public:
  void Write(LayerLog::Level level, const char*, const char*, unsigned, const std::string& text) override {
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    for (auto& c : line) {
      if (c == '\n') c = ' ';
    }
    Print("log " + std::to_string(level) + " " + line);
  }
};

class PrintingHandler final : public ConnectionMgr::EventHandler, public Device::EventHandler {
 public:
  void HandleConnectionEstablished(const Tunnel::Ref& tunnel, bool initiated) override {
    Print("established " + tunnel->GetHostId() + (initiated ? " initiated" : " accepted"));
  }
  void HandleConnectionTerminated(const std::string& hostId, const net::SocketAddress&) override {
    Print("terminated " + hostId);
  }
  void HandleDevicePeerConnected(Device&, uint32_t channel, const std::string& hostId) override {
    Print("peer connected " + std::to_string(channel) + " " + hostId);
  }
  void HandleDevicePeerDisconnected(Device&, uint32_t channel, const std::string& hostId) override {
    Print("peer disconnected " + std::to_string(channel) + " " + hostId);
  }
  void HandleDevicePeerDiscovered(Device&, uint32_t channel, const std::string& hostId) override {
    Print("peer discovered " + std::to_string(channel) + " " + hostId);
  }
  void HandleDeviceEndDiscovery(Device&, bool, const std::string&) override { Print("discovery ended"); }
  void HandleDeviceData(Device&, uint32_t channel, const uint8_t* data, uint32_t length) override {
    Print("device data " + std::to_string(channel) + " " + std::string(data, data + length));
  }
  void HandleDeviceError(Device&, uint32_t channel, const net::Exception& error) override {
    Print("device error " + std::to_string(channel) + " " + error.GetMessage());
  }
};

// The process's resident memory (VmRSS), in kB; 0 when it cannot be read.
size_t ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
  }
  return 0;
}

class Peer {
 public:
  Peer(const std::string& hostId, const std::string& address, uint16_t port, bool broadcast,
       const std::filesystem::path& stateFolder)
      : ioQueue_("peer-adapters"), address_(address), handler_(std::make_shared<PrintingHandler>()) {
    std::shared_ptr<net::Adapters> adapters;
    ioQueue_.sync([&] {
      adapters = std::make_shared<net::SystemAdapters>(ioQueue_.loop(), [](const net::Exception& e) {
        Print("log 1 " + e.GetMessage());
      });
    });
    adapters_ = adapters;
    context_ = std::make_unique<HostContext>(
        [this] { return static_cast<int64_t>(std::time(nullptr)) + clockOffset_.load(); }, adapters_, UdpDatagramsOn);
    if (!stateFolder.empty()) context_->KeepStateIn(stateFolder);
    context_->GetConnectionMgr().RegisterEventHandler(handler_);
    const bool discoveries[2] = {broadcast, false};
    layer_ = std::make_unique<Initializer>(*context_, port, GlobalInfo::kDefaultNodeStoreDiscoveryPort, hostId, 512,
                                           discoveries);
    context_->GetDiscoveryMgr().Flush();
    Print("listening " + std::to_string(context_->GetDiscoveryMgr().GetListenAddress().GetPort()));
  }
  ~Peer() {
    layer_.reset();
    context_->GetDiscoveryMgr().Flush();
    context_.reset();
    ioQueue_.sync([&] { adapters_.reset(); });
  }

  void Run(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "device") {
      uint32_t channel = 0;
      uint32_t peerChannel = 0;
      std::string peerHostId;
      words >> channel >> peerChannel >> peerHostId;
      device_ = context_->GetDeviceMgr().AddDevice(testing::kModelId, testing::kUnitId, channel, testing::kRandom,
                                                   testing::kPassword);
      device_->RegisterEventHandler(handler_);
      if (!peerHostId.empty()) device_->SetPeerHostId(peerChannel, peerHostId);
      Print("device " + std::to_string(channel) + " added");
    } else if (command == "other-devices") {
      uint32_t count = 0;
      words >> count;
      for (uint32_t i = 1; i <= count; ++i) {
        context_->GetDeviceMgr().AddDevice(testing::kModelId, testing::kUnitId + i, 0, testing::kRandom,
                                           testing::kPassword);
      }
      Print("devices added");
    } else if (command == "connect") {
      std::string hostId;
      std::string address;
      uint16_t port = 0;
      words >> hostId >> address >> port;
      context_->GetConnectionMgr().InitiateConnection(
          hostId, {net::SocketAddress::FromText(address, port), net::SocketAddress::FromText(address_, 0)},
          RequireDevice()->CreateKeySet());
    } else if (command == "send") {
      uint32_t channel = 0;
      words >> channel;
      std::string text;
      std::getline(words >> std::ws, text);
      Device& device = *RequireDevice();
      device.SendPeerPacket(channel,
                            DeviceDataPacket(device.GetTriple(), net::Buffer::FromText(text)).Serialize(*device.GetKeySet()));
    } else if (command == "discover") {
      std::string force;
      words >> force;
      context_->GetDiscoveryMgr().InitiateDiscovery(RequireDevice(), 1, std::chrono::seconds(1), force == "force");
    } else if (command == "disconnect") {
      std::string hostId;
      words >> hostId;
      if (auto tunnel = context_->GetConnectionMgr().GetConnection(hostId)) tunnel->Shutdown();
    } else if (command == "enabled") {
      Print(std::string("enabled ") + (RequireDevice()->IsEnabled() ? "1" : "0"));
    } else if (command == "wide-error") {
      uint32_t channel = 0;
      size_t attributes = 0;
      words >> channel >> attributes;
      Device& device = *RequireDevice();
      device.SendPeerPacket(channel, testing::DeepPacket(ErrorPacket::kId, device.GetTriple(),
                                                         testing::AttributedErrorXml(attributes, true))
                                         .Serialize(*device.GetKeySet()));
    } else if (command == "memory") {
      std::string label;
      words >> label;
      Print("memory " + label + " " + std::to_string(ResidentKilobytes()));
    } else if (command == "member") {
      std::string address;
      words >> address;
      const bool held = context_->GetConnectionMgr().GetMemberAddresses().Holds(address);
      Print("member " + address + (held ? " yes" : " no"));
    } else if (command == "clock") {
      int64_t seconds = 0;
      words >> seconds;
      clockOffset_ += seconds;
      Print("clock moved");
    } else {
      Print("error unknown command: " + command);
    }
  }

 private:
  const std::shared_ptr<Device>& RequireDevice() {
    if (!device_) throw std::runtime_error("no device yet");
    return device_;
  }

  // The host's clock: the system's, moved on by "clock".
  std::atomic<int64_t> clockOffset_{0};
  runloop::SerialQueue ioQueue_;
  std::string address_;
  std::shared_ptr<PrintingHandler> handler_;
  std::shared_ptr<net::Adapters> adapters_;
  std::unique_ptr<HostContext> context_;
  std::unique_ptr<Initializer> layer_;
  std::shared_ptr<Device> device_;
};

}  // namespace
}  // namespace corvane::orsolo

int main(int argc, char** argv) {
  using namespace corvane::orsolo;
  const char* usage = "usage: orsolo-peer <hostId> <address> <port> [broadcast] [state <folder>]\n";
  if (argc < 4) {
    std::fputs(usage, stderr);
    return 2;
  }
  bool broadcast = false;
  std::filesystem::path stateFolder;
  for (int i = 4; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "broadcast") {
      broadcast = true;
    } else if (option == "state" && i + 1 < argc) {
      stateFolder = argv[++i];
    } else {
      std::fputs(usage, stderr);
      return 2;
    }
  }
  LayerLog::SetSink(std::make_shared<PrintingLogSink>());
  try {
    Peer peer(argv[1], argv[2], static_cast<uint16_t>(std::stoul(argv[3])), broadcast, stateFolder);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
      if (line.empty()) continue;
      try {
        peer.Run(line);
      } catch (const std::exception& e) {
        Print(std::string("error ") + e.what());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orsolo-peer: %s\n", e.what());
    return 1;
  }
  return 0;
}
