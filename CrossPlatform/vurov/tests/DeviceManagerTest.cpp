// The device manager over busses, devices and a timer of the test's own: lifecycle,
// configuration and rebuild, connection, arrival and removal, lists and reports.

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "CrossPlatform/vurov/Source/PellarPacketLayer.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/ManagerTestFixture.h"
#include "testing/vurov/FakeBluetooth.h"
#include "testing/Patience.h"

namespace vurov::manager_testing {
namespace {

using Strings = std::vector<std::string>;

// ---- object and lifecycle ------------------------------------------------------------------

TEST_F(ManagerTest, FreshManagerDefaults) {
  EXPECT_TRUE(manager->is_active());
  // The default id comes from 10 to 14, a narrower range than the 1 to 15 a caller may set.
  EXPECT_GE(manager->swid(), 10u);
  EXPECT_LE(manager->swid(), 14u);
  const struct {
    ConfigItem item;
    bool value;
  } defaults[] = {
      {ConfigItem::Bluetooth, false}, {ConfigItem::Ble, false},         {ConfigItem::BleMonitor, true},
      {ConfigItem::Ravlo, false},     {ConfigItem::Unknown, false},     {ConfigItem::Tavrin, false},
      {ConfigItem::Usb, false},       {ConfigItem::BleDisableCccd, false}, {ConfigItem::TavrinBrb, true},
      {ConfigItem::GenericCache, false}, {ConfigItem::IgnoreVxr20Busy, false}, {ConfigItem::SystemCommandMutex, false},
      {ConfigItem::ResetPolicy2, true}, {kConfigItem13, false},
  };
  for (const auto& d : defaults) {
    // Starting from the opposite value makes the check fail if config_get returns true without
    // writing its result.
    bool value = !d.value;
    EXPECT_TRUE(manager->config_get(d.item, &value));
    EXPECT_EQ(value, d.value) << static_cast<int>(d.item);
    EXPECT_EQ(manager->config_default(d.item), d.value) << static_cast<int>(d.item);
  }
  // Construction connects nothing.
  EXPECT_TRUE(journal->entries().empty());
}

TEST_F(ManagerTest, ADeviceLaneRunsWhileTheInternalQueueAndAnotherLaneAreBusy) {
  // Each call hands out a lane of its own; two jobs given to the same lane run one after the
  // other.
  executor first = manager->device_lane();
  executor second = manager->device_lane();
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  auto blocked = [&] {
    std::unique_lock lock(mutex);
    // The predicate covers both a spurious wakeup and a gate that was opened before this job began
    // to wait.
    changed.wait(lock, [&] { return open; });
  };
  std::atomic<int> behind{0};
  manager->internal_job_queue().run_job(job(blocked, nullptr, "manager work"));
  first.run_job(job(blocked, nullptr, "first device's work"));
  // This job can run only after the blocked one ahead of it, so the counter shows whether the
  // first lane has moved on.
  first.run_job(job([&] { ++behind; }, nullptr, "behind the first device's work"));
  std::promise<int> seen;
  second.run_job(job(
      [&] {
        // The counter is read before the gate opens. Read afterwards, it could already be 1 and
        // would prove nothing about the lanes being held.
        seen.set_value(behind.load());
        {
          // The flag changes under the mutex, so a waiter cannot test it, miss the notification
          // and then sleep on.
          std::lock_guard lock(mutex);
          open = true;
        }
        changed.notify_all();
      },
      nullptr, "second device's work"));
  auto outcome = seen.get_future();
  // Held behind the others, the second lane's job would never run: the wait is bounded
  // only so that such a fault fails instead of hanging the run.
  const bool ran = outcome.wait_for(corv::testing::patience()) == std::future_status::ready;
  {
    // Opens the gate from here too, for the case that the second lane's job did not run. If it
    // did, setting the flag again changes nothing.
    std::lock_guard lock(mutex);
    open = true;
  }
  changed.notify_all();
  ASSERT_TRUE(ran) << "the second lane waited behind the manager's or the first lane's work";
  EXPECT_EQ(outcome.get(), 0) << "the second lane ran while the others were held";
  // The jobs use this frame: all three lanes' must be over before it goes (the second
  // lane's job may still be notifying after it handed over its answer).
  for (executor held : {first, second, manager->internal_job_queue()}) {
    std::promise<void> drained;
    // Lanes run their jobs in order, so once this last job has run, the ones queued before it are
    // over.
    held.run_job(job([&] { drained.set_value(); }, nullptr, "drain"));
    drained.get_future().wait();
  }
  // The held job was delayed and not dropped.
  EXPECT_EQ(behind.load(), 1);
}

TEST_F(ManagerTest, SoftwareIdKeepsOneToFifteenAndReplacesAnythingElse) {
  const struct {
    uint32_t set;
    uint32_t low, high;
  } cases[] = {{0, 10, 14}, {16, 10, 14}, {0xFFFFFFFF, 10, 14}, {1, 1, 1}, {15, 15, 15}, {7, 7, 7}};
  for (const auto& c : cases) {
    manager->swid(c.set);
    EXPECT_GE(manager->swid(), c.low) << c.set;
    EXPECT_LE(manager->swid(), c.high) << c.set;
  }
}

TEST_F(ManagerTest, ActiveChangedFollowsTheRule) {
  ASSERT_TRUE(manager->set_active(true));
  ASSERT_TRUE(manager->set_active(true));
  ASSERT_TRUE(manager->set_active(false));
  ASSERT_TRUE(manager->set_active(false));
  ASSERT_TRUE(manager->set_active(true));
  settle();
  // Five calls give four entries. Setting active is announced even when nothing changes, as in the
  // first two calls; setting inactive is announced only on a change, so the second false leaves no
  // entry.
  EXPECT_EQ(journalOf({"active"}), (Strings{"active 1", "active 1", "active 0", "active 1"}));
  EXPECT_TRUE(manager->is_active());
  // No bus was added: going active enumerates nothing.
  EXPECT_TRUE(journalOf({"enumerate"}).empty());
}

TEST_F(ManagerTest, GoingActiveAndWakingReenumerateTheBusses) {
  world.fillHidBus = [](TestBus& bus, int) { bus.add("/usb/a", 0x4082, BusType::Unknown); };
  ASSERT_EQ(devicePaths(), Strings{"/usb/a"});
  journal->clear();
  // The manager is already active, yet the call enumerates and lists the bus again: the request
  // counts, not a change of state.
  ASSERT_TRUE(manager->set_active(true));
  settle();
  EXPECT_EQ(journalOf({"enumerate", "list"}), (Strings{"enumerate hid0", "list hid0"}));

  journal->clear();
  // True stands for going to sleep, which must cause no work on the bus; false is the wake-up.
  world.latestHidBus()->powerChange(true);
  settle();
  EXPECT_TRUE(journal->entries().empty());
  world.latestHidBus()->powerChange(false);
  settle();
  // The whole journal is compared: waking enumerates and has the known device confirm itself, but
  // does not list the bus as going active does.
  EXPECT_EQ(journal->entries(), (Strings{"enumerate hid0", "confirm /usb/a"}));
}

TEST_F(ManagerTest, ShutdownWaitsForEveryDeviceAndFailsOnlyWithTheLast) {
  // With no devices there is nothing to wait for, and the future must still complete.
  EXPECT_NO_THROW(manager->shutdown_async().get());  // no devices
  world.fillHidBus = [](TestBus& bus, int) {
    bus.add("/1", 0x4001, BusType::Unknown);
    bus.add("/2", 0x4002, BusType::Unknown);
    bus.add("/3", 0x4003, BusType::Unknown);
  };
  ASSERT_EQ(devicePaths().size(), 3u);
  auto failure = std::make_exception_ptr(VurovExceptionNotConnected());
  const struct {
    bool fail1, fail2, fail3;
    bool fails;
  } cases[] = {{true, false, true, true}, {true, true, false, false}, {false, false, false, false}};
  for (const auto& c : cases) {
    world.deviceFor("/1")->shutdownFailure = c.fail1 ? failure : nullptr;
    world.deviceFor("/2")->shutdownFailure = c.fail2 ? failure : nullptr;
    world.deviceFor("/3")->shutdownFailure = c.fail3 ? failure : nullptr;
    journal->clear();
    auto done = manager->shutdown_async();
    if (c.fails) {
      EXPECT_THROW(done.get(), VurovExceptionNotConnected);
    } else {
      EXPECT_NO_THROW(done.get());
    }
    // A failing device does not stop the sequence: the ones after it are shut down as well.
    EXPECT_EQ(journalOf({"shutdown"}), (Strings{"shutdown /1", "shutdown /2", "shutdown /3"}));
  }
  // Shutting down removes nothing.
  EXPECT_EQ(devicePaths().size(), 3u);
}

TEST_F(ManagerTest, DestroyingTheManagerRemovesItsBussesAndDevices) {
  // The subscriber has to outlive the manager here, since it is what records the removal sent
  // during destruction.
  ManagerEvents arrivals(journal);
  world.fillHidBus = [](TestBus& bus, int) { bus.add("/usb/a", 0x4082, BusType::Unknown); };
  arrivals.subscribeArrivals(manager);
  ASSERT_EQ(devicePaths(), Strings{"/usb/a"});
  journal->clear();
  manager.reset();  // the last job of the queue may hold it a moment longer
  // Destruction may finish on the queue's thread, so the test waits for the removal before it
  // compares the journal.
  ASSERT_TRUE(journal->waitFor("removal /usb/a"));
  EXPECT_EQ(journal->entries(), (Strings{"uninit /usb/a", "removal /usb/a"}));
}

TEST_F(ManagerTest, DestroyingAManagerThatNeverConnectedRemovesNothing) {
  manager.reset();
  EXPECT_TRUE(journal->entries().empty());
}

// ---- arrival and removal ---------------------------------------------------------------------

// Every bus kind on one HID bus; which become device objects depends on the items.
void fillEveryKind(TestBus& bus, int) {
  // The three USB ids take different ways: C52B becomes a receiver bus when Tavrin is on, C5FF is
  // then detected as a plain device, and C600 is detected only with Usb.
  bus.add("/usb/c52b", 0xC52B, BusType::USB);
  bus.add("/usb/c5ff", 0xC5FF, BusType::USB);
  bus.add("/usb/c600", 0xC600, BusType::USB);
  bus.add("/tavrin/1", 0x4082, BusType::Tavrin);
  bus.add("/bt/1", 0xB316, BusType::Bluetooth);
  bus.add("/ble/1", 0xB023, BusType::BLE);
  bus.add("/unknown/1", 0x1234, BusType::Unknown);
  bus.add("/accessory/1", 0x1235, BusType::Accessory);
}

TEST(ManagerDetection, DetectionByBusKindAndItems) {
  // Unknown and accessory devices appear in all four cases, as no item here governs them. With Usb
  // alone, C52B is listed but no receiver bus is made for it.
  const struct {
    std::vector<ConfigItem> items;
    Strings detected;  // in path order
    Strings receivers;
  } cases[] = {
      {{}, {"/accessory/1", "/unknown/1"}, {}},
      {{ConfigItem::Tavrin}, {"/accessory/1", "/tavrin/1", "/unknown/1", "/usb/c52b", "/usb/c5ff"}, {"/usb/c52b"}},
      {{ConfigItem::Usb}, {"/accessory/1", "/unknown/1", "/usb/c52b", "/usb/c5ff", "/usb/c600"}, {}},
      {{ConfigItem::Bluetooth, ConfigItem::Ble}, {"/accessory/1", "/ble/1", "/bt/1", "/unknown/1"}, {}},
  };
  for (const auto& c : cases) {
    // A world and a manager per case keep the items and journal entries of one case out of the
    // next.
    TestWorld world;
    world.fillHidBus = fillEveryKind;
    auto manager = std::make_shared<DeviceManager>(world.services());
    for (ConfigItem item : c.items) ASSERT_TRUE(manager->config_set(item, true));
    Strings paths;
    for (const auto& device : manager->devices()) paths.push_back(device->path());
    EXPECT_EQ(paths, c.detected);
    Strings receivers;
    // Cuts the path out of an entry such as "make receiver /usb/c52b 6": the prefix has 14
    // characters and the last space is at 23, which leaves the 9 characters of the path.
    for (const auto& entry : world.journal->with("make receiver ")) receivers.push_back(entry.substr(14, entry.rfind(' ') - 14));
    EXPECT_EQ(receivers, c.receivers);
    // Opened for the test and then suppressed: closed again.
    for (const auto& path : {"/usb/c600", "/bt/1"}) {
      const bool detected = std::find(c.detected.begin(), c.detected.end(), path) != c.detected.end();
      const auto closes = world.journal->with(std::string("close ") + path);
      // A close entry must exist exactly when the device was not detected. A detected device stays
      // open.
      EXPECT_EQ(closes.empty(), detected) << path;
    }
  }
}

TEST_F(ManagerTest, AReceiverBecomesAReceiverBusWithItsSlotCount) {
  world.fillHidBus = [](TestBus& bus, int) {
    bus.add("/usb/c52b", 0xC52B, BusType::USB);
    bus.add("/usb/c53a", 0xC53A, BusType::USB);
  };
  enable({ConfigItem::Tavrin});
  ASSERT_EQ(devicePaths(), (Strings{"/usb/c52b", "/usb/c53a"}));
  // The slot count differs by product id: 6 for C52B, 7 for C53A.
  EXPECT_EQ(journal->with("make receiver "), (Strings{"make receiver /usb/c52b 6", "make receiver /usb/c53a 7"}));
  EXPECT_EQ(world.receiverFor("/usb/c52b")->slots, 6);
}

TEST_F(ManagerTest, DevicesAreOrderedByPath) {
  world.fillHidBus = [](TestBus& bus, int) {
    bus.add("b", 0x4001, BusType::Unknown);
    bus.add("a/b", 0x4002, BusType::Unknown);
    bus.add("a", 0x4003, BusType::Unknown);
  };
  // The devices were added in the reverse of this order, so the list cannot be following arrival.
  // A prefix sorts before the longer path: "a" before "a/b".
  EXPECT_EQ(devicePaths(), (Strings{"a", "a/b", "b"}));
}

TEST_F(ManagerTest, TwoHardwareDevicesWithOnePathGiveOneDevice) {
  ManagerEvents arrivals(journal);
  world.fillHidBus = [](TestBus& bus, int) { bus.add("/usb/a", 0x4082, BusType::Unknown); };
  arrivals.subscribeArrivals(manager);
  ASSERT_EQ(devicePaths(), Strings{"/usb/a"});
  // The twin is a separate hardware object with the same path, so comparing objects would not
  // reveal it as a duplicate.
  auto twin = std::make_shared<TestBus>(journal, "other")->add("/usb/a", 0x4082, BusType::Unknown);
  world.latestHidBus()->plug(twin);
  settle();
  EXPECT_EQ(devicePaths(), Strings{"/usb/a"});
  EXPECT_EQ(journalOf({"arrival"}), Strings{"arrival /usb/a"});
  // The path identifies a device: for the second object the manager neither makes a device nor
  // announces an arrival.
  EXPECT_EQ(journalOf({"make"}), Strings{"make device /usb/a"});
}

TEST_F(ManagerTest, AnUnopenableDeviceIsIgnoredAndTriedAgainAtItsNextPlug) {
  std::shared_ptr<TestHardwareDevice> stubborn;
  world.fillHidBus = [&](TestBus& bus, int) {
    stubborn = bus.add("/usb/a", 0x4082, BusType::Unknown);
    // A failed open leaves no entry in the list, and the test's own reference lets it change the
    // result later.
    stubborn->openResult = false;
  };
  EXPECT_TRUE(devicePaths().empty());
  stubborn->openResult = true;
  // The same hardware object is plugged again, so the earlier failure must not have marked its
  // path as known.
  world.latestHidBus()->plug(stubborn);
  settle();
  EXPECT_EQ(devicePaths(), Strings{"/usb/a"});
}

TEST_F(ManagerTest, ReceiverArrivesBeforeItsChildrenAndLeavesAfterThem) {
  ManagerEvents arrivals(journal);
  std::shared_ptr<TestHardwareDevice> receiverHw;
  world.fillHidBus = [&](TestBus& bus, int) {
    bus.add("/usb/plain", 0x4082, BusType::USB);
    receiverHw = bus.add("/usb/rcv", 0xC52B, BusType::USB);
  };
  world.fillReceiver = [](TestReceiverBus& receiver) {
    // The children are added in the order 2, 1 on purpose: arrivals keep the enumeration order,
    // while lists and removals go by path.
    receiver.add("/usb/rcv/2", 0x4011, BusType::Tavrin);
    receiver.add("/usb/rcv/1", 0x4010, BusType::Tavrin);
  };
  enable({ConfigItem::Tavrin, ConfigItem::Usb});
  arrivals.subscribeArrivals(manager);
  ASSERT_EQ(devicePaths(), (Strings{"/usb/plain", "/usb/rcv", "/usb/rcv/1", "/usb/rcv/2"}));
  EXPECT_EQ(journalOf({"arrival"}),
            (Strings{"arrival /usb/plain", "arrival /usb/rcv", "arrival /usb/rcv/2", "arrival /usb/rcv/1"}));

  // The devices on the receiver, in list order; not the receiver itself.
  auto list = manager->devices();
  auto receiver = list[1];
  EXPECT_EQ(pathsOf(manager->devices_on_bus(receiver)), (Strings{"/usb/rcv/1", "/usb/rcv/2"}));
  // A plain device that is no bus, and a null pointer, both give an empty list; neither counts as
  // an error.
  EXPECT_TRUE(manager->devices_on_bus(list[0]).empty());
  EXPECT_TRUE(manager->devices_on_bus(nullptr).empty());
  EXPECT_EQ(errcode, ErrorCode::Success);

  journal->clear();
  world.latestHidBus()->unplug(receiverHw);
  settle();
  // Children go first because they depend on the receiver's bus, and for each device uninit comes
  // before the removal is announced.
  EXPECT_EQ(journalOf({"uninit", "removal"}), (Strings{"uninit /usb/rcv/1", "removal /usb/rcv/1", "uninit /usb/rcv/2",
                                                        "removal /usb/rcv/2", "uninit /usb/rcv", "removal /usb/rcv"}));
  EXPECT_EQ(devicePaths(), Strings{"/usb/plain"});
  // The receiver is both a device and a bus, so it has to leave the set of busses as well as the
  // list.
  EXPECT_TRUE(settle().busses.count(std::dynamic_pointer_cast<IHardwareBus>(receiver)) == 0);
}

TEST_F(ManagerTest, UnplugOfAnUnknownDeviceProducesNothing) {
  ManagerEvents arrivals(journal);
  world.fillHidBus = [](TestBus& bus, int) { bus.add("/usb/a", 0x4082, BusType::Unknown); };
  arrivals.subscribeArrivals(manager);
  ASSERT_EQ(devicePaths(), Strings{"/usb/a"});
  // The stranger shares the product id of the present device but not its path, so a match by
  // product id would remove the wrong one.
  auto stranger = std::make_shared<TestBus>(journal, "other")->add("/usb/b", 0x4082, BusType::Unknown);
  world.latestHidBus()->unplug(stranger);
  settle();
  EXPECT_TRUE(journalOf({"removal"}).empty());
  EXPECT_EQ(devicePaths(), Strings{"/usb/a"});
}

TEST_F(ManagerTest, ASubscriberAddedLaterGetsNoEventsForPresentDevices) {
  world.fillHidBus = [](TestBus& bus, int) { bus.add("/usb/a", 0x4082, BusType::Unknown); };
  ASSERT_EQ(devicePaths(), Strings{"/usb/a"});
  ManagerEvents late(journal);
  late.subscribeArrivals(manager);
  // Settling first gives a wrongly sent arrival time to reach the journal before the check for
  // none.
  settle();
  EXPECT_TRUE(journalOf({"arrival"}).empty());
}

TEST_F(ManagerTest, AnAccessoryBusIsAddedWhenADeviceAnnouncesIt) {
  ManagerEvents arrivals(journal);
  world.fillHidBus = [](TestBus& bus, int) { bus.add("/usb/host", 0x4082, BusType::Unknown); };
  arrivals.subscribeArrivals(manager);
  ASSERT_EQ(devicePaths(), Strings{"/usb/host"});
  auto host = world.deviceFor("/usb/host");
  auto accessories = std::make_shared<TestAccessoryBus>(journal, "accessories");
  accessories->add("/usb/host/acc", 0x4099, BusType::Accessory);
  // The accessory bus is not known to the manager from the HID bus; it learns of it through this
  // announcement. The addition runs asynchronously, hence the wait for the arrival.
  host->becomeAccessoryBus(accessories, host);
  ASSERT_TRUE(journal->waitFor("arrival /usb/host/acc"));
  EXPECT_EQ(devicePaths(), (Strings{"/usb/host", "/usb/host/acc"}));
}

TEST_F(ManagerTest, APellarDeviceIsListedUnderItsAdaptersAndRemovedThroughTheBareDevice) {
  std::shared_ptr<TestHardwareDevice> bare;
  world.fillHidBus = [&](TestBus& bus, int) { bare = bus.add("/usb/pellar", 0xAB12, BusType::Unknown); };
  // The id must be registered before the first connection, because the adapter is put around the
  // hardware when the device is made. The get() waits until the registration is done.
  manager->config_add_pellar_device(0xAB12, PellarDevice{0xFF43, 1, {0xC1, 0xC2}, true, 32}).get();
  ASSERT_EQ(devicePaths(), Strings{"/usb/pellar"});
  auto device = world.deviceFor("/usb/pellar");
  EXPECT_NE(std::dynamic_pointer_cast<PellarPacketLayer>(device->hardware()), nullptr);
  // The bus reports the bare hardware, while the listed device holds the adapter around it. The
  // manager has to match the two, or the device would stay listed.
  world.latestHidBus()->unplug(bare);
  settle();
  EXPECT_TRUE(devicePaths().empty());
}

// ---- lists and reports --------------------------------------------------------------------------

TEST_F(ManagerTest, AnEmptyListAfterAConnectionIsNoFailure) {
  errcode = ErrorCode::Failure;  // left over from an earlier call on this thread
  EXPECT_TRUE(manager->devices().empty());
  // An empty list and a failed call look the same to the caller, so errcode must be written on
  // success too, replacing the stale value.
  EXPECT_EQ(errcode, ErrorCode::Success);
  EXPECT_TRUE(settle().connected);
  EXPECT_EQ(journalOf({"refresh"}), Strings{"refresh hid0"});
}

TEST_F(ManagerTest, ReportsPublishOnlyWithALastError) {
  clear_last_error();
  // With no last error set, this call must leave no entry.
  manager->report_unreported_error("nothing");
  errcode = ErrorCode::NotConnected;
  errcode_str = "gone";
  errcode_sys = 5;
  manager->report_unreported_error("first");
  // Reporting does not clear the last error, so the same report appears twice.
  manager->report_unreported_error("first");
  manager->sentry_event(IIDeviceManager::SentryEvent::Severity{2}, IIDeviceManager::SentryEvent::Category{3}, "", true);
  clear_last_error();
  // The two spaces in the sentry entry enclose the empty text that was passed.
  EXPECT_EQ(journalOf({"error", "sentry"}), (Strings{"error first 5 gone 5", "error first 5 gone 5", "sentry 2 3  1"}));
}

// ---- configuration and rebuild ----------------------------------------------------------------

TEST_F(ManagerTest, ChangesBeforeTheFirstConnectionRebuildNothing) {
  enable({ConfigItem::Tavrin, ConfigItem::Bluetooth, ConfigItem::Ble, ConfigItem::GenericCache, ConfigItem::Usb});
  EXPECT_TRUE(journalOf({"create"}).empty());
  // The changes are announced in the order they were made, although no bus exists yet to act on
  // them.
  EXPECT_EQ(journalOf({"config"}), (Strings{"config 5 1", "config 0 1", "config 1 1", "config 9 1", "config 6 1"}));
}

TEST_F(ManagerTest, SettingAnItemToItsValueChangesNothing) {
  world.fillHidBus = [](TestBus& bus, int) { bus.add("/usb/a", 0x4082, BusType::USB); };
  enable({ConfigItem::Usb});
  ASSERT_EQ(devicePaths(), Strings{"/usb/a"});
  journal->clear();
  EXPECT_TRUE(manager->config_set(ConfigItem::Usb, true));
  EXPECT_TRUE(manager->config_set(ConfigItem::GenericCache, true));  // no rebuild for this item
  settle();
  // One entry in the whole journal: the repeated Usb value announces nothing, and the GenericCache
  // change is announced but removes and creates nothing.
  EXPECT_EQ(journal->entries(), Strings{"config 9 1"});
  EXPECT_TRUE(manager->config_get(ConfigItem::GenericCache));
}

TEST_F(ManagerTest, TurningABusKindOnRebuildsTheBusses) {
  ManagerEvents arrivals(journal);
  world.fillHidBus = [](TestBus& bus, int) {
    bus.add("/usb/a", 0x4082, BusType::USB);
    bus.add("/x/b", 0x4083, BusType::Unknown);
  };
  arrivals.subscribeArrivals(manager);
  ASSERT_EQ(devicePaths(), Strings{"/x/b"});
  journal->clear();
  EXPECT_TRUE(manager->config_set(ConfigItem::Usb, true));
  // Completed only after the new connection: the devices are back.
  EXPECT_EQ(journalOf({"removal", "create", "arrival"}),
            (Strings{"removal /x/b", "create hid1", "arrival /usb/a", "arrival /x/b"}));
  journal->clear();
  EXPECT_TRUE(manager->config_set(ConfigItem::Usb, false));
  EXPECT_EQ(journalOf({"removal", "create", "arrival"}),
            (Strings{"removal /usb/a", "removal /x/b", "create hid2", "arrival /x/b"}));
}

TEST_F(ManagerTest, AFailedRebuildStillCompletesTheChange) {
  // This first connection uses up hid0, so the bus that throws below is the one made by the
  // rebuild.
  ASSERT_TRUE(devicePaths().empty());
  world.fillHidBus = [](TestBus&, int number) {
    if (number == 1) throw VurovExceptionFailure("no HID system");
  };
  // The setting counts as changed even when the busses cannot be made again; the caller gets true
  // and is not left waiting.
  EXPECT_TRUE(manager->config_set(ConfigItem::Usb, true));
  // The timer is created once: a rebuild makes a new HID bus but keeps the timer.
  EXPECT_EQ(journalOf({"create"}), (Strings{"create timer 1", "create hid0", "create hid1"}));
}

TEST_F(ManagerTest, PersistentDataDirectoryGetsItsSlash) {
  world.fillHidBus = [](TestBus& bus, int) { bus.add("/usb/a", 0x4082, BusType::Unknown); };
  ASSERT_EQ(devicePaths(), Strings{"/usb/a"});
  const struct {
    const char* given;
    const char* stored;
  } cases[] = {{"/tmp/data", "/tmp/data/"}, {"/tmp/data/", "/tmp/data/"}, {"C:\\data\\", "C:\\data\\"}, {"", ""}};
  for (const auto& c : cases) {
    journal->clear();
    EXPECT_TRUE(manager->persistent_data_directory(c.given));
    EXPECT_EQ(settle().persistent_data_directory, c.stored);
    // The change reaches a device and a bus that are already there, the device first.
    EXPECT_EQ(journalOf({"dir", "bus"}), (Strings{std::string("dir /usb/a ") + c.stored,
                                                  std::string("bus dir hid0 ") + c.stored}));
  }
}

// ---- connection ---------------------------------------------------------------------------------

TEST_F(ManagerTest, CallersDuringTheFirstConnectionShareIt) {
  auto hold = std::make_shared<promise<void>>();
  world.fillHidBus = [hold](TestBus& bus, int) {
    bus.add("/usb/a", 0x4082, BusType::Unknown);
    // The held enumeration keeps the first connection open, so the second call is sure to come
    // while it is under way.
    bus.holdEnumeration = hold;
  };
  auto first = manager->devices_async();
  auto second = manager->devices_async();
  EXPECT_TRUE(settle().initializing);
  // Both lists wait for this release; calling get() on either before it would block for good.
  hold->set_value();
  EXPECT_EQ(pathsOf(first.get()), Strings{"/usb/a"});
  EXPECT_EQ(pathsOf(second.get()), Strings{"/usb/a"});
  // One timer and one bus for two callers: the second joined the connection in progress.
  EXPECT_EQ(journalOf({"create"}), (Strings{"create timer 1", "create hid0"}));
  const auto state = settle();
  EXPECT_TRUE(state.connected);
  EXPECT_FALSE(state.initializing);
  // Connected: a later caller connects nothing.
  EXPECT_EQ(devicePaths(), Strings{"/usb/a"});
  EXPECT_EQ(journalOf({"create"}).size(), 2u);
}

TEST_F(ManagerTest, ARebuildDuringTheConnectionRepeatsIt) {
  ManagerEvents arrivals(journal);
  auto hold = std::make_shared<promise<void>>();
  world.fillHidBus = [hold](TestBus& bus, int number) {
    bus.add("/usb/a", 0x4082, BusType::USB);
    // Only the first bus is held. The bus made by the repeat must enumerate freely, or the change
    // would never complete.
    if (number == 0) bus.holdEnumeration = hold;
  };
  arrivals.subscribeArrivals(manager);
  auto list = manager->devices_async();
  EXPECT_TRUE(settle().initializing);
  // Usb is off at first, so hid0 alone would give an empty list. That /usb/a appears in the list
  // below shows that the earlier caller waited for the repeat as well.
  auto change = manager->config_set_async(ConfigItem::Usb, true);
  auto state = settle();
  // The running connection is not broken off: the rebuild is noted and done once that connection
  // ends.
  EXPECT_TRUE(state.repeat_requested);
  EXPECT_EQ(journalOf({"create"}), (Strings{"create timer 1", "create hid0"}));  // no second connection
  hold->set_value();
  EXPECT_NO_THROW(change.get());
  EXPECT_EQ(pathsOf(list.get()), Strings{"/usb/a"});
  EXPECT_EQ(journalOf({"create"}), (Strings{"create timer 1", "create hid0", "create hid1"}));
  state = settle();
  EXPECT_TRUE(state.connected);
  EXPECT_FALSE(state.repeat_requested);
  ASSERT_EQ(state.hardware_busses.size(), 1u);
  // The bus of the first round must be dropped; otherwise its events would still count beside
  // those of the new one.
  EXPECT_EQ(*state.hardware_busses.begin(), world.latestHidBus());
}

TEST_F(ManagerTest, AFailedConnectionIsTriedAgainByTheNextCaller) {
  world.fillHidBus = [](TestBus& bus, int number) {
    if (number == 0) throw VurovExceptionFailure("no HID system");
    bus.add("/usb/a", 0x4082, BusType::Unknown);
  };
  EXPECT_TRUE(manager->devices().empty());
  // The exception thrown while the bus was being made reaches the blocking caller as an error code
  // with an empty list.
  EXPECT_EQ(errcode, ErrorCode::Failure);
  EXPECT_FALSE(settle().connected);
  EXPECT_EQ(devicePaths(), Strings{"/usb/a"});
  // The second call starts from the beginning and makes the timer again too, unlike a rebuild
  // after a successful connection.
  EXPECT_EQ(journalOf({"create"}), (Strings{"create timer 1", "create hid0", "create timer 1", "create hid1"}));
}

TEST_F(ManagerTest, AFailedSubscriptionStartIsReported) {
  world.fillHidBus = [](TestBus&, int) { throw VurovExceptionFailure("no HID system"); };
  ManagerEvents arrivals(journal);
  arrivals.subscribeArrivals(manager);
  // Subscribing starts the connection, but no caller waits for its result, so the failure has to
  // come out as an error report.
  ASSERT_TRUE(journal->waitFor("error on_subscribe 1 no HID system 0"));
}

TEST_F(ManagerTest, ThePrimaryBusFailingToEnumerateStillConnects) {
  world.fillHidBus = [](TestBus& bus, int) {
    bus.add("/usb/a", 0x4082, BusType::Unknown);
    bus.enumerationOutcomes.push_back(std::make_exception_ptr(VurovExceptionNotConnected()));
  };
  EXPECT_TRUE(manager->devices().empty());
  EXPECT_EQ(errcode, ErrorCode::Success);
  const auto state = settle();
  EXPECT_TRUE(state.connected);
  EXPECT_EQ(state.hardware_busses.size(), 1u);
  // The bus stays among the hardware busses but is not among the added ones. Unlike a receiver, it
  // does not start the retry timer.
  EXPECT_TRUE(state.busses.empty());
  EXPECT_TRUE(journalOf({"timer"}).empty());
}

TEST_F(ManagerTest, AnEmptyListFailsTheAdditionOnlyWithAnError) {
  for (ErrorCode listing : {ErrorCode::Success, ErrorCode::NotConnected}) {
    TestWorld world;
    // Both cases list nothing; they differ only in the error left by the listing, which is what
    // tells an empty bus from a failed one.
    world.fillHidBus = [listing](TestBus& bus, int) { bus.listingError = listing; };
    auto manager = std::make_shared<DeviceManager>(world.services());
    EXPECT_TRUE(manager->devices().empty());
    const auto state = manager->state_async().get();
    EXPECT_EQ(state.busses.size(), listing == ErrorCode::Success ? 1u : 0u);
    // The data directory is handed to a bus once its addition succeeds, so the failed one gets
    // none.
    EXPECT_EQ(world.journal->with("bus dir").size(), listing == ErrorCode::Success ? 1u : 0u);
  }
}

TEST_F(ManagerTest, FilterBussesStackPairingOverCombinerOverTheHidBus) {
  world.fillHidBus = [](TestBus& bus, int) {
    // The first property calls for the combiner, the second for the pairing filter, which needs a
    // Bluetooth bus to work with.
    bus.reportsPieces = true;
    bus.hidesPairing = {std::make_shared<vurov::testing::FakeBluetoothBus>()};
  };
  EXPECT_TRUE(manager->devices().empty());
  EXPECT_EQ(journalOf({"create"}), (Strings{"create timer 1", "create hid0", "create combiner", "create pairing"}));
  const auto state = settle();
  ASSERT_EQ(state.hardware_busses.size(), 1u);
  // The manager keeps the outermost filter alone. Holding the HID bus beside it would let devices
  // in past the filters.
  EXPECT_EQ(std::dynamic_pointer_cast<TestBus>(*state.hardware_busses.begin())->name, "pairing");
}

TEST_F(ManagerTest, SecondaryBussesAreAddedOneAfterTheOther) {
  auto s1 = std::make_shared<TestBus>(journal, "s1");
  auto s2 = std::make_shared<TestBus>(journal, "s2");
  // The first secondary bus fails on purpose: the one after it must be added all the same.
  s1->enumerationOutcomes.push_back(std::make_exception_ptr(VurovExceptionNotConnected()));
  s1->add("/s1/a", 0x4001, BusType::Unknown);
  s2->add("/s2/a", 0x4002, BusType::Unknown);
  world.fillHidBus = [&](TestBus& bus, int) { bus.secondaries = {s1, s2}; };
  EXPECT_EQ(devicePaths(), Strings{"/s2/a"});
  EXPECT_EQ(journalOf({"enumerate"}), (Strings{"enumerate hid0", "enumerate s1", "enumerate s2"}));
  const auto state = settle();
  // The three hardware busses are hid0, s1 and s2. The failed s1 is kept there but is missing from
  // the added busses, which leaves two.
  EXPECT_EQ(state.hardware_busses.size(), 3u);
  EXPECT_EQ(state.busses.size(), 2u);
  EXPECT_EQ(state.busses.count(s1), 0u);
}

}  // namespace
}  // namespace vurov::manager_testing
