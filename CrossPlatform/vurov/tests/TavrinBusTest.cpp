// The receiver bus on the simulated receiver: enumeration and its retries, arrivals and
// removals outside the enumeration window, routing by device index, the register-0
// repair, the receiver operations and events, and the devices behind the slots.

#include "CrossPlatform/vurov/tests/ReceiverBusFixture.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/FakeTimerClock.h"

namespace vurov::receiver_testing {
namespace {

constexpr Byte kConnectionState = 0x02;
constexpr Byte kFlags = 0x00;

class TavrinBusTest : public ReceiverBusFixture {};

TEST_F(TavrinBusTest, NewBusHasEmptySlotsAndNoFlags) {
  makeBus(0xC52B, 6);
  EXPECT_EQ(bus->slot_count(), 6);
  EXPECT_EQ(bus->get_max_pairable_device_count(), 6u);
  errcode = ErrorCode::Vxr10Busy;
  EXPECT_TRUE(bus->devices().empty());
  EXPECT_EQ(errcode, ErrorCode::Success);  // an empty receiver carries no older error
  EXPECT_FALSE(bus->notifications_enabled());
  EXPECT_FALSE(bus->software_present());
  EXPECT_FALSE(bus->enumeration_window());
  EXPECT_FALSE(bus->is_lock_open());
  EXPECT_FALSE(bus->reports_pieces());
  EXPECT_TRUE(bus->want_writes());
  EXPECT_TRUE(bus->want_writes());
}

TEST_F(TavrinBusTest, EnumerationListsThePairedDevicesInSlotOrderWithoutPlugEvents) {
  makeBus();
  receiver->pair(3, paired(0x405E, "Keys"));
  receiver->pair(0, paired(0x4082, "Mouse"));
  follow();
  get_and_catch(bus->enumerate_devices());
  ASSERT_EQ(errcode, ErrorCode::Success);
  EXPECT_EQ(paths(), (std::vector<std::string>{"sim:receiver:0", "sim:receiver:3"}));
  EXPECT_TRUE(bus->notifications_enabled());
  EXPECT_EQ(bus->expected_count(), 2);
  EXPECT_EQ(bus->arrival_count(), 2u);
  EXPECT_EQ(hid->writesTo(kConnectionState, 0x81), 1u);
  EXPECT_EQ(hid->writesTo(kConnectionState, 0x80), 1u);
  EXPECT_EQ(receiver->registerValue(kFlags)[1] & 0x01, 0x01);
  ASSERT_TRUE(hid->settle());
  EXPECT_TRUE(plugs.log().empty());
  EXPECT_TRUE(manager->unreported().empty());
  EXPECT_EQ(slot(0)->bus_type(), BusType::Tavrin);
  EXPECT_EQ(slot(3)->bus_port(), 4);
  EXPECT_TRUE(slot(0)->connected());
}

// A receiver that acknowledges the request before it reports its devices: the enumeration
// ends only once the last device reported is in the bus's list, so every device is listed
// when the manager reads the list (a device in no list would never be met), and none is
// announced twice.
TEST_F(TavrinBusTest, AReceiverAcknowledgingFirstHasEveryDeviceInTheListWhenTheEnumerationEnds) {
  constexpr int kEnumerations = 200;
  for (int round = 0; round < kEnumerations; ++round) {
    SCOPED_TRACE(round);
    manager = std::make_shared<TestManager>();
    plugs.clear();
    makeBus();
    hid->acknowledgeLinkRequestsFirst(true);
    receiver->pair(0, paired(0x4082, "Mouse"));
    receiver->pair(1, paired(0x408A, "Keys"));
    follow();
    get_and_catch(bus->enumerate_devices());
    ASSERT_EQ(errcode, ErrorCode::Success);
    ASSERT_EQ(paths(), (std::vector<std::string>{"sim:receiver:0", "sim:receiver:1"}));
    ASSERT_TRUE(hid->settle());
    manager->flush();
    EXPECT_TRUE(plugs.log().empty());
    bus->uninitDevice();
    bus.reset();
  }
}

TEST_F(TavrinBusTest, EmptyReceiverCompletesTheFirstAttempt) {
  makeBus();
  bus->enumerate_devices().get();
  EXPECT_TRUE(bus->devices().empty());
  EXPECT_EQ(hid->writesTo(kConnectionState, 0x80), 1u);
  EXPECT_TRUE(manager->unreported().empty());
}

// (arrivals dropped, arrivals duplicated) -> (report requests, notification enablings, mismatches reported)
struct RetryCase {
  const char* name;
  int drop;
  int duplicate;
  size_t reportRequests;
  size_t mismatches;
  size_t listed;
};

TEST_F(TavrinBusTest, MismatchedArrivalCountsAreRetriedAtMostThreeTimes) {
  const RetryCase cases[] = {
      {"all answered", 0, 0, 1, 0, 2},
      {"duplicates count once", 0, 2, 1, 0, 2},
      {"one lost once", 1, 0, 2, 1, 2},
      {"lost in two attempts", 3, 0, 3, 2, 2},
      {"never complete", 6, 0, 3, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager = std::make_shared<TestManager>();
    makeBus();
    receiver->pair(1, paired(0x4082, "Mouse"));
    receiver->pair(2, paired(0x405E, "Keys"));
    receiver->dropNextArrivals(c.drop);
    receiver->duplicateNextArrivals(c.duplicate);
    clear_last_error();
    EXPECT_NO_THROW(bus->enumerate_devices().get());
    EXPECT_EQ(hid->writesTo(kConnectionState, 0x80), c.reportRequests);
    const auto unreported = manager->unreported();
    EXPECT_EQ(unreported.size(), c.mismatches);
    for (const auto& line : unreported) EXPECT_EQ(line, "TavrinBus 65 Tavrin device arrival unique count mismatch");
    EXPECT_EQ(bus->devices().size(), c.listed);
    EXPECT_FALSE(bus->enumeration_window());
    bus->uninitDevice();
    bus.reset();
  }
}

// The receiver's answer to a request for its links, held back (its delivery waits) until
// released.
struct HeldLinksAsk {
  static std::shared_ptr<HeldLinksAsk> on(ReceiverHid& hid) {
    auto hold = std::make_shared<HeldLinksAsk>();
    hid.setTrailer([hold](const Bytes& written) -> std::vector<Bytes> {
      if (written.size() > 3 && written[2] == 0x80 && written[3] == kConnectionState) {
        std::unique_lock lock(hold->mutex);
        hold->holding = true;
        hold->changed.notify_all();
        hold->changed.wait(lock, [&] { return !hold->held; });
      }
      return {};
    });
    return hold;
  }
  bool waitUntilHolding() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, corv::testing::patience(), [&] { return holding; });
  }
  void release() {
    std::lock_guard lock(mutex);
    held = false;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool held = true, holding = false;
};

// A notice of a link the host never read (the last of a burst, lost on its read buffer)
// leaves the bus with a link the device has left; asked for the links again, the bus has
// the receiver report every paired device once more and the link comes back. Asked again
// while that request is under way (its answer held), it asks once more after it, however
// often it was asked meanwhile.
TEST_F(TavrinBusTest, AskedForTheLinksAgainItAsksOnceAtATimeAndOnceMoreAfter) {
  makeBus();
  receiver->pair(0, paired(0x4082, "Mouse"));
  get_and_catch(bus->enumerate_devices());
  ASSERT_EQ(errcode, ErrorCode::Success);
  receiver->setLinkUp(0, false);
  hid->inject(receiver->connectionNotification(0));
  receiver->setLinkUp(0, true);  // its notice is lost
  ASSERT_NO_FATAL_FAILURE(quiet());
  ASSERT_FALSE(slot(0)->connected());
  const size_t before = hid->writesTo(kConnectionState, 0x80);

  auto hold = HeldLinksAsk::on(*hid);
  bus->report_connections_again();
  ASSERT_TRUE(hold->waitUntilHolding());
  for (int i = 0; i < 5; ++i) bus->report_connections_again();
  hold->release();
  ASSERT_TRUE(eventually([&] { return hid->writesTo(kConnectionState, 0x80) == before + 2; }));
  ASSERT_NO_FATAL_FAILURE(quietIncludingRequests());
  EXPECT_EQ(hid->writesTo(kConnectionState, 0x80), before + 2) << "asked once a call";
  EXPECT_TRUE(slot(0)->connected()) << "the link of the lost notice did not come back";

  // Done, the next call asks at once.
  bus->report_connections_again();
  ASSERT_TRUE(eventually([&] { return hid->writesTo(kConnectionState, 0x80) == before + 3; }));
  hid->setTrailer(nullptr);
}

// The library shuts down while its ask for the links waits for a receiver that does not
// answer (here, on its first and only try, for an hour): the shutdown ends the ask at once,
// and nothing is asked of the receiver after it, not even the ask wanted meanwhile.
TEST_F(TavrinBusTest, TheShutdownEndsTheUnansweredAskForTheLinksAndAsksNoMore) {
  makeBus();
  receiver->pair(0, paired(0x4082, "Mouse"));
  get_and_catch(bus->enumerate_devices());
  ASSERT_EQ(errcode, ErrorCode::Success);
  ASSERT_NO_FATAL_FAILURE(quiet());
  bus->engine().set_command_timeout(3600u * 1000u);
  const size_t before = hid->writesTo(kConnectionState, 0x80);

  auto hold = HeldLinksAsk::on(*hid);
  bus->report_connections_again();
  ASSERT_TRUE(hold->waitUntilHolding());
  bus->report_connections_again();  // wanted once the one under way ends
  ASSERT_TRUE(bus->links_request_under_way());

  bus->shutdown_async().get();
  EXPECT_TRUE(eventually([&] { return !bus->links_request_under_way(); })) << "the ask was waited out";
  bus->report_connections_again();
  hold->release();
  ASSERT_NO_FATAL_FAILURE(quietIncludingRequests());
  EXPECT_EQ(hid->writesTo(kConnectionState, 0x80), before + 1) << "the links were asked for after the shutdown";
  hid->setTrailer(nullptr);
}

TEST_F(TavrinBusTest, InactiveBusEnumeratesNothingUntilItBecomesActive) {
  makeBus();
  receiver->pair(0, paired(0x4082, "Mouse"));
  bus->onActiveChanged(false);
  bus->enumerate_devices().get();
  EXPECT_TRUE(hid->written().empty());
  follow();  // a plug subscriber while inactive enables nothing either
  ASSERT_TRUE(hid->settle());
  EXPECT_TRUE(hid->written().empty());

  manager->publishActive(true);  // re-read: the device is new, so it is announced
  ASSERT_TRUE(eventually([&] { return plugs.count("plug sim:receiver:0 16514") == 1; }));
  EXPECT_TRUE(bus->active());
  EXPECT_EQ(paths(), std::vector<std::string>{"sim:receiver:0"});
}

TEST_F(TavrinBusTest, ReReadWithTheSameDevicesKeepsTheObjectsAndPublishesNothing) {
  makeBus();
  receiver->pair(0, paired(0x4082, "Mouse"));
  receiver->pair(2, paired(0x405E, "Keys"));
  bus->enumerate_devices().get();
  const auto before = bus->internal_paired_devices();
  follow();
  ASSERT_TRUE(hid->settle());
  bus->onActiveChanged(false);
  bus->onActiveChanged(true);
  bus->onActiveChanged(true);  // a repeated state re-reads nothing
  ASSERT_TRUE(eventually([&] { return hid->writesTo(kConnectionState, 0x80) == 2; }));
  ASSERT_TRUE(eventually([&] { return bus->internal_paired_devices() == before; }));
  ASSERT_TRUE(hid->settle());
  EXPECT_TRUE(plugs.log().empty());

  receiver->pair(4, paired(0x4011, "Trackball"));  // paired in another session
  bus->onActiveChanged(false);
  bus->onActiveChanged(true);
  ASSERT_TRUE(eventually([&] { return plugs.log().size() == 5; }));
  EXPECT_EQ(plugs.log(), (std::vector<std::string>{"unplug sim:receiver:0 16514", "unplug sim:receiver:2 16478",
                                                   "plug sim:receiver:0 16514", "plug sim:receiver:2 16478",
                                                   "plug sim:receiver:4 16401"}));
}

TEST_F(TavrinBusTest, ArrivalAndRemovalOutsideTheWindowArePlugEvents) {
  makeBus();
  bus->enumerate_devices().get();
  follow();
  receiver->pair(1, paired(0x4082, "Mouse"));
  hid->inject(receiver->connectionNotification(1));
  hid->inject(receiver->connectionNotification(1));  // the same device again: no event
  ASSERT_TRUE(hid->settle());
  manager->flush();  // the connection passes the notifications queued
  EXPECT_EQ(plugs.log(), std::vector<std::string>{"plug sim:receiver:1 16514"});

  receiver->pair(1, paired(0x4011, "Trackball"));  // another product in the same slot
  hid->inject(receiver->connectionNotification(1));
  ASSERT_TRUE(hid->settle());
  manager->flush();
  EXPECT_EQ(plugs.log(), (std::vector<std::string>{"plug sim:receiver:1 16514", "unplug sim:receiver:1 0",
                                                   "plug sim:receiver:1 16401"}));
  plugs.clear();
  hid->inject(receiver->unpairedNotification(1));
  hid->inject(receiver->unpairedNotification(5));  // an empty slot still announces its removal
  ASSERT_TRUE(hid->settle());
  manager->flush();
  EXPECT_EQ(plugs.log(), (std::vector<std::string>{"unplug sim:receiver:1 0", "unplug sim:receiver:5 0"}));
  EXPECT_TRUE(bus->devices().empty());
}

TEST_F(TavrinBusTest, ConnectionNotificationsOutsideTheSlotsAreIgnored) {
  makeBus(0xC52B, 2);
  bus->enumerate_devices().get();
  follow();
  const Bytes outside[] = {
      {0x10, 0x03, 0x41, 0x04, 0x02, 0x82, 0x40},  // index above N
      {0x10, 0x00, 0x41, 0x04, 0x02, 0x82, 0x40},  // index 0
      {0x10, 0xFF, 0x41, 0x04, 0x02, 0x82, 0x40},  // the receiver's own index
      {0x10, 0x01, 0x41, 0x02, 0x02, 0x82, 0x40},  // protocol 0x02 is no connection
      {0x10, 0x07, 0x40, 0x02, 0x00, 0x00, 0x00},  // unpaired, index above N
      {0x10, 0x01, 0x40, 0x01, 0x00, 0x00, 0x00},  // unpaired needs byte 3 = 0x02
      {0x10, 0x01, 0x41},                          // too short to be anything
  };
  for (const auto& r : outside) hid->inject(r);
  ASSERT_TRUE(hid->settle());
  EXPECT_TRUE(plugs.log().empty());
  EXPECT_TRUE(bus->devices().empty());
}

TEST_F(TavrinBusTest, ReportsAreRoutedByDeviceIndexAndReconnectADisconnectedDevice) {
  makeBus();
  receiver->pair(1, paired(0x4082, "Mouse", /*linkUp=*/false));
  receiver->pair(2, paired(0x405E, "Keys"));
  bus->enumerate_devices().get();
  auto mouse = slot(1);
  auto keys = slot(2);
  ASSERT_TRUE(mouse && keys);
  EXPECT_FALSE(mouse->connected());
  SlotRecorder mouseEvents, keysEvents;
  mouseEvents.follow(mouse);
  keysEvents.follow(keys);

  hid->inject(Bytes{0x10, 0x02, 0x8F, 0x00, 0x10, 0x04, 0x00});  // an error reply keeps it disconnected
  ASSERT_TRUE(hid->settle());
  EXPECT_FALSE(mouse->connected());
  EXPECT_EQ(mouseEvents.log(), std::vector<std::string>{"read 10 ff 8f 00"});

  hid->inject(Bytes{0x11, 0x02, 0x05, 0x00, 0x01, 0x02, 0x03});  // traffic: connected again
  ASSERT_TRUE(hid->settle());
  EXPECT_TRUE(mouse->connected());
  EXPECT_EQ(mouseEvents.log(), (std::vector<std::string>{"read 10 ff 8f 00", "read 11 ff 05 00", "connect"}));
  EXPECT_TRUE(keysEvents.log().empty());
}

// A connection pass on the bus's executor takes a slot's link down while a report on the
// read thread finds the device disconnected and brings it back: the subscribers hear the
// two changes in the order they were made, so that the last they hear is the link as it is
// (heard the other way round, the device above the slot stayed disconnected for good).
TEST_F(TavrinBusTest, TwoThreadsChangingALinkAtOnceArePublishedInTheOrderOfTheirChanges) {
  // Inside the disconnection, once the link reads down and before its change is published,
  // another thread brings the link back; the disconnection goes on once that thread has
  // published its change, or waits to.
  struct Interleaver : Subscriber<IIHardwareDevice::FastDisconnect> {
    std::shared_ptr<TavrinDevice> device;
    std::thread other;
    std::atomic<pid_t> otherThread{0};
    std::atomic<bool> otherDone{false};
    void onFastDisconnect() override {
      other = std::thread([this] {
        otherThread = ::gettid();
        device->processConnect();
        otherDone = true;
      });
      EXPECT_TRUE(eventually([&] { return otherDone || (otherThread != 0 && sleeping(otherThread)); }));
    }
    // The thread waits in the kernel (for a lock), as /proc tells its state.
    static bool sleeping(pid_t thread) {
      std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
      const std::string stat((std::istreambuf_iterator<char>(in)), {});
      const size_t end = stat.rfind(')');
      return end != std::string::npos && end + 2 < stat.size() && (stat[end + 2] == 'S' || stat[end + 2] == 'D');
    }
  };
  makeBus();
  receiver->pair(1, paired(0x4082, "Mouse"));
  bus->enumerate_devices().get();
  auto mouse = slot(1);
  ASSERT_TRUE(mouse && mouse->connected());
  SlotRecorder events;
  events.follow(mouse);
  auto interleaver = std::make_shared<Interleaver>();
  interleaver->device = mouse;
  interleaver->subscribe(mouse, weak_executor(immediate(), std::weak_ptr<void>(interleaver)));

  mouse->processDisconnect();
  interleaver->other.join();
  interleaver->unsubscribe(mouse);
  std::vector<std::string> changes;
  for (const auto& entry : events.log())
    if (entry == "connect" || entry == "disconnect") changes.push_back(entry);
  EXPECT_TRUE(mouse->connected());
  EXPECT_EQ(changes, (std::vector<std::string>{"disconnect", "connect"}));
}

// The jobs that carry a slot device's events are named after the slot device's own kind.
TEST_F(TavrinBusTest, SlotDeviceEventJobsCarryItsName) {
  struct NamingExecutor : IExecutor {
    std::mutex mutex;
    std::vector<std::string> names;
    void run_job(job j) override {
      {
        std::lock_guard lock(mutex);
        names.push_back(j.name());
      }
      j.execute();
    }
  };
  struct Events : Subscriber<IIHardwareDevice::Read>, Subscriber<IIHardwareDevice::Connect> {};
  makeBus();
  receiver->pair(1, paired(0x4082, "Mouse", /*linkUp=*/false));
  bus->enumerate_devices().get();
  auto mouse = slot(1);
  ASSERT_TRUE(mouse);
  auto naming = std::make_shared<NamingExecutor>();
  Events events;
  events.Subscriber<IIHardwareDevice::Read>::subscribe(mouse, safe_executor(naming));
  events.Subscriber<IIHardwareDevice::Connect>::subscribe(mouse, safe_executor(naming));
  hid->inject(Bytes{0x11, 0x02, 0x05, 0x00, 0x01, 0x02, 0x03});  // traffic: a read, and connected
  ASSERT_TRUE(hid->settle());
  events.Subscriber<IIHardwareDevice::Read>::unsubscribe(mouse);
  events.Subscriber<IIHardwareDevice::Connect>::unsubscribe(mouse);
  std::lock_guard lock(naming->mutex);
  EXPECT_EQ(naming->names, (std::vector<std::string>{"TavrinDevice::Read::onRead", "TavrinDevice::Connect::onConnect"}));
}

TEST_F(TavrinBusTest, ReportsUnderTheReceiversIndexOrAnEmptySlotReachNoDevice) {
  makeBus();
  receiver->pair(0, paired(0x4082, "Mouse"));
  receiver->pair(1, paired(0x405E, "Keys"));
  bus->enumerate_devices().get();
  SlotRecorder events[2];
  events[0].follow(slot(0));
  events[1].follow(slot(1));
  const Bytes reports[] = {
      {0x11, 0x00, 0x05, 0x00, 0x01, 0x02, 0x03},  // index 0
      {0x11, 0xFF, 0x05, 0x00, 0x01, 0x02, 0x03},  // the receiver itself
      {0x11, 0x04, 0x05, 0x00, 0x01, 0x02, 0x03},  // empty slot 3
      {0x11, 0x07, 0x05, 0x00, 0x01, 0x02, 0x03},  // beyond the slots
      {0x11, 0x01, 0x05},                          // too short
  };
  for (const auto& r : reports) hid->inject(r);
  ASSERT_TRUE(hid->settle());
  EXPECT_TRUE(events[0].log().empty());
  EXPECT_TRUE(events[1].log().empty());
}

TEST_F(TavrinBusTest, RegisterZeroIsRepairedAfterAForeignWrite) {
  makeBus();
  bus->enumerate_devices().get();
  ASSERT_TRUE(hid->settle());
  EXPECT_EQ(receiver->registerValue(kFlags)[1], 0x01);
  hid->inject(receiver->foreignRegisterZeroWrite(0x00, 0x00, 0x00));
  ASSERT_TRUE(eventually([&] { return receiver->registerValue(kFlags)[1] == 0x01; }));

  bus->set_software_present().get();
  bus->set_software_present().get();  // one bit operation only
  EXPECT_TRUE(receiver->softwarePresent());
  hid->inject(receiver->foreignRegisterZeroWrite(0x00, 0x00, 0x00));
  ASSERT_TRUE(eventually([&] { return receiver->registerValue(kFlags)[1] == 0x09; }));

  const size_t reads = hid->writesTo(kFlags, 0x81);
  bus->shutdown_async().get();
  EXPECT_FALSE(receiver->softwarePresent());
  EXPECT_FALSE(bus->software_present());
  // The restore after the acknowledgement reads, finds the notification bit in place and
  // writes nothing.
  ASSERT_TRUE(eventually([&] { return hid->writesTo(kFlags, 0x81) >= reads + 2; }));
  quietIncludingRequests();
  EXPECT_EQ(receiver->registerValue(kFlags)[1], 0x01);
  // Nothing more to clear: no command at all.
  const size_t shutdownWrites = hid->writesTo(kFlags, 0x80);
  bus->shutdown_async().get();
  quietIncludingRequests();
  EXPECT_EQ(hid->writesTo(kFlags, 0x80), shutdownWrites);
  const size_t writes = hid->written().size();
  // The acknowledgement of another register changes nothing.
  hid->inject(Bytes{0x10, 0xFF, 0x80, 0x02, 0x00, 0x00, 0x00});
  quietIncludingRequests();
  EXPECT_EQ(hid->written().size(), writes);
}

// Two bit operations on register 0x00 asked for at once. Each reads the register and writes
// it back changed; had the second read before the first wrote, it would write back the bit the
// first set as clear, and the restore after the acknowledgement would write a third time.
TEST_F(TavrinBusTest, BitOperationsOnRegisterZeroRunOneAfterTheOther) {
  makeBus();
  auto notifications = bus->enable_receiver_notifications();
  auto present = bus->set_software_present();
  notifications.get();
  present.get();
  quietIncludingRequests();
  EXPECT_EQ(receiver->registerValue(kFlags)[1], 0x09);
  EXPECT_EQ(hid->writesTo(kFlags, 0x80), 2u);

  // The clearing asked for while the setting of the bit is still reading.
  bus->shutdown_async().get();
  quietIncludingRequests();
  const size_t writes = hid->writesTo(kFlags, 0x80);
  auto setting = bus->set_software_present();
  auto clearing = bus->shutdown_async();
  setting.get();
  clearing.get();
  quietIncludingRequests();
  EXPECT_EQ(receiver->registerValue(kFlags)[1], 0x01);
  EXPECT_FALSE(receiver->softwarePresent());
  EXPECT_EQ(hid->writesTo(kFlags, 0x80), writes + 2);
}

// A receiver that acknowledges a write to register 0x00 after every read of it. Each restore
// meets an acknowledgement it did not ask for; the next one waits, twice as long each time up
// to 10 s: a bounded request rate instead of a loop. A foreign write that clears the bits is
// still repaired, after the wait.
TEST_F(TavrinBusTest, ReceiverAcknowledgingEveryReadCostsABoundedRequestRate) {
  makeBus();
  auto clock = std::make_shared<vurov::testing::FakeTimerClock>();
  bus->set_timer_clock(clock);
  bus->enumerate_devices().get();
  quietIncludingRequests();
  hid->setTrailer([](const Bytes& written) {
    const bool readOfRegisterZero = written.size() >= 4 && written[1] == 0xFF && written[2] == 0x81 && written[3] == kFlags;
    return readOfRegisterZero ? std::vector<Bytes>{{0x10, 0xFF, 0x80, kFlags, 0x00, 0x00, 0x00}} : std::vector<Bytes>{};
  });
  const auto reads = [&] { return hid->writesTo(kFlags, 0x81); };
  const size_t before = reads();
  size_t waits = clock->waits();
  hid->inject(Bytes{0x10, 0xFF, 0x80, kFlags, 0x00, 0x00, 0x00});
  quietIncludingRequests();  // fails when the restores never end
  EXPECT_GE(reads(), before + 1);
  EXPECT_LE(reads(), before + 3);
  // Every further restore waits for the clock: one read per wait.
  for (int wait = 0; wait < 6; ++wait) {
    ASSERT_TRUE(eventually([&] { return clock->waits() > waits; })) << "no restore waits";
    waits = clock->waits();
    const size_t now = reads();
    clock->advance(std::chrono::milliseconds(10000));
    ASSERT_TRUE(eventually([&] { return reads() == now + 1; }));
    quietIncludingRequests();
    EXPECT_EQ(reads(), now + 1);
  }

  // Another program clears the bits: repaired after the wait, with one write.
  ASSERT_TRUE(eventually([&] { return clock->waits() > waits; }));
  const size_t writes = hid->writesTo(kFlags, 0x80);
  hid->inject(receiver->foreignRegisterZeroWrite(0x00, 0x00, 0x00));
  quietIncludingRequests();
  EXPECT_EQ(receiver->registerValue(kFlags)[1], 0x00);
  clock->advance(std::chrono::milliseconds(10000));
  ASSERT_TRUE(eventually([&] { return receiver->registerValue(kFlags)[1] == 0x01; }));
  quietIncludingRequests();
  EXPECT_EQ(hid->writesTo(kFlags, 0x80), writes + 1);
}

TEST_F(TavrinBusTest, PairingLockFollowsTheReceiversNotifications) {
  makeBus();
  bus->enumerate_devices().get();
  ReceiverRecorder events;
  events.follow(bus);
  EXPECT_TRUE(bus->open_lock());
  ASSERT_TRUE(eventually([&] { return bus->is_lock_open(); }));
  EXPECT_TRUE(receiver->lockOpen());
  EXPECT_TRUE(bus->close_lock());
  ASSERT_TRUE(eventually([&] { return !bus->is_lock_open(); }));
  ASSERT_TRUE(hid->settle());
  EXPECT_EQ(events.log(), (std::vector<std::string>{"lock 1 0", "lock 0 0"}));
  hid->inject(receiver->lockingNotification(false, 3));
  hid->inject(receiver->dfuControlTimeoutNotification());
  ASSERT_TRUE(hid->settle());
  EXPECT_EQ(events.log().back(), "dfu-timeout");
}

TEST_F(TavrinBusTest, UnpairingUsesThePairingMethodOfTheReceiver) {
  struct Case {
    int32_t pid;
    uint32_t method;
    Byte reg;
  };
  for (const Case c : {Case{0xC548, 0u, 0xC1}, Case{0xC52F, 2u, 0xB2}, Case{0xC534, 2u, 0xB2}, Case{0xC52B, 1u, 0xB2}}) {
    makeBus(c.pid, 6, c.pid == 0xC548);
    receiver->pair(1, paired(0x4082, "Mouse"));
    EXPECT_EQ(bus->pairing_method(), c.method);
    EXPECT_TRUE(bus->unpair(2));
    const auto last = hid->written().back();
    EXPECT_EQ(last[3], c.reg);
    EXPECT_FALSE(receiver->slot(1).has_value());
    EXPECT_FALSE(bus->unpair(2));  // nothing left in that slot
    EXPECT_EQ(errcode, ErrorCode::Vxr10UnknownDevice);
    bus->uninitDevice();
    bus.reset();
  }
}

TEST_F(TavrinBusTest, BleTorvDiscoveryPassKeyPairingAndArrival) {
  makeBus(0xC548, 6, true);
  bus->enumerate_devices().get();
  follow();
  ReceiverRecorder events;
  events.follow(bus);
  sim::SimulatedReceiver::Discoverable keyboard;
  keyboard.device = paired(0xB316, "  A keyboard with a long name  ");
  keyboard.device.deviceType = 1;
  keyboard.device.address = {0x01, 0x02, 0x03, 0x04, 0x05, 0xA6};
  keyboard.passKey = {1, 2, 3, 4, 5, 6};
  receiver->addDiscoverable(keyboard);

  EXPECT_TRUE(bus->ble_torv_perform_discovery(static_cast<IIReceiver::BleTorvDiscovery::Status>(1), 30));
  EXPECT_EQ(hid->written().back(), (Bytes{0x10, 0xFF, 0x80, 0xC0, 30, 1, 0}));
  ASSERT_TRUE(hid->settle());
  EXPECT_EQ(bus->discoveries_completed(), 1u);
  EXPECT_EQ(events.log(), (std::vector<std::string>{"discovery 1", "advertise a6:05:04:03:02:01 45846 1 A keyboard with a long name"}));

  auto status = static_cast<IIReceiver::BleTorvDiscovery::Status>(9);
  EXPECT_TRUE(bus->ble_torv_read_discovery_status(&status));
  EXPECT_EQ(static_cast<int>(status), 0);

  events.clear();
  EXPECT_TRUE(bus->ble_torv_pair("a6:05:04:03:02:01", static_cast<vurov::BleTorvPairing::AuthenticationMethod>(2), 7));
  const Bytes pairRequest = hid->written().back();
  EXPECT_EQ(Bytes(pairRequest.begin() + 4, pairRequest.begin() + 14),
            (Bytes{0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xA6, 0x02, 0x07}));
  ASSERT_TRUE(eventually([&] { return plugs.count("plug sim:receiver:0 45846") == 1; }));
  ASSERT_TRUE(hid->settle());
  manager->flush();  // the connection passes the notifications queued
  EXPECT_EQ(events.log(), (std::vector<std::string>{"passkey a6:05:04:03:02:01 123456", "pairing a6:05:04:03:02:01 1 2 0"}));
  EXPECT_EQ(bus->discoveries_completed(), 0u);
  ASSERT_TRUE(slot(0));
  EXPECT_TRUE(slot(0)->connected());  // its connection notification followed the pairing

  // A second pairing status for the same address has no discovery record left.
  hid->inject(receiver->pairingStatusNotification({0x01, 0x02, 0x03, 0x04, 0x05, 0xA6}, 2, 2, 0));
  // A pairing status naming a slot outside the receiver must not touch the slots.
  hid->inject(receiver->pairingStatusNotification({0x01, 0x02, 0x03, 0x04, 0x05, 0xA6}, 9, 2, 0));
  ASSERT_TRUE(hid->settle());
  EXPECT_EQ(paths(), std::vector<std::string>{"sim:receiver:0"});

  EXPECT_FALSE(bus->ble_torv_pair("a6:05:04", static_cast<vurov::BleTorvPairing::AuthenticationMethod>(0), 0));
  EXPECT_EQ(errcode, ErrorCode::Vxr10InvalidParamValue);
}

TEST_F(TavrinBusTest, NamesPairingInfoFirmwareAndSerialOfTheSlots) {
  makeBus();
  receiver->pair(0, paired(0x4082, "Travel Mouse", true, 0x12345678));
  receiver->pair(5, paired(0x405E, "Keys", true, 0xCAFE0001));
  bus->enumerate_devices().get();
  EXPECT_EQ(slot(0)->name(), "Travel Mouse");
  EXPECT_EQ(slot(5)->name(), "Keys");

  const auto info = slot(0)->pairing_info().get();
  EXPECT_EQ(info.value3_4, 0x4082u);
  const size_t sent = hid->written().size();
  EXPECT_EQ(slot(0)->pairing_info().get().value3_4, 0x4082u);  // kept from the first answer
  EXPECT_EQ(hid->written().size(), sent);

  const auto fw = bus->read_fw_info(1).get();
  EXPECT_EQ((std::tuple{fw.value0, fw.value1, fw.value2, fw.value3_4}), (std::tuple{1u, 1u, 0x12u, 0x000Bu}));
  EXPECT_EQ(fw.value5_9.size(), 5u);

  EXPECT_EQ(bus->get_serial_number(1), 0x12345678u);
  EXPECT_EQ(hid->written().back(), (Bytes{0x10, 0xFF, 0x83, 0xB5, 0x30, 0x00, 0x00}));
  EXPECT_EQ(bus->get_serial_number(6), 0xCAFE0001u);
  EXPECT_EQ(hid->written().back()[4], 0x35);
  for (uint32_t outside : {0u, 7u, 0xFFFFFFFFu}) {
    const size_t before = hid->written().size();
    clear_last_error();
    EXPECT_EQ(bus->get_serial_number(outside), 0u);
    EXPECT_EQ(errcode, ErrorCode::Vxr10InvalidParamValue);
    EXPECT_EQ(hid->written().size(), before);
  }

  std::vector<Byte> identifier;
  EXPECT_TRUE(bus->read_unique_identifier(&identifier));
  EXPECT_EQ(identifier, (Bytes{0x5A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
  EXPECT_TRUE(bus->read_unique_identifier(nullptr));

  EXPECT_TRUE(bus->get_activity());
  EXPECT_EQ(slot(0)->activity(), 1);
  EXPECT_EQ(slot(5)->activity(), 1);
}

TEST_F(TavrinBusTest, SlotDevicesWriteThroughTheReceiverUnderTheirIndex) {
  makeBus();
  auto model = std::make_shared<sim::VextorDevice>();
  auto mouse = paired(0x4082, "Mouse");
  mouse.device = model;
  receiver->pair(2, mouse);
  bus->enumerate_devices().get();
  quietIncludingRequests();  // the restores after the enumeration's acknowledgements have ended
  auto device = slot(2);
  ASSERT_TRUE(device);
  SlotRecorder events;
  events.follow(device);
  // Root feature, function 1 (ping) as the device's own link would carry it.
  device->write(Bytes{0x10, 0xFF, 0x00, 0x1B, 0x00, 0x00, 0x5A}, false).get();
  ASSERT_TRUE(hid->settle());
  EXPECT_EQ(hid->written().back(), (Bytes{0x10, 0x03, 0x00, 0x1B, 0x00, 0x00, 0x5A}));
  ASSERT_TRUE(eventually([&] { return !events.log().empty(); }));
  EXPECT_EQ(events.log().front().substr(0, 13), "read 11 ff 00");

  device->processDisconnect();
  EXPECT_EQ(events.log().size(), 3u);
  EXPECT_EQ(events.log()[1], "fast-disconnect");
  EXPECT_EQ(events.log()[2], "disconnect");
  EXPECT_FALSE(device->verify_connection_following_timeout());
  clear_last_error();
  get_and_catch(device->write(Bytes{0x10, 0xFF, 0x00, 0x1B, 0, 0, 0}, false));
  EXPECT_EQ(errcode, ErrorCode::NotConnected);
  device->processConnect();
  EXPECT_FALSE(device->verify_connection_following_timeout());  // until a write went out
  device->write(Bytes{0x10, 0xFF, 0x00, 0x1B, 0, 0, 0}, false).get();
  EXPECT_TRUE(device->verify_connection_following_timeout());

  // Without its bus the device can do nothing. Jobs of the bus that still run may hold it a
  // moment longer than the test's reference: gone is when the last of them let it go.
  std::weak_ptr<TavrinBus> gone = bus;
  bus->uninitDevice();
  bus.reset();
  ASSERT_TRUE(eventually([&] { return gone.expired(); }));
  clear_last_error();
  get_and_catch(device->write(Bytes{0x10, 0xFF, 0x00, 0x1B, 0, 0, 0}, false));
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  EXPECT_EQ(device->name(), "");
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  EXPECT_THROW(device->pairing_info().get(), VurovException);
  EXPECT_EQ(device->handle(), nullptr);
  EXPECT_EQ(device->path(), "sim:receiver:2");
}

TEST_F(TavrinBusTest, WriteTrafficOfTheReceiverIsForwardedToItsSlot) {
  makeBus();
  receiver->pair(0, paired(0x4082, "Mouse"));
  bus->enumerate_devices().get();
  SlotRecorder events;
  std::shared_ptr<IHardwareDevice> device = slot(0);
  events.Subscriber<IIHardwareDevice::Write>::subscribe(device, events.executor());
  bus->onWrite(Bytes{0x10, 0x01, 0x00, 0x1B, 0, 0, 0}, ErrorCode::Success, 0);
  bus->onTrafficRead(Bytes{0x11, 0x01, 0x00, 0x1B, 0, 0, 0}, ErrorCode::Success, 0);
  bus->onWrite(Bytes{0x10, 0x02, 0x00, 0x1B, 0, 0, 0}, ErrorCode::Success, 0);  // empty slot
  bus->onWrite(Bytes{0x10, 0x01, 0x00}, ErrorCode::Success, 0);                 // too short
  EXPECT_EQ(events.log(), (std::vector<std::string>{"write 1", "traffic 1"}));
}

TEST_F(TavrinBusTest, ReceiverOperationsReachTheirRegisters) {
  makeBus();
  Byte answer = 0, a = 0, b = 0, c = 0;
  struct Case {
    const char* name;
    std::function<bool()> operation;
    Bytes request;  // the first bytes of the last report written
  };
  const Case cases[] = {
      {"enter_dfu", [&] { return bus->enter_dfu(1, 'R', 'S', 'T'); }, {0x10, 0x01, 0x80, 0xF0, 'R', 'S', 'T'}},
      {"start_session", [&] { return bus->start_session({1, 2, 3}, &answer); }, {0x11, 0xFF, 0x82, 0xF7, 1, 2, 3}},
      {"set_passwd0", [&] { return bus->set_passwd0({9}, &answer); }, {0x11, 0xFF, 0x82, 0xF8, 9}},
      {"mdf_disable_features", [&] { return bus->mdf_disable_features(0x05); }, {0x10, 0xFF, 0x80, 0xF9, 0x05}},
      {"mdf_get_info", [&] { return bus->mdf_get_info(&a, &b, &c); }, {0x10, 0xFF, 0x81, 0xF9}},
      {"mdf_enable_features", [&] { return bus->mdf_enable_features(0x02); }, {0x10, 0xFF, 0x80, 0xFA, 0x02}},
      {"open_lock_Vantrel2", [&] { return bus->open_lock_Vantrel2(); }, {0x10, 0xFF, 0x80, 0xB2, 0x07}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.operation());
    const Bytes last = hid->written().back();
    EXPECT_EQ(Bytes(last.begin(), last.begin() + static_cast<ptrdiff_t>(c.request.size())), c.request);
  }
  EXPECT_EQ(a, 0x05);  // the mask written before

  bus->set_dfu_control(true, {7, 8, 9}).get();
  ASSERT_TRUE(eventually([&] { return hid->written().back()[3] == 0xF5; }));
  const Bytes control = hid->written().back();
  EXPECT_EQ(Bytes(control.begin() + 4, control.begin() + 11), (Bytes{1, 0, 0, 0, 7, 8, 9}));
  const auto dfu = bus->read_dfu_control().get();
  EXPECT_TRUE(dfu.enabled);
  EXPECT_EQ(dfu.value2, 0);
}

TEST_F(TavrinBusTest, NewerReceiverNamesComeInParts) {
  makeBus(0xC548, 6, true);
  receiver->pair(1, paired(0xB316, "A keyboard with a much longer name"));  // 34 characters: parts 1 to 3
  bus->enumerate_devices().get();
  ASSERT_TRUE(slot(1));
  const size_t before = hid->written().size();
  EXPECT_EQ(slot(1)->name(), "A keyboard with a much longer name");
  EXPECT_EQ(hid->written().size(), before + 3);
  EXPECT_TRUE(bus->is_ble_torv_receiver());
}

TEST_F(TavrinBusTest, SlotDeviceReportsAndInstances) {
  makeBus();
  const int32_t before = TavrinDevice::instanceCount();
  {
    auto first = std::make_shared<TavrinDevice>(bus, 0, 0x4082, DeviceType::Mouse, ProtocolType::Sominar, true);
    EXPECT_EQ(TavrinDevice::instanceCount(), before + 1);
    auto second = std::make_shared<TavrinDevice>(bus, 5, 0x405E, DeviceType::Keyboard, ProtocolType::Sominar, false);
    EXPECT_EQ(TavrinDevice::instanceCount(), before + 2);
    second.reset();
    EXPECT_EQ(TavrinDevice::instanceCount(), before + 1);

    // Defaults of a hardware device, and the slot's own values.
    EXPECT_EQ(first->path(), "sim:receiver:0");
    std::vector<std::string> paths{"kept"};
    first->paths(&paths);
    EXPECT_EQ(paths, (std::vector<std::string>{"kept", "sim:receiver:0"}));
    EXPECT_EQ(first->common_ancestor(), "sim:receiver:0");
    EXPECT_EQ(first->bus_port(), 1);
    EXPECT_EQ(first->denied(), 0u);
    EXPECT_EQ(first->commandTimeoutInMs(), 3000);
    EXPECT_EQ(first->feature_protocol(), FeatureProtocol::Vxr20);
    EXPECT_EQ((std::tuple{first->this_piece(), first->expected_piece_mask(), first->piece_max_write_size()}),
              (std::tuple{2, 2, 20}));
    EXPECT_EQ(first->bus(), bus);

    // Reads lose the slot's index, writes and traffic keep it; a 1-byte report stays as it is.
    struct Reads : Subscriber<IIHardwareDevice::Read>, Subscriber<IIHardwareDevice::Write> {
      void onRead(Bytes report, uint32_t, uint32_t) override { reads.push_back(report); }
      void onWrite(Bytes report, ErrorCode, uint32_t) override { writes.push_back(report); }
      std::vector<Bytes> reads, writes;
    } seen;
    auto token = std::make_shared<int>(0);
    seen.Subscriber<IIHardwareDevice::Read>::subscribe(first, immediate().weakref(token));
    seen.Subscriber<IIHardwareDevice::Write>::subscribe(first, immediate().weakref(token));
    first->processRead({0x11}, 0, 1);
    first->processRead({0x11, 0x01, 0x02}, 0, 3);
    first->processWrite({0x10, 0x01, 0x02}, ErrorCode::Success, 0);
    EXPECT_EQ(seen.reads, (std::vector<Bytes>{{0x11}, {0x11, 0xFF, 0x02}}));
    EXPECT_EQ(seen.writes, (std::vector<Bytes>{{0x10, 0x01, 0x02}}));
  }
  EXPECT_EQ(TavrinDevice::instanceCount(), before);
}

}  // namespace
}  // namespace vurov::receiver_testing
