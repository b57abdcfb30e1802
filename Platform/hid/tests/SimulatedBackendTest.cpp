/*
 * Exercises the simulated back end in full and the hidraw back end where it needs no real device.
 * Attaching a simulated device hands the test the device's end of a connection, and opening the
 * same path gives a channel to the other end, so the test plays the device with send and recv.
 * Arrivals and removals wait in a queue for each listener and reach it when its dispatch is
 * called, which is why the tests dispatch before they look at a log. The hidraw tests use paths
 * that cannot be opened and check the result and the advice logged.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Platform/hid/DriverHostFolder.h"
#include "Platform/hid/HidrawBackend.h"
#include "Platform/hid/Log.h"
#include "Platform/hid/SimulatedBackend.h"
#include "testing/TiedChild.h"

namespace hid {
namespace {

using Bytes = std::vector<uint8_t>;

// The path is what tells one simulated device from another; the rest is the same for every call.
// The devnode stays unset, and the hidraw tests fill it in themselves.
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
  // The zero timeout makes this a look, not a wait. poll also reports hang-ups and errors, so true
  // means there is something to handle, not necessarily data.
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

// Writes arrivals as "+path" and removals as "-path" into one log, so that their order can be
// compared as well. The callbacks hold a pointer to this object, so it must stay in place while
// events are dispatched to it.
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
  // The returned descriptor has to be kept: letting it go counts as the device leaving.
  UniqueFd device = backend.attach(mouse("sim:a"));
  ASSERT_TRUE(device);
  EXPECT_TRUE(readable(fd));
  backend.dispatchMonitorEvents();
  // The dispatch also takes back the wake-up, or a poll loop on this descriptor would spin.
  EXPECT_FALSE(readable(fd));
  ASSERT_EQ(backend.enumerate().size(), 1u);
  EXPECT_TRUE(backend.detach("sim:a"));
  // The path is already gone, so this returns false and must not queue a second removal; the log
  // below would show it.
  EXPECT_FALSE(backend.detach("sim:a"));
  backend.dispatchMonitorEvents();
  EXPECT_EQ(events.log, (std::vector<std::string>{"+sim:a", "-sim:a"}));
  EXPECT_TRUE(backend.enumerate().empty());
}

// Another part of the process watches the same devices beside the monitor: each listener
// gets every arrival and removal once, through its own descriptor, whatever the other does;
// a watch let go hears no more, and a monitor stopped does not stop the watches.
TEST(SimulatedBackend, WatchesHearTheSameDevicesAsTheMonitorEachOnItsOwnDescriptor) {
  SimulatedBackend backend;
  Events monitored, first, second;
  const int monitor = backend.startMonitor(monitored.listener());
  auto watchA = backend.watch(first.listener());
  auto watchB = backend.watch(second.listener());
  ASSERT_GE(watchA->fd(), 0);
  ASSERT_NE(watchA->fd(), monitor);
  ASSERT_NE(watchA->fd(), watchB->fd());

  UniqueFd a = backend.attach(mouse("sim:a"));
  ASSERT_TRUE(a);
  EXPECT_TRUE(readable(monitor));
  EXPECT_TRUE(readable(watchA->fd()));
  EXPECT_TRUE(readable(watchB->fd()));
  watchA->dispatch();
  EXPECT_FALSE(readable(watchA->fd()));
  EXPECT_TRUE(readable(watchB->fd())) << "one listener's dispatch takes nothing from another's";
  EXPECT_EQ(first.log, (std::vector<std::string>{"+sim:a"}));
  // The arrival is still waiting in the second watch's queue, undelivered.
  EXPECT_TRUE(second.log.empty());

  // The monitor has not dispatched yet, so stopping it discards the arrival of sim:a that was
  // waiting for it.
  backend.stopMonitor();
  UniqueFd b = backend.attach(mouse("sim:b"));
  // Two arrivals are waiting for this watch, and they go with it.
  watchB.reset();
  a.reset();                      // its server hung up: gone at the next look
  // This call is the look that notices the hang-up and queues the removal of sim:a, so it has to
  // come before the detach of sim:b for the order checked below.
  EXPECT_EQ(backend.enumerate().size(), 1u);
  EXPECT_TRUE(backend.detach("sim:b"));
  backend.dispatchMonitorEvents();
  watchA->dispatch();
  EXPECT_TRUE(monitored.log.empty()) << "the monitor was stopped before it dispatched";
  // The arrival of sim:a came with the first dispatch; the other three events were queued since
  // and come in the order they happened.
  EXPECT_EQ(first.log, (std::vector<std::string>{"+sim:a", "+sim:b", "-sim:a", "-sim:b"}));
  EXPECT_TRUE(second.log.empty()) << "a watch let go hears nothing more";
}

// A listener may let its own watch go while it dispatches.
TEST(SimulatedBackend, AWatchLetGoByItsListenerEndsItsDispatch) {
  SimulatedBackend backend;
  // Declared apart from its creation, so that the listener can refer to the pointer that owns its
  // own watch.
  std::unique_ptr<SimulatedBackend::Watch> watch;
  int heard = 0;
  watch = backend.watch({[&](const DeviceInfo&) {
                           // Counts before letting go, because the reset may destroy the callable
                           // that is running.
                           ++heard;
                           watch.reset();
                         },
                         {}});
  UniqueFd a = backend.attach(mouse("sim:a"));
  UniqueFd b = backend.attach(mouse("sim:b"));
  watch->dispatch();
  // Two arrivals were queued, but the first one's callback ended the watch, so the dispatch must
  // stop without touching it or delivering the second.
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(watch);
}

TEST(SimulatedBackend, SamePathCannotBeAttachedTwice) {
  SimulatedBackend backend;
  UniqueFd a = backend.attach(mouse("sim:a"));
  EXPECT_TRUE(a);
  // A refused attach returns an empty descriptor. The first device is still held here, so its path
  // is in use.
  EXPECT_FALSE(backend.attach(mouse("sim:a")));
  // An empty path cannot name a device and is refused even though no other device has it.
  EXPECT_FALSE(backend.attach(mouse("")));
}

TEST(SimulatedBackend, OpenedDeviceCarriesReportsBothWays) {
  SimulatedBackend backend;
  UniqueFd device = backend.attach(mouse("sim:a"));
  // A separately built DeviceInfo with the same path is enough to open the device.
  auto opened = backend.open(mouse("sim:a"));
  ASSERT_EQ(opened.result, IoResult::Success);
  ASSERT_TRUE(opened.channel);
  const Bytes out = {0x11, 0xFF, 0x00, 0x1A};
  EXPECT_EQ(opened.channel->writeReport(out), IoResult::Success);
  uint8_t buf[64];
  ASSERT_EQ(::recv(device.get(), buf, sizeof buf, 0), 4);
  const Bytes in = {0x11, 0xFF, 0x00, 0x1A, 0x04, 0x02, 0x5A};
  // The answer waits in the connection until readPending is called; nothing is delivered to the
  // channel's user before that.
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
  // The test still holds the device's end, so the Gone that follows comes from the detach and not
  // from a closed descriptor.
  backend.detach("sim:a");
  EXPECT_EQ(opened.channel->readPending([](auto) {}), ReportChannel::ReadStatus::Gone);
  EXPECT_EQ(backend.open(mouse("sim:a")).result, IoResult::NoDevice);
}

TEST(SimulatedBackend, ScriptedResultsAndTheCallLog) {
  SimulatedBackend backend;
  UniqueFd device = backend.attach(mouse("sim:a"));
  backend.scriptOpenResult("sim:a", IoResult::ExclusiveAccess);
  EXPECT_EQ(backend.open(mouse("sim:a")).result, IoResult::ExclusiveAccess);
  // Puts the ordinary outcome back, so that the next open yields a channel.
  backend.scriptOpenResult("sim:a", IoResult::Success);
  auto opened = backend.open(mouse("sim:a"));
  ASSERT_TRUE(opened.channel);
  // Each write uses up one scripted result; once the two are spent, the third write goes through.
  backend.scriptWriteResults("sim:a", {IoResult::NotReady, IoResult::NotOpen});
  const Bytes r = {0x10, 0xFF, 0x00, 0x1A};
  EXPECT_EQ(opened.channel->writeReport(r), IoResult::NotReady);
  EXPECT_EQ(opened.channel->writeReport(r), IoResult::NotOpen);
  EXPECT_EQ(opened.channel->writeReport(r), IoResult::Success);
  // Only the last write reached the device.
  uint8_t buf[64];
  EXPECT_EQ(::recv(device.get(), buf, sizeof buf, MSG_DONTWAIT), 4);
  // Nothing is left after one report: the two scripted failures sent no bytes. MSG_DONTWAIT makes
  // the empty queue an error return instead of a wait.
  EXPECT_EQ(::recv(device.get(), buf, sizeof buf, MSG_DONTWAIT), -1);
  // Destroying the channel is what logs the Close, so it must happen before the calls are fetched.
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
  // Index 2 is the first write, after the two opens. Its bytes are logged although the write was
  // made to fail.
  EXPECT_EQ(calls[2].report, r);
  backend.clearCalls();
  EXPECT_TRUE(backend.calls().empty());
}

// A device served for hours: the log keeps the latest calls only, oldest first.
TEST(SimulatedBackend, TheCallLogKeepsTheLatestCalls) {
  SimulatedBackend backend;
  UniqueFd device = backend.attach(mouse("sim:a"));
  auto opened = backend.open(mouse("sim:a"));
  ASSERT_TRUE(opened.channel);
  // With the open that makes 11 calls more than the log holds, so the open and writes 0 to 9 must
  // drop out.
  constexpr std::size_t kWrites = SimulatedBackend::kCallLogLimit + 10;
  uint8_t buf[64];
  for (std::size_t n = 0; n < kWrites; ++n) {
    // The write's number goes into the last two bytes, high byte first, so that a report tells
    // which write it was.
    const Bytes report = {0x10, 0xFF, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    ASSERT_EQ(opened.channel->writeReport(report), IoResult::Success);
    // Taking each report off at once keeps the connection's queue from filling, which would make a
    // later write fail.
    ASSERT_EQ(::recv(device.get(), buf, sizeof buf, MSG_DONTWAIT), 4);
  }
  const auto calls = backend.calls();
  ASSERT_EQ(calls.size(), SimulatedBackend::kCallLogLimit);
  // The open and the first ten writes went: write number 10 (counted from 0) heads it.
  const std::size_t first = kWrites - SimulatedBackend::kCallLogLimit;
  EXPECT_EQ(calls.front().kind, SimulatedBackend::CallKind::Write);
  // Here first is 10, so the oldest report kept ends in 0x00, 0x0A.
  EXPECT_EQ(calls.front().report, (Bytes{0x10, 0xFF, uint8_t(first >> 8), uint8_t(first)}));
  EXPECT_EQ(calls.back().report, (Bytes{0x10, 0xFF, uint8_t((kWrites - 1) >> 8), uint8_t(kWrites - 1)}));
  opened.channel.reset();
  // The Close pushes out one more old write, so the size stays at the limit.
  EXPECT_EQ(backend.calls().size(), SimulatedBackend::kCallLogLimit);
  EXPECT_EQ(backend.calls().back().kind, SimulatedBackend::CallKind::Close);
}

// A back end built with a smaller log (none at all, for a process serving devices) keeps
// that many of the latest calls.
TEST(SimulatedBackend, TheCallLogKeepsAtMostItsLimit) {
  for (const std::size_t limit : {SimulatedBackend::kNoCallLog, std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    SimulatedBackend backend(limit);
    UniqueFd device = backend.attach(mouse("sim:a"));
    auto opened = backend.open(mouse("sim:a"));
    ASSERT_TRUE(opened.channel);
    uint8_t buf[64];
    // One open and five writes are six calls, more than any of the limits tried. With a limit of 3
    // the writes 2, 3 and 4 remain.
    for (uint8_t n = 0; n < 5; ++n) {
      ASSERT_EQ(opened.channel->writeReport(Bytes{0x10, 0xFF, n}), IoResult::Success);
      ASSERT_EQ(::recv(device.get(), buf, sizeof buf, MSG_DONTWAIT), 3);
    }
    const auto calls = backend.calls();
    ASSERT_EQ(calls.size(), limit);
    // With no log the vector is empty, and back() on it would be undefined.
    if (limit > 0) {
      EXPECT_EQ(calls.back().report, (Bytes{0x10, 0xFF, 4}));
    }
  }
}

// Until the driver host runs (no folder of its own), no device is served by the driver.
TEST(HidrawBackend, WithoutTheDriverHostNoDeviceIsServedByTheDriver) {
  // The answer expected below holds just while the folder is absent, so a machine that has it
  // cannot run this check.
  if (std::filesystem::exists(kDriverHostFolder)) GTEST_SKIP() << "a driver host runs on this machine";
  HidrawBackend backend;
  DeviceInfo device = mouse("/sys/devices/virtual/hidraw3");
  device.devnode = "/dev/hidraw3";
  EXPECT_FALSE(backend.driverService(device));
}

TEST(HidrawBackend, OpenFailuresCarryTheMappedErrno) {
  HidrawBackend backend;
  DeviceInfo missing = mouse("/sys/none");
  missing.devnode = "/nonexistent/hidraw99";
  // A node that does not exist gives NoDevice, and so does an empty devnode below.
  EXPECT_EQ(backend.open(missing).result, IoResult::NoDevice);
  missing.devnode = "";
  EXPECT_EQ(backend.open(missing).result, IoResult::NoDevice);
}

// A node the user may not open: said once, whatever the logging settings, naming the node
// and how to install the udev rule.
TEST(HidrawBackend, RefusedAccessIsToldOncePerNodeWithTheRemedy) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/corv-hidraw-XXXXXX";
  ASSERT_TRUE(::mkdtemp(pattern));
  const std::string folder = pattern;
  const std::string node = folder + "/hidraw7";
  { std::ofstream(node) << ""; }
  ASSERT_EQ(::chmod(node.c_str(), 0600), 0);
  // The node belongs to root; the check runs as an ordinary user (root opens anything).
  const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
  // mkdtemp makes the folder for its owner alone. Once the child has given up root it must still
  // be able to pass through, so that it is the node's own mode that refuses it.
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  // An ordinary user owns the node it just made, and mode 0600 would let it in; with no permission
  // bits even the owner is refused.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(node.c_str(), 0000), 0);
  }
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  // A child does the opening because giving up root cannot be undone, and the log sink it sets
  // stays out of the test process. It leaves through _exit, so it never runs on into the rest of
  // the test program.
  const pid_t child = corv::testing::forkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    if (::geteuid() == 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(3);
    std::string told;
    int count = 0;
    setLogSink([&](LogLevel level, std::string_view message) {
      if (level == LogLevel::Error) {
        ++count;
        told = std::string(message);
      }
    });
    HidrawBackend backend;
    DeviceInfo device = mouse("/sys/devices/virtual/hidraw7");
    device.devnode = node;
    // Opens the node twice, so that the count shows whether the advice is repeated. If the first
    // open succeeds, the second is not tried and the result is false.
    const bool refused = backend.open(device).result != IoResult::Success && backend.open(device).result != IoResult::Success;
    // The account starts with the two numbers: "1 1 " means both opens were refused and one error
    // was logged, with its text after that.
    const std::string report = std::to_string(refused) + " " + std::to_string(count) + " " + told;
    [[maybe_unused]] auto n = ::write(out[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string report;
  char buffer[1024];
  // Reads until end of file, which comes when the child has exited and the parent's own write end
  // is closed, hence the close above. Reading before waitpid keeps the child from blocking on a
  // full pipe.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Removed before the checks, since a failing ASSERT would return and leave the folder behind.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(report.substr(0, 4), "1 1 ") << report;
  EXPECT_NE(report.find(node), std::string::npos) << report;
  EXPECT_NE(report.find("no access"), std::string::npos) << report;
  EXPECT_NE(report.find("/etc/udev/rules.d/"), std::string::npos) << report;
  EXPECT_NE(report.find("scripts/install-deps"), std::string::npos) << report;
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
  // The arrival has not been dispatched yet when the device's end closes.
  device.reset();
  // This look finds the closed end and queues the removal behind the arrival, so the single
  // dispatch below delivers both in order.
  EXPECT_TRUE(backend.enumerate().empty());
  EXPECT_EQ(backend.open(mouse("sim:a")).result, IoResult::NoDevice);
  backend.dispatchMonitorEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"+sim:a", "-sim:a"}));
}

}  // namespace
}  // namespace hid
