// The accessory bus on a simulated hub: the state of each index as set_index_state reports
// it, routing of the hub's reports and write events by device index, the manager's active
// state, the device lists, the receiver stub; and the accessory device: its identity, its
// writes through the hub and their failures, the connection check after a time-out.

#include "CrossPlatform/vurov/tests/AccessoryBusFixture.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace vurov::accessory_testing {
namespace {

// Root function 1 (ping 0x5A) as the request engine over a device writes it.
const Bytes kPing{0x10, 0xFF, 0x00, 0x1B, 0x00, 0x00, 0x5A};

struct Step {
  uint32_t index;
  bool present;
  bool connected;
  int32_t pid;
  const char* name;
  uint32_t maxPacketSize;
};

struct IndexCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> story;
  // The device at index 3 afterwards: absent, or present with this connected flag.
  std::optional<bool> connectedAfter;
};

class AccessoryBusTest : public AccessoryBusFixture {};

TEST_F(AccessoryBusTest, IndexStatesFollowTheTable) {
  const Step keypad{3, true, true, 0x4090, "Keypad", 20};
  const Step keypadDown{3, true, false, 0x4090, "Keypad", 20};
  const Step gone{3, false, false, 0, "", 0};
  const IndexCase cases[] = {
      {"absent and not present: still removed", {gone}, {}, std::nullopt},
      {"arrival: plug only, connected without an event", {keypad}, {"plug sim:hub:3 0x4090"}, true},
      {"arrival with the link down", {keypadDown}, {"plug sim:hub:3 0x4090"}, false},
      {"same identity, connected: onConnect every time",
       {keypad, keypad, keypad},
       {"plug sim:hub:3 0x4090", "connect sim:hub:3", "connect sim:hub:3"},
       true},
      {"same identity, not connected: fast disconnect before disconnect, every time",
       {keypad, keypadDown, keypadDown},
       {"plug sim:hub:3 0x4090", "fast-disconnect sim:hub:3", "disconnect sim:hub:3", "fast-disconnect sim:hub:3",
        "disconnect sim:hub:3"},
       false},
      {"a disconnected device connects again",
       {keypadDown, keypad},
       {"plug sim:hub:3 0x4090", "connect sim:hub:3"},
       true},
      {"name alone changed: another device",
       {keypad, {3, true, false, 0x4090, "Keypad 2", 20}},
       {"plug sim:hub:3 0x4090", "unplug sim:hub:3 0x4090", "plug sim:hub:3 0x4090"},
       false},
      {"maximum packet size alone changed: another device",
       {keypad, {3, true, true, 0x4090, "Keypad", 64}},
       {"plug sim:hub:3 0x4090", "unplug sim:hub:3 0x4090", "plug sim:hub:3 0x4090"},
       true},
      {"product id changed: another device",
       {keypad, {3, true, true, 0x4091, "Keypad", 20}},
       {"plug sim:hub:3 0x4090", "unplug sim:hub:3 0x4090", "plug sim:hub:3 0x4091"},
       true},
      {"not present any more: unplug, no disconnect", {keypad, gone}, {"plug sim:hub:3 0x4090", "unplug sim:hub:3 0x4090"},
       std::nullopt},
      // Indexes outside the hub's one-byte range 1 to 254 are refused: a write would keep
      // the low byte only, or name the hub.
      {"index 0x103 neither replaces nor unplugs index 3",
       {keypad, {0x103, true, true, 0x4091, "Dial", 20}, {0x103, false, false, 0, "", 0}},
       {"plug sim:hub:3 0x4090"},
       true},
      {"index 0xFF, 0 and 0xFFFFFFFF make no device",
       {{0xFF, true, true, 0x4091, "Dial", 20}, {0, true, true, 0x4091, "Dial", 20},
        {0xFFFFFFFF, true, true, 0x4091, "Dial", 20}},
       {},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bus = AccessoryBus::Create(manager, hubDevice);
    auto watcher = std::make_unique<BusStory>();
    watcher->follow(bus);
    for (const auto& s : c.steps) bus->set_index_state(s.index, s.present, s.connected, s.pid, s.name, s.maxPacketSize);
    EXPECT_EQ(watcher->log(), c.story);
    auto device = bus->get_device_at_index(3);
    ASSERT_EQ(device != nullptr, c.connectedAfter.has_value());
    EXPECT_EQ(bus->get_indexed_device_count(), c.connectedAfter ? 1u : 0u);
    if (device) {
      EXPECT_EQ(device->connected(), *c.connectedAfter);
    }
  }
}

TEST_F(AccessoryBusTest, ANewIdentityIsANewObjectAndTheUnplugCarriesTheOldOne) {
  std::vector<std::shared_ptr<IHardwareDevice>> plugged, unplugged;
  struct Watcher : Subscriber<IIHardwareBus::PlugUnplug>, Recorder {
    std::vector<std::shared_ptr<IHardwareDevice>>* plugged;
    std::vector<std::shared_ptr<IHardwareDevice>>* unplugged;
    void onPlug(std::shared_ptr<IHardwareDevice> d) override { plugged->push_back(d); }
    void onUnplug(std::shared_ptr<IHardwareDevice> d) override { unplugged->push_back(d); }
  } watcher;
  watcher.plugged = &plugged;
  watcher.unplugged = &unplugged;
  watcher.subscribe(bus, watcher.executor());
  bus->set_index_state(3, true, true, 0x4090, "Keypad", 20);
  bus->set_index_state(3, true, true, 0x4090, "Keypad", 20);
  bus->set_index_state(3, true, true, 0x4090, "Dial", 20);
  bus->set_index_state(3, false, true, 0x4090, "Dial", 20);
  ASSERT_EQ(plugged.size(), 2u);
  ASSERT_EQ(unplugged.size(), 2u);
  EXPECT_NE(plugged[0], plugged[1]);
  EXPECT_EQ(unplugged[0], plugged[0]);
  EXPECT_EQ(unplugged[1], plugged[1]);
  // The removed device got no call: it still says connected.
  EXPECT_TRUE(unplugged[1]->connected());
}

TEST_F(AccessoryBusTest, AnArrivalAfterTheHubIsGoneMakesNothing) {
  story.follow(bus);
  hubDevice.reset();
  bus->set_index_state(3, true, true, 0x4090, "Keypad", 20);
  EXPECT_TRUE(story.log().empty());
  EXPECT_EQ(bus->get_indexed_device_count(), 0u);
  EXPECT_EQ(bus->device(), nullptr);
}

// Eight threads report states of one index at once, as several feeders might: every
// change is decided on the state the previous one left, so the announcements alternate
// plug and unplug of the same object, and what is left in the map is the last one plugged.
TEST_F(AccessoryBusTest, ConcurrentStatesOfOneIndexLeaveOneDeviceAndBalancedAnnouncements) {
  struct Announcements : Subscriber<IIHardwareBus::PlugUnplug>, Recorder {
    void onPlug(std::shared_ptr<IHardwareDevice> d) override { note(true, std::move(d)); }
    void onUnplug(std::shared_ptr<IHardwareDevice> d) override { note(false, std::move(d)); }
    void note(bool plug, std::shared_ptr<IHardwareDevice> d) {
      std::lock_guard lock(mutex);
      events.emplace_back(plug, std::move(d));
    }
    std::mutex mutex;
    std::vector<std::pair<bool, std::shared_ptr<IHardwareDevice>>> events;
  } announcements;
  announcements.subscribe(bus, announcements.executor());
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kRounds; ++i) {
        const bool present = (i + t) % 3 != 0;
        const char* name = (i / 2 + t) % 2 ? "Keypad" : "Dial";
        bus->set_index_state(3, present, i % 2 == 0, 0x4090, name, 20);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  std::lock_guard lock(announcements.mutex);
  const auto& events = announcements.events;
  ASSERT_FALSE(events.empty());
  size_t plugs = 0, unplugs = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const auto& [plug, device] = events[i];
    ASSERT_EQ(plug, i % 2 == 0) << "announcement " << i << " breaks the alternation";
    if (plug)
      ++plugs;
    else
      ++unplugs;
    if (!plug) {
      ASSERT_EQ(device, events[i - 1].second) << "unplug " << i << " is not of the device plugged before";
    }
  }
  auto left = bus->get_device_at_index(3);
  EXPECT_EQ(bus->get_indexed_device_count(), plugs - unplugs);
  if (left) {
    EXPECT_EQ(plugs, unplugs + 1);
    EXPECT_EQ(events.back().second, left);
  } else {
    EXPECT_EQ(plugs, unplugs);
  }
}

TEST_F(AccessoryBusTest, HubReportsReachTheDeviceTheirIndexNamesWithIndex0xFF) {
  ASSERT_TRUE(hub->attach(3, accessory(0x4090, "Keypad")));
  ASSERT_TRUE(hub->attach(5, accessory(0x4091, "Dial")));
  story.follow(bus);
  report(3);
  report(5);
  story.clear();
  hubDevice->inject({0x11, 0x03, 0x04, 0x00, 0x01, 0x02, 0x03});  // to index 3
  hubDevice->inject({0x11, 0x05, 0x06, 0x10, 0x01, 0x02, 0x03});  // to index 5
  hubDevice->inject({0x11, 0x04, 0x04, 0x00, 0x01, 0x02, 0x03});  // no device at 4
  hubDevice->inject({0x11, 0xFF, 0x04, 0x00, 0x01, 0x02, 0x03});  // the hub's own
  hubDevice->inject({0x11, 0x00, 0x04, 0x00, 0x01, 0x02, 0x03});  // index 0
  hubDevice->inject({0x11, 0x03, 0x04, 0x00, 0x01, 0x02});        // 6 bytes
  ASSERT_TRUE(hubDevice->settle());
  EXPECT_EQ(story.log(), (std::vector<std::string>{"read sim:hub:3 11 ff 04 00", "read sim:hub:5 11 ff 06 10"}));
}

TEST_F(AccessoryBusTest, ADisconnectedDeviceThatSendsAReportIsConnectedUnlessItIsAnErrorResponse) {
  story.follow(bus);
  bus->set_index_state(3, true, false, 0x4090, "Keypad", 20);
  story.clear();
  hubDevice->inject({0x10, 0x03, 0x8F, 0x00, 0x1B, 0x04, 0x00});
  ASSERT_TRUE(hubDevice->settle());
  EXPECT_EQ(story.log(), std::vector<std::string>{"read sim:hub:3 10 ff 8f 00"});
  EXPECT_FALSE(bus->get_device_at_index(3)->connected());

  story.clear();
  hubDevice->inject({0x11, 0x03, 0x04, 0x00, 0x01, 0x02, 0x03});
  ASSERT_TRUE(hubDevice->settle());
  EXPECT_EQ(story.log(), (std::vector<std::string>{"read sim:hub:3 11 ff 04 00", "connect sim:hub:3"}));
  EXPECT_TRUE(bus->get_device_at_index(3)->connected());
}

TEST_F(AccessoryBusTest, APingThroughTheAccessoryIsAnsweredByTheSimulatedAccessory) {
  ASSERT_TRUE(hub->attach(3, accessory(0x4090, "Keypad")));
  story.withWrites = true;
  story.follow(bus);
  report(3);
  auto device = bus->get_device_at_index(3);
  ASSERT_TRUE(device);
  story.clear();
  device->write(kPing, true).get();
  ASSERT_TRUE(hubDevice->settle());
  EXPECT_EQ(hubDevice->written(), (std::vector<Bytes>{{0x10, 0x03, 0x00, 0x1B, 0x00, 0x00, 0x5A}}));
  EXPECT_EQ(hubDevice->blocking(), std::vector<bool>{true});
  EXPECT_EQ(hub->received(3).size(), 1u);
  EXPECT_EQ(story.log(), (std::vector<std::string>{"write sim:hub:3 3", "traffic sim:hub:3 3",
                                                   "read sim:hub:3 11 ff 00 1b"}));
}

TEST_F(AccessoryBusTest, TheBusFollowsTheHubsWritesOnlyOnceADeviceHasAWriteSubscriber) {
  ASSERT_TRUE(hub->attach(3, accessory(0x4090, "Keypad")));
  story.follow(bus);
  report(3);
  std::shared_ptr<Producer<IIDevice::WriteReport>> writes = hubDevice;
  std::shared_ptr<Producer<IIDevice::Report>> reports = hubDevice;
  EXPECT_EQ(writes->subscriptions_total(), 0u);
  EXPECT_EQ(reports->subscriptions_total(), 1u);
  report(3);  // a second arrival or state change subscribes nothing more
  EXPECT_EQ(reports->subscriptions_total(), 1u);

  struct Writes : Subscriber<IIHardwareDevice::Write>, Recorder {
    void onWrite(Bytes r, ErrorCode, uint32_t) override { add("write " + std::to_string(r[1])); }
  } first, second;
  auto device = bus->get_device_at_index(3);
  first.subscribe(device, first.executor());
  second.subscribe(device, second.executor());
  EXPECT_EQ(writes->subscriptions_total(), 1u);
  device->write(kPing, false).get();
  ASSERT_TRUE(hubDevice->settle());
  EXPECT_EQ(first.log(), std::vector<std::string>{"write 3"});
  EXPECT_EQ(second.log(), std::vector<std::string>{"write 3"});
}

TEST_F(AccessoryBusTest, BecomingActivePublishesReenumerateOnceAndBecomingInactiveNothing) {
  story.follow(bus);
  const std::pair<bool, size_t> steps[] = {{false, 0}, {true, 1}, {true, 1}, {false, 1}, {true, 2}};
  for (const auto& [active, reenumerations] : steps) {
    manager->publishActive(active);
    manager->flush();
    EXPECT_EQ(story.count("reenumerate"), reenumerations) << "after active=" << active;
  }
}

TEST_F(AccessoryBusTest, TheFirstActiveStateSeenIsAChangeEvenWhenTrue) {
  story.follow(bus);
  manager->publishActive(true);
  manager->flush();
  EXPECT_EQ(story.count("reenumerate"), 1u);
}

TEST_F(AccessoryBusTest, DevicesAreListedInAscendingIndexAndAnEmptyListIsNoFailure) {
  errcode = ErrorCode::Vxr10Busy;
  EXPECT_TRUE(bus->devices().empty());
  EXPECT_EQ(errcode, ErrorCode::Success);
  for (uint32_t index : {7u, 2u, 5u}) bus->set_index_state(index, true, true, 0x4090, "Keypad", 20);
  EXPECT_EQ(paths(), (std::vector<std::string>{"sim:hub:2", "sim:hub:5", "sim:hub:7"}));
  EXPECT_EQ(bus->get_indexed_device_count(), 3u);
}

TEST_F(AccessoryBusTest, PairedDevicesAreTheManagersDevicesOnTheHub) {
  manager->onBus = {hubDevice};
  errcode = ErrorCode::Vxr10Busy;
  EXPECT_EQ(bus->paired_devices(), std::vector<std::shared_ptr<IDevice>>{hubDevice});
  ASSERT_EQ(manager->asked().size(), 1u);
  EXPECT_EQ(manager->asked()[0], hubDevice.get());

  manager->onBus.clear();  // the manager keeps no hub alive
  errcode = ErrorCode::Vxr10Busy;
  EXPECT_TRUE(bus->paired_devices().empty());
  EXPECT_EQ(errcode, ErrorCode::Success);

  auto lonely = std::make_shared<HubManager>();
  auto other = AccessoryBus::Create(lonely, hubDevice);
  lonely.reset();
  EXPECT_TRUE(other->paired_devices().empty());
  EXPECT_EQ(errcode, ErrorCode::ShuttingDown);

  hubDevice.reset();
  EXPECT_TRUE(bus->paired_devices().empty());
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
}

TEST_F(AccessoryBusTest, ReceiverOperationsAreTheStubsAndBusOperationsTheDefaults) {
  std::shared_ptr<IReceiver> receiver = bus;
  EXPECT_EQ(receiver->device(), hubDevice);
  EXPECT_EQ(receiver->pairing_method(), IIReceiver::kPairingNotAReceiver);
  EXPECT_EQ(receiver->get_max_pairable_device_count(), 0u);
  EXPECT_TRUE(receiver->open_lock());
  EXPECT_FALSE(receiver->is_lock_open());
  auto status = static_cast<IIReceiver::BleTorvDiscovery::Status>(7);
  EXPECT_TRUE(receiver->ble_torv_read_discovery_status(&status));
  EXPECT_EQ(static_cast<int>(status), 7);
  auto dfu = receiver->read_dfu_control().get();
  EXPECT_EQ(std::make_tuple(dfu.enabled, dfu.value2, dfu.value3), std::make_tuple(false, 30, 1));
  EXPECT_TRUE(receiver->read_fw_info(0).get().value5_9.empty());

  std::shared_ptr<IHardwareBus> hardware = bus;
  EXPECT_EQ(hardware->handle(), nullptr);
  EXPECT_NO_THROW(hardware->enumerate_devices().get());
  EXPECT_FALSE(hardware->enumerating().valid());
  EXPECT_FALSE(hardware->reports_pieces());
  EXPECT_TRUE(hardware->hides_pairing().empty());
  EXPECT_TRUE(hardware->secondary_busses().empty());
  EXPECT_EQ(bus->hub_pid(), 0x4080u);
  EXPECT_EQ(bus->internal_job_queue().get_executor_impl(), manager->internal_job_queue().get_executor_impl());
}

// ---- the accessory device ----------------------------------------------------------------------

class AccessoryDeviceTest : public AccessoryBusFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hub->attach(3, accessory(0x4090, "Keypad")));
    report(3);
    device = bus->get_device_at_index(3);
    ASSERT_TRUE(device);
  }
  std::shared_ptr<AccessoryDevice> device;
};

TEST_F(AccessoryDeviceTest, IsAnAccessoryOnTheHubsPathUnderItsIndex) {
  EXPECT_EQ(device->path(), "sim:hub:3");
  EXPECT_EQ(device->bus_port(), 3);
  EXPECT_EQ(device->bus_type(), BusType::Accessory);
  EXPECT_EQ(device->common_ancestor(), "sim:hub:3");
  std::vector<std::string> list{"before"};
  device->paths(&list);
  EXPECT_EQ(list, (std::vector<std::string>{"before", "sim:hub:3"}));
  EXPECT_EQ(device->pid(), 0x4090);
  EXPECT_EQ(device->name(), "Keypad");
  auto named = device->name_async();
  EXPECT_EQ(named.get(), "Keypad");
  EXPECT_EQ(device->bus(), std::shared_ptr<IHardwareBus>(bus));
  EXPECT_EQ(device->handle(), HubDevice::kLinkHandle);
  EXPECT_EQ(device->activity(), 0);
  EXPECT_TRUE(device->open());
  EXPECT_EQ(device->feature_protocol(), FeatureProtocol::Vxr20);
  EXPECT_EQ(std::make_tuple(device->this_piece(), device->expected_piece_mask(), device->piece_max_write_size()),
            std::make_tuple(2, 2, 20));

  const std::tuple<int32_t, std::string, uint32_t, bool> identities[] = {
      {0x4090, "Keypad", 20, true},
      {0x4091, "Keypad", 20, false},
      {0x4090, "keypad", 20, false},
      {0x4090, "Keypad", 64, false},
  };
  for (const auto& [pid, name, size, same] : identities) EXPECT_EQ(device->is_same(pid, name, size), same) << name;
}

TEST_F(AccessoryDeviceTest, AWriteChangesOnlyTheIndexByte) {
  device->write({0x10, 0xFF, 0x02, 0x3C, 0x01, 0x02, 0x03}, false).get();
  EXPECT_EQ(hubDevice->written(), (std::vector<Bytes>{{0x10, 0x03, 0x02, 0x3C, 0x01, 0x02, 0x03}}));
  EXPECT_EQ(hubDevice->blocking(), std::vector<bool>{false});
}

TEST_F(AccessoryDeviceTest, WritesFailWithoutConnectionBusOrHub) {
  device->processDisconnect();
  clear_last_error();
  try {
    device->write(kPing, true).get();
    FAIL() << "a write while disconnected succeeded";
  } catch (const VurovException& e) {
    EXPECT_EQ(e.status().code(), ErrorCode::NotConnected);
  }
  EXPECT_EQ(errcode, ErrorCode::NotConnected);
  EXPECT_FALSE(device->verify_connection_following_timeout());  // the refused write cleared nothing

  device->processConnect();
  hubDevice.reset();
  clear_last_error();
  try {
    device->write(kPing, true).get();
    FAIL() << "a write without hub succeeded";
  } catch (const VurovException& e) {
    EXPECT_EQ(e.status().code(), ErrorCode::DeviceRemoved);
  }
  EXPECT_EQ(errcode, ErrorCode::Success);  // the hub's absence leaves the last error alone
  EXPECT_TRUE(device->verify_connection_following_timeout());  // the write got past the check
  EXPECT_EQ(device->handle(), nullptr);

  bus.reset();
  try {
    device->write(kPing, true).get();
    FAIL() << "a write without bus succeeded";
  } catch (const VurovException& e) {
    EXPECT_EQ(e.status().code(), ErrorCode::DeviceRemoved);
  }
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  EXPECT_EQ(device->bus(), nullptr);
  EXPECT_EQ(device->handle(), nullptr);
}

TEST_F(AccessoryDeviceTest, AReportWithoutIndexByteIsRefused) {
  for (const Bytes& report : {Bytes{}, Bytes{0x10}}) {
    SCOPED_TRACE(report.size());
    errcode = ErrorCode::Success;
    EXPECT_THROW(device->write(report, false).get(), VurovException);
    EXPECT_EQ(errcode, ErrorCode::Failure);
  }
  EXPECT_TRUE(hubDevice->written().empty());
}

TEST_F(AccessoryDeviceTest, AfterADisconnectTheConnectionIsDoubtedUntilTheNextWrite) {
  EXPECT_TRUE(device->verify_connection_following_timeout());
  device->processDisconnect();
  device->processConnect();
  EXPECT_FALSE(device->verify_connection_following_timeout());
  EXPECT_FALSE(device->verify_connection_following_timeout());
  device->write(kPing, false).get();
  EXPECT_TRUE(device->verify_connection_following_timeout());
}

TEST_F(AccessoryDeviceTest, TheTimeoutCheckLogsItsEntryAndItsAnswer) {
  const std::string prefix = "AccessoryDevice::verify_connection_following_timeout() ";
  const struct {
    const char* name;
    bool disconnectFirst;
    bool answer;
    std::vector<std::string> lines;
  } rows[] = {
      {"connected", false, true, {prefix + "enter", prefix + "exit, returning true"}},
      {"disconnected since the last write", true, false,
       {prefix + "enter", prefix + "exit, returning false (disconnected since last write)"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.disconnectFirst) device->processDisconnect();
    std::vector<std::string> lines;
    std::mutex linesMutex;
    runtime_log::set_sink([&](const runtime_log::Record& r) {
      if (r.message.find("verify_connection_following_timeout") == std::string::npos) return;
      std::lock_guard lock(linesMutex);
      if (r.level == runtime_log::kInfo) lines.push_back(r.message);
    });
    EXPECT_EQ(device->verify_connection_following_timeout(), row.answer);
    runtime_log::set_sink({});
    EXPECT_EQ(lines, row.lines);
  }
}

TEST_F(AccessoryDeviceTest, ReadsGetIndex0xFFAndWriteEventsPassUnchanged) {
  struct Raw : Subscriber<IIHardwareDevice::Read>, Subscriber<IIHardwareDevice::Write>, Recorder {
    std::vector<Bytes> reads, writes, traffic;
    void onRead(Bytes r, uint32_t, uint32_t length) override {
      reads.push_back(r);
      add("read " + std::to_string(length));
    }
    void onWrite(Bytes r, ErrorCode, uint32_t) override { writes.push_back(r); }
    void onTrafficRead(Bytes r, ErrorCode, uint32_t) override { traffic.push_back(r); }
  } raw;
  raw.Subscriber<IIHardwareDevice::Read>::subscribe(device, raw.executor());
  raw.Subscriber<IIHardwareDevice::Write>::subscribe(device, raw.executor());
  device->processRead({0x10}, 0, 1);
  device->processRead({0x10, 0x03}, 0, 2);
  device->processWrite({0x10, 0x03, 0x00}, ErrorCode::Success, 0);
  device->processTrafficRead({0x10, 0x03, 0x01}, ErrorCode::Success, 0);
  EXPECT_EQ(raw.reads, (std::vector<Bytes>{{0x10}, {0x10, 0xFF}}));
  EXPECT_EQ(raw.log(), (std::vector<std::string>{"read 1", "read 2"}));
  EXPECT_EQ(raw.writes, (std::vector<Bytes>{{0x10, 0x03, 0x00}}));
  EXPECT_EQ(raw.traffic, (std::vector<Bytes>{{0x10, 0x03, 0x01}}));
}

TEST_F(AccessoryDeviceTest, ADeviceNoSharedPointerOwnsPublishesNoConnectEvents) {
  AccessoryDevice loose(bus, hubDevice, 4, true, 0x4091, "Dial", 20);
  struct Events : Subscriber<IIHardwareDevice::Connect>, Subscriber<IIHardwareDevice::FastDisconnect>, Recorder {
    void onConnect(std::shared_ptr<IHardwareDevice>) override { add("connect"); }
    void onDisconnect(std::shared_ptr<IHardwareDevice>) override { add("disconnect"); }
    void onFastDisconnect() override { add("fast-disconnect"); }
  } events;
  loose.Producer<IIHardwareDevice::Connect>::manual_subscribe(&events, events.executor());
  loose.Producer<IIHardwareDevice::FastDisconnect>::manual_subscribe(&events, events.executor());
  loose.processConnect();
  loose.processDisconnect();
  EXPECT_EQ(events.log(), std::vector<std::string>{"fast-disconnect"});
  EXPECT_FALSE(loose.connected());
  loose.Producer<IIHardwareDevice::Connect>::manual_unsubscribe(&events);
  loose.Producer<IIHardwareDevice::FastDisconnect>::manual_unsubscribe(&events);
}

}  // namespace
}  // namespace vurov::accessory_testing
