// The host end to end: simulated legacy devices arrive as hidraw nodes, the host drives
// them, and the agent's own socket client talks to them as the agent does.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <linux/uhid.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>

#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/layouts/FeatureStruct.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/tests/HostRig.h"

namespace driverhost::testing {
namespace {

using sim::legacy::BluetoothModel;

constexpr uint32_t kRecordTouch = 50;
constexpr uint32_t kRecordVextorReport = 51;
constexpr uint32_t kRecordFeaturePresence = 52;

sim::Bytes touchMouseReport(uint8_t buttons, int dx, int dy) {
  sim::Bytes report(21, 0);
  report[0] = 2;
  report[1] = buttons;
  corvdrv::pack12(report.data() + 2, dx, dy);
  report[7] = 0x41;  // a touch point
  return report;
}

std::vector<std::string> describe(const std::vector<input_event>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(std::to_string(e.type) + ":" + std::to_string(e.code) + ":" + std::to_string(e.value));
  return out;
}

std::string event(uint16_t type, uint16_t code, int32_t value) {
  return std::to_string(type) + ":" + std::to_string(code) + ":" + std::to_string(value);
}

struct LogCapture {
  explicit LogCapture(HostLog& log) : log_(log) {
    log_.setSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { log_.setSink(nullptr); }
  bool contains(std::string_view text) const {
    for (const auto& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  HostLog& log_;
  std::vector<std::string> lines;
};

TEST(DriverHostTest, TouchMouseArrivesIsGrabbedClonedAndServed) {
  HostRig rig;
  LogCapture log(rig.log);
  const HidNode node = rig.startWith(BluetoothModel::TouchMouseB);

  ASSERT_EQ(rig.host->deviceCount(), 1u);
  EXPECT_EQ(rig.platform.grabbed, node.evdevNodes);

  // The clone, as the kernel reads it from /dev/uhid.
  const auto created = rig.uhidEvents();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].type, UHID_CREATE2);
  const uhid_create2_req& c = created[0].u.create2;
  EXPECT_STREQ(reinterpret_cast<const char*>(c.uniq), node.identity.uniq.c_str());
  EXPECT_STREQ(reinterpret_cast<const char*>(c.phys), ("corv-clone:" + node.hidId).c_str());
  EXPECT_STREQ(reinterpret_cast<const char*>(c.name), node.identity.name.c_str());
  EXPECT_EQ(c.bus, kBusBluetooth);
  EXPECT_EQ(c.vendor, node.identity.vendorId);
  EXPECT_EQ(c.product, 0xB00Du);
  ASSERT_EQ(c.rd_size, node.descriptor.size());
  EXPECT_EQ(std::vector<uint8_t>(c.rd_data, c.rd_data + c.rd_size), node.descriptor);

  // The socket, named by driver and hid id; anyone may connect, the host decides at accept.
  struct stat st {};
  ASSERT_EQ(::lstat(rig.socketPath(node).c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(rig.socketPath(node), rig.folder + "/CorvaneQBBTHIDDriver_LegacyTouchMouseB." + node.hidId + ".sock");

  AgentSide agent = rig.connect(node);
  ASSERT_TRUE(agent.connection);
  std::vector<uint64_t> version;
  agent.openAsAgent(&version);
  rig.settle();
  EXPECT_EQ(agent.results, (std::vector<int>{0, 0}));
  EXPECT_EQ(version, std::vector<uint64_t>{2});

  // A mouse-plus-touch report: one touch record for the agent, motion on the virtual pointer.
  rig.platform.readPointer();
  rig.served[0]->send(touchMouseReport(0x01, 8, -4));
  rig.settle();
  ASSERT_EQ(agent.recordTypes(), std::vector<uint32_t>{kRecordTouch});
  EXPECT_EQ(agent.records[0][31], 21);  // the whole report's length
  // At the pointing object's own resolution the counts go out as they came.
  EXPECT_EQ(describe(rig.platform.readPointer()),
            (std::vector<std::string>{event(EV_KEY, BTN_LEFT, 1), event(EV_SYN, SYN_REPORT, 0),
                                      event(EV_REL, REL_X, 8), event(EV_REL, REL_Y, -4),
                                      event(EV_SYN, SYN_REPORT, 0)}));

  // A Vextor 2.0 query and request reach the device and come back as records 52 and 51.
  agent.call(5, {0x1000});
  rig.settle();
  corvdrv::LLVextor20FeatureStruct request;
  request.status = corvdrv::kStatusRequest;
  request.featureId = 0x1000;
  request.function = 1;
  request.count = 2;
  request.payload[0] = 0x5A;
  request.payload[1] = 0xA5;
  const auto bytes = corvdrv::featureStructBytes(request);
  ASSERT_EQ(agent.connection->callStruct(6, bytes), driverclient::kSuccess);
  rig.settle();
  ASSERT_EQ(agent.recordTypes(), (std::vector<uint32_t>{kRecordTouch, kRecordFeaturePresence, kRecordVextorReport}));
  const auto answer = corvdrv::featureStructFrom(std::span<const uint8_t>(agent.records[2]).subspan(16, 32));
  EXPECT_EQ(answer.status, corvdrv::kStatusAnswer);
  EXPECT_EQ(answer.featureId, 0x1000);
  EXPECT_EQ(answer.payload[0], 0x5A);
  EXPECT_EQ(answer.payload[1], 0xA5);
}

TEST(DriverHostTest, ReportsTheDriverLetsPassGoToTheClone) {
  HostRig rig;
  const HidNode node = rig.startWith(BluetoothModel::KeyboardC);
  rig.uhidEvents();  // the creation
  const sim::Bytes keys = sim::legacy::keyboardReport(0, {0x04});
  rig.served[0]->send(keys);
  rig.settle();
  const auto events = rig.uhidEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().type, UHID_INPUT2);
  ASSERT_EQ(events.back().u.input2.size, keys.size());
  EXPECT_EQ(sim::Bytes(events.back().u.input2.data, events.back().u.input2.data + keys.size()), keys);
}

// The system's caps-lock light on the virtual keyboard reaches the keyboard's agent as the
// caps-lock usage record; a mouse has no caps lock to tell.
TEST(DriverHostTest, TheCapsLockLightReachesTheKeyboardsAgent) {
  for (const auto model : {BluetoothModel::KeyboardC, BluetoothModel::MouseB}) {
    HostRig rig;
    const HidNode node = rig.startWith(model);
    AgentSide agent = rig.connect(node);
    ASSERT_TRUE(agent.connection);
    agent.openAsAgent(nullptr);
    rig.settle();
    agent.records.clear();
    rig.platform.setLed(LED_CAPSL, true);
    rig.platform.setLed(LED_NUML, true);
    rig.platform.setLed(LED_CAPSL, false);
    rig.settle();
    if (model == BluetoothModel::MouseB) {
      EXPECT_TRUE(agent.records.empty());
      continue;
    }
    ASSERT_EQ(agent.recordTypes(), (std::vector<uint32_t>{21, 21}));
    for (size_t i = 0; i < 2; ++i) {
      const auto& r = agent.records[i];
      EXPECT_EQ(corvdrv::getLE<uint16_t>(r.data() + 16), 7);
      EXPECT_EQ(corvdrv::getLE<uint16_t>(r.data() + 18), 0x82);
      EXPECT_EQ(corvdrv::getLE<uint32_t>(r.data() + 20), i == 0 ? 1u : 0u);
    }
  }
}

TEST(DriverHostTest, TheClonesRequestsReachTheRealNode) {
  HostRig rig;
  const HidNode node = rig.startWith(BluetoothModel::KeyboardC);
  rig.uhidEvents();
  const int kernel = rig.platform.uhidKernel[0].get();

  uhid_event output{};
  output.type = UHID_OUTPUT;
  output.u.output.rtype = UHID_OUTPUT_REPORT;
  output.u.output.size = 2;
  output.u.output.data[0] = 0x01;  // the caps-lock light
  output.u.output.data[1] = 0x02;
  ASSERT_EQ(::send(kernel, &output, sizeof output, 0), static_cast<ssize_t>(sizeof output));
  uhid_event get{};
  get.type = UHID_GET_REPORT;
  get.u.get_report.id = 7;
  get.u.get_report.rnum = 3;
  get.u.get_report.rtype = UHID_FEATURE_REPORT;
  ASSERT_EQ(::send(kernel, &get, sizeof get, 0), static_cast<ssize_t>(sizeof get));
  uhid_event set{};
  set.type = UHID_SET_REPORT;
  set.u.set_report.id = 8;
  set.u.set_report.size = 2;
  set.u.set_report.data[0] = 4;
  set.u.set_report.data[1] = 5;
  ASSERT_EQ(::send(kernel, &set, sizeof set, 0), static_cast<ssize_t>(sizeof set));
  rig.settle();

  bool outputSeen = false;
  for (const auto& received : rig.served[0]->received())
    if (received.report == sim::Bytes{0x01, 0x02}) outputSeen = true;
  EXPECT_TRUE(outputSeen);
  EXPECT_EQ(rig.platform.featureWrites, (std::vector<std::vector<uint8_t>>{{4, 5}}));
  const auto replies = rig.uhidEvents();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].type, UHID_GET_REPORT_REPLY);
  EXPECT_EQ(replies[0].u.get_report_reply.id, 7u);
  EXPECT_EQ(replies[0].u.get_report_reply.err, 0);
  ASSERT_EQ(replies[0].u.get_report_reply.size, 3);
  EXPECT_EQ(replies[0].u.get_report_reply.data[0], 3);
  EXPECT_EQ(replies[1].type, UHID_SET_REPORT_REPLY);
  EXPECT_EQ(replies[1].u.set_report_reply.id, 8u);
  EXPECT_EQ(replies[1].u.set_report_reply.err, 0);
}

TEST(DriverHostTest, NodesWithoutDriverAndClonesAreLeftAlone) {
  HostRig rig;
  HidNode clone = rig.serve(BluetoothModel::MouseB, 1);
  clone.identity.phys = "corv-clone:0005:2B89:B010.0009";
  HidNode usb = rig.serve(BluetoothModel::MouseB, 2);
  usb.identity.bus = kBusUsb;
  HidNode other = rig.serve(BluetoothModel::MouseB, 3);
  other.identity.productId = 0xB0FF;
  rig.nodes.setPresent({clone, usb, other});
  rig.host->start();
  rig.settle();
  EXPECT_EQ(rig.host->deviceCount(), 0u);
  EXPECT_TRUE(rig.platform.grabbed.empty());
  EXPECT_TRUE(rig.platform.uhidKernel.empty());
  EXPECT_TRUE(std::filesystem::is_empty(rig.folder));
}

TEST(DriverHostTest, RemovalEndsSocketCloneVirtualDevicesAndGrab) {
  HostRig rig;
  const HidNode node = rig.serve(BluetoothModel::TouchMouseB);
  rig.host->start();
  rig.nodes.add(node);
  rig.settle();
  ASSERT_EQ(rig.host->deviceCount(), 1u);
  AgentSide agent = rig.connect(node);
  ASSERT_TRUE(agent.connection);
  agent.openAsAgent(nullptr);
  rig.settle();
  rig.uhidEvents();
  EXPECT_EQ(rig.platform.virtualDevices, 1);
  ASSERT_FALSE(peerClosed(rig.platform.grabEnds[0].get()));

  rig.nodes.remove(node.hidId);
  rig.settle();
  EXPECT_EQ(rig.host->deviceCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(rig.socketPath(node)));
  const auto events = rig.uhidEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, UHID_DESTROY);
  EXPECT_EQ(rig.platform.virtualDevices, 0);
  EXPECT_TRUE(peerClosed(rig.platform.grabEnds[0].get()));
  // The agent sees the hang-up: a later call fails.
  int result = 0;
  agent.connection->sendScalar(0, {}, 1, [&](int r, std::span<const uint64_t>) { result = r; });
  rig.settle();
  EXPECT_NE(result, driverclient::kSuccess);
}

// A host that was killed leaves its socket files behind; the next one takes their places.
TEST(DriverHostTest, ARestartedHostServesInPlaceOfTheSocketsOfOneThatDied) {
  HostRig rig;
  const HidNode node = rig.serve(BluetoothModel::MouseB);
  {
    const int stale = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", rig.socketPath(node).c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);  // as a killed host's: the file stays, nobody listens
  }
  rig.nodes.setPresent({node});
  rig.host->start();
  rig.settle();
  ASSERT_EQ(rig.host->deviceCount(), 1u);
  AgentSide agent = rig.connect(node);
  ASSERT_TRUE(agent.connection);
  std::vector<uint64_t> version;
  agent.call(0, {}, &version);
  rig.settle();
  EXPECT_EQ(version, std::vector<uint64_t>{2});
}

// Two hosts side by side: each one's lines go to the log it was handed, none to the other's.
TEST(DriverHostTest, EachHostWritesToTheLogItWasHanded) {
  HostRig first, second;
  LogCapture firstLog(first.log), secondLog(second.log);
  const HidNode node = first.startWith(BluetoothModel::MouseB);
  ASSERT_EQ(first.host->deviceCount(), 1u);
  EXPECT_TRUE(firstLog.contains(" drives " + node.hidId)) << ::testing::PrintToString(firstLog.lines);
  EXPECT_TRUE(secondLog.lines.empty()) << ::testing::PrintToString(secondLog.lines);
}

TEST(DriverHostTest, ADeviceThatCannotBeClonedIsNotDriven) {
  HostRig rig;
  LogCapture log(rig.log);
  rig.platform.refuseUhid = true;
  const HidNode node = rig.startWith(BluetoothModel::MouseB);
  EXPECT_EQ(rig.host->deviceCount(), 0u);
  EXPECT_TRUE(log.contains("no /dev/uhid"));
  EXPECT_FALSE(std::filesystem::exists(rig.socketPath(node)));
  // The grab was let go again: the system keeps the device's own input.
  ASSERT_EQ(rig.platform.grabEnds.size(), 1u);
  EXPECT_TRUE(peerClosed(rig.platform.grabEnds[0].get()));
}

}  // namespace
}  // namespace driverhost::testing
