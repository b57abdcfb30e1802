#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include "Platform/hid/HidrawBackend.h"
#include "Platform/hid/SimulatedBackend.h"

namespace hid {
namespace {

using Bytes = std::vector<uint8_t>;

DeviceInfo mouse(const std::string& path) {
  DeviceInfo d;
  d.path = path;
  d.vendorId = 0x2B89;
  d.productId = 0xB023;
  d.transport = "BluetoothLowEnergy";
  d.usagePairs = {{0xFF43, 0x0602}};
  d.maxInputReportSize = 20;
  d.maxOutputReportSize = 20;
  return d;
}

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

struct Events {
  std::vector<std::string> log;
  Backend::Listener listener() {
    return {[this](const DeviceInfo& d) { log.push_back("+" + d.path); },
            [this](const std::string& p) { log.push_back("-" + p); }};
  }
};

TEST(SimulatedBackend, ArrivalAndRemovalReachTheListenerThroughTheMonitorDescriptor) {
  SimulatedBackend backend;
  Events events;
  int fd = backend.startMonitor(events.listener());
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(readable(fd));
  UniqueFd device = backend.attach(mouse("sim:a"));
  ASSERT_TRUE(device);
  EXPECT_TRUE(readable(fd));
  backend.dispatchMonitorEvents();
  EXPECT_FALSE(readable(fd));
  ASSERT_EQ(backend.enumerate().size(), 1u);
  EXPECT_TRUE(backend.detach("sim:a"));
  EXPECT_FALSE(backend.detach("sim:a"));
  backend.dispatchMonitorEvents();
  EXPECT_EQ(events.log, (std::vector<std::string>{"+sim:a", "-sim:a"}));
  EXPECT_TRUE(backend.enumerate().empty());
}

TEST(SimulatedBackend, SamePathCannotBeAttachedTwice) {
  SimulatedBackend backend;
  UniqueFd a = backend.attach(mouse("sim:a"));
  EXPECT_TRUE(a);
  EXPECT_FALSE(backend.attach(mouse("sim:a")));
  EXPECT_FALSE(backend.attach(mouse("")));
}

TEST(SimulatedBackend, OpenedDeviceCarriesReportsBothWays) {
  SimulatedBackend backend;
  UniqueFd device = backend.attach(mouse("sim:a"));
  auto opened = backend.open(mouse("sim:a"));
  ASSERT_EQ(opened.result, IoResult::Success);
  ASSERT_TRUE(opened.channel);
  const Bytes out = {0x11, 0xFF, 0x00, 0x1A};
  EXPECT_EQ(opened.channel->writeReport(out), IoResult::Success);
  uint8_t buf[64];
  ASSERT_EQ(::recv(device.get(), buf, sizeof buf, 0), 4);
  const Bytes in = {0x11, 0xFF, 0x00, 0x1A, 0x04, 0x02, 0x5A};
  ASSERT_EQ(::send(device.get(), in.data(), in.size(), 0), 7);
  std::vector<Bytes> got;
  EXPECT_TRUE(readable(opened.channel->fd()));
  opened.channel->readPending([&](std::span<const uint8_t> r) { got.emplace_back(r.begin(), r.end()); });
  EXPECT_EQ(got, (std::vector<Bytes>{in}));
}

TEST(SimulatedBackend, DetachMakesOpenChannelsSeeTheDeviceGone) {
  SimulatedBackend backend;
  UniqueFd device = backend.attach(mouse("sim:a"));
  auto opened = backend.open(mouse("sim:a"));
  ASSERT_TRUE(opened.channel);
  backend.detach("sim:a");
  EXPECT_EQ(opened.channel->readPending([](auto) {}), ReportChannel::ReadStatus::Gone);
  EXPECT_EQ(backend.open(mouse("sim:a")).result, IoResult::NoDevice);
}

TEST(SimulatedBackend, ScriptedResultsAndTheCallLog) {
  SimulatedBackend backend;
  UniqueFd device = backend.attach(mouse("sim:a"));
  backend.scriptOpenResult("sim:a", IoResult::ExclusiveAccess);
  EXPECT_EQ(backend.open(mouse("sim:a")).result, IoResult::ExclusiveAccess);
  backend.scriptOpenResult("sim:a", IoResult::Success);
  auto opened = backend.open(mouse("sim:a"));
  ASSERT_TRUE(opened.channel);
  backend.scriptWriteResults("sim:a", {IoResult::NotReady, IoResult::NotOpen});
  const Bytes r = {0x10, 0xFF, 0x00, 0x1A};
  EXPECT_EQ(opened.channel->writeReport(r), IoResult::NotReady);
  EXPECT_EQ(opened.channel->writeReport(r), IoResult::NotOpen);
  EXPECT_EQ(opened.channel->writeReport(r), IoResult::Success);
  // Only the last write reached the device.
  uint8_t buf[64];
  EXPECT_EQ(::recv(device.get(), buf, sizeof buf, MSG_DONTWAIT), 4);
  EXPECT_EQ(::recv(device.get(), buf, sizeof buf, MSG_DONTWAIT), -1);
  opened.channel.reset();

  using K = SimulatedBackend::CallKind;
  auto calls = backend.calls();
  std::vector<std::pair<K, IoResult>> summary;
  for (const auto& c : calls) summary.emplace_back(c.kind, c.result);
  EXPECT_EQ(summary, (std::vector<std::pair<K, IoResult>>{{K::Open, IoResult::ExclusiveAccess},
                                                          {K::Open, IoResult::Success},
                                                          {K::Write, IoResult::NotReady},
                                                          {K::Write, IoResult::NotOpen},
                                                          {K::Write, IoResult::Success},
                                                          {K::Close, IoResult::Success}}));
  EXPECT_EQ(calls[2].report, r);
  backend.clearCalls();
  EXPECT_TRUE(backend.calls().empty());
}

TEST(HidrawBackend, OpenFailuresCarryTheMappedErrno) {
  HidrawBackend backend;
  DeviceInfo missing = mouse("/sys/none");
  missing.devnode = "/nonexistent/hidraw99";
  EXPECT_EQ(backend.open(missing).result, IoResult::NoDevice);
  missing.devnode = "";
  EXPECT_EQ(backend.open(missing).result, IoResult::NoDevice);
}

}  // namespace
}  // namespace hid

namespace hid {
namespace {

TEST(SimulatedBackend, DeviceWhoseServerClosedItsEndIsGoneAtTheNextLook) {
  SimulatedBackend backend;
  std::vector<std::string> events;
  backend.startMonitor({[&](const DeviceInfo& d) { events.push_back("+" + d.path); },
                        [&](const std::string& p) { events.push_back("-" + p); }});
  UniqueFd device = backend.attach(mouse("sim:a"));
  device.reset();
  EXPECT_TRUE(backend.enumerate().empty());
  EXPECT_EQ(backend.open(mouse("sim:a")).result, IoResult::NoDevice);
  backend.dispatchMonitorEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"+sim:a", "-sim:a"}));
}

}  // namespace
}  // namespace hid
