#pragma once
// A driver host on a manual loop over the fake platform and a fake node source, with
// simulated legacy Bluetooth devices as its hidraw nodes and its sockets in a folder of the
// test's own; the agent's side is the agent's own socket client.

#include <gtest/gtest.h>
#include <linux/uhid.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CorvBrivelDriver/host/DriverHostMessages.h"
#include "Mac/Driver/SocketEventService.h"
#include "CorvBrivelDriver/host/DriverChoice.h"
#include "CorvBrivelDriver/host/DriverHost.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/tests/FakeDevicePlatform.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Simulator/legacy/LegacyBluetoothModels.h"
#include "testing/SocketFolder.h"

namespace driverhost::testing {

inline const char* driverNameOf(uint16_t productId) {
  for (const auto& row : bluetoothDriverTable())
    if (row.productId == productId) return row.name.data();
  return "";
}

// The agent's connection to one device and what reached it.
struct AgentSide {
  std::unique_ptr<driverclient::Connection> connection;
  std::vector<driverclient::Record> records;
  std::vector<int> results;  // of each call sent with `call`

  void call(uint32_t selector, std::vector<uint64_t> inputs, std::vector<uint64_t>* outputs = nullptr) {
    const size_t index = results.size();
    results.push_back(-1);
    connection->sendScalar(selector, inputs, outputs ? 1 : 0,
                           [this, index, outputs](int result, std::span<const uint64_t> out) {
                             results[index] = result;
                             if (outputs) outputs->assign(out.begin(), out.end());
                           });
  }
  // Version, open with seizing, then the records, as the agent opens a device.
  void openAsAgent(std::vector<uint64_t>* version) {
    call(0, {}, version);
    call(1, {1});
    connection->callAsync(31, [this](int result, std::span<const uint64_t> scalars) {
      if (result != driverclient::kSuccess || scalars.size() != driverclient::kRecordScalars) return;
      std::array<uint64_t, driverclient::kRecordScalars> words{};
      std::copy(scalars.begin(), scalars.end(), words.begin());
      records.push_back(driverclient::recordFromScalars(words));
    });
  }
  std::vector<uint32_t> recordTypes() const {
    std::vector<uint32_t> types;
    for (const auto& r : records) types.push_back(driverclient::recordType(r));
    return types;
  }
};

class HostRig {
 public:
  // The longest name of a device's socket: the longest driver's name, the hid id, ".sock".
  static constexpr std::size_t kLongestSocketName = 72;

  // The seat is the test's user's unless the test says otherwise.
  explicit HostRig(std::optional<uid_t> seatUser = ::geteuid(), std::set<uid_t> configured = {},
                   std::vector<UsbDriverRow> usbDrivers = {})
      : seat(seatUser) {
    folder = corv::testing::makeSocketFolder("corv-driverhost", kLongestSocketName).string();
    if (folder.empty()) ADD_FAILURE() << "no folder for the driver host's sockets";
    DriverHost::Options options{folder, static_cast<uint16_t>(CORV_VENDOR_ID), std::move(configured),
                                std::move(usbDrivers)};
    host = std::make_unique<DriverHost>(loop, nodes, platform, seat, log, options);
  }
  ~HostRig() {
    host.reset();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  // A simulated device of `model` as a hidraw node of hid id "0005:<vendor>:<product>.<n>".
  HidNode serve(sim::legacy::BluetoothModel model, int number = 1) {
    const auto& info = sim::legacy::infoOf(model);
    const std::string devnode = "sim:hidraw" + std::to_string(number);
    served.push_back(sim::legacy::serveBluetoothModel(platform.backend, loop, model,
                                                      sim::legacy::VextorAnswer::Supported, devnode));
    char hidId[32];
    std::snprintf(hidId, sizeof hidId, "0005:%04X:%04X.%04X", static_cast<unsigned>(CORV_VENDOR_ID), info.productId,
                  number);
    HidNode node;
    node.hidId = hidId;
    node.syspath = "/sys/devices/virtual/misc/uhid/" + node.hidId;
    node.devnode = devnode;
    node.identity = {kBusBluetooth, static_cast<uint16_t>(CORV_VENDOR_ID), info.productId, info.name,
                     "aa:bb:cc:00:11:0" + std::to_string(number), "sim-adapter"};
    node.descriptor = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x02, 0xC0};
    node.evdevNodes = {"/dev/input/event-sim" + std::to_string(number)};
    return node;
  }

  // One device present when the host starts; the host started.
  HidNode startWith(sim::legacy::BluetoothModel model) {
    const HidNode node = serve(model);
    nodes.setPresent({node});
    host->start();
    settle();
    return node;
  }

  std::string socketPath(const HidNode& node) const {
    return folder + "/" + socketName(driverNameOf(node.identity.productId), node.hidId);
  }

  // As the agent connects, to a host that runs as this test's user (as in simulated mode).
  AgentSide connect(const HidNode& node) {
    driverclient::SocketEventService::Options options;
    options.driverHostUid = ::geteuid();
    driverclient::SocketEventService service(loop, socketPath(node), driverNameOf(node.identity.productId), options);
    AgentSide agent;
    agent.connection = service.open();
    return agent;
  }

  void settle() { loop.runUntilIdle(); }

  // The uhid events the host wrote for its n-th clone.
  std::vector<uhid_event> uhidEvents(size_t clone = 0) {
    std::vector<uhid_event> out;
    uhid_event event{};
    while (clone < platform.uhidKernel.size() &&
           ::recv(platform.uhidKernel[clone].get(), &event, sizeof event, MSG_DONTWAIT) == sizeof event)
      out.push_back(event);
    return out;
  }

  // The host's and its drivers' lines (to standard error unless a test sets a sink).
  HostLog log;
  runloop::ManualRunLoop loop;
  FakeDevicePlatform platform;
  FakeHidNodeSource nodes;
  FixedSeatOwner seat;
  std::string folder;
  std::vector<std::unique_ptr<sim::SimulatedDevice>> served;
  std::unique_ptr<DriverHost> host;
};

}  // namespace driverhost::testing
