// The combiner bus and the combined device on fake pieces: merging pieces by common
// ancestor, announcing a device once when it becomes whole, the order of unplugs, writes
// routed by the pieces' write limits, opening and verifying every piece, following the
// pieces' events on demand, and the power events handed on.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/CombinerBus.h"
#include "CrossPlatform/vurov/Source/CombinerDevice.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

using Bytes = std::vector<Byte>;
using Strings = std::vector<std::string>;

safe_executor at_once(const std::shared_ptr<void>& token) { return immediate().weakref(token); }

// The code a write failed with; Success when it did not fail.
ErrorCode failure_of(future<void> written) {
  try {
    written.get();
  } catch (const VurovException& e) {
    return e.status().code();
  }
  return ErrorCode::Success;
}

// One piece: its path, bit, the mask of the whole device, the common ancestor and write
// limit; it records what is done to it.
class FakePiece : public IHardwareDevice {
 public:
  FakePiece(std::string path, int bit, int mask, std::string ancestor, int limit = 20)
      : path_(std::move(path)), bit_(bit), mask_(mask), ancestor_(std::move(ancestor)), limit_(limit) {}

  bool connected() override { return true; }
  bool open() override {
    note("open " + path_);
    return opens;
  }
  void close() override { note("close " + path_); }
  future<void> write(Bytes report, bool blocking) override {
    note("write " + path_ + " " + std::to_string(report.size()) + (blocking ? " blocking" : ""));
    return make_ready_future();
  }
  std::shared_ptr<IHardwareBus> bus() override { return nullptr; }
  std::string path() override { return path_; }
  int32_t pid() override { return 0xB023; }
  std::string name() override { return "Pieced Mouse"; }
  future<std::string> name_async() override { return make_ready_future(std::string("Pieced Mouse")); }
  BusType bus_type() override { return BusType::USB; }
  int bus_port() override { return 0; }
  bool verify_connection_following_timeout() override {
    note("verify " + path_);
    return survives;
  }
  std::string common_ancestor() override { return ancestor_; }
  int this_piece() override { return bit_; }
  int expected_piece_mask() override { return mask_; }
  int piece_max_write_size() override { return limit_; }
  FeatureProtocol feature_protocol() override { return protocol; }

  void read(Bytes report) {
    const auto length = static_cast<uint32_t>(report.size());
    Producer<Read>::produce([report, length](Read* s) { s->onRead(report, 0, length); }, "FakePiece::onRead");
  }
  unsigned readers() { return Producer<Read>::subscriptions_total(); }
  unsigned fastDisconnectListeners() { return Producer<FastDisconnect>::subscriptions_total(); }

  // Shared by the pieces of one test: what was done to them, in order.
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::mutex> journalMutex = std::make_shared<std::mutex>();
  bool opens = true;
  bool survives = true;
  FeatureProtocol protocol = FeatureProtocol::Vxr20;

 private:
  void note(std::string entry) {
    std::lock_guard lock(*journalMutex);
    journal->push_back(std::move(entry));
  }
  const std::string path_;
  const int bit_;
  const int mask_;
  const std::string ancestor_;
  const int limit_;
};

class FakeBus : public IHardwareBus {
 public:
  std::vector<std::shared_ptr<IHardwareDevice>> devices() override {
    errcode = listingError;
    return listing;
  }
  std::vector<std::shared_ptr<IHardwareBus>> secondary_busses() override { return secondaries; }
  unsigned subscribers() { return subscriptions_total(); }

  std::vector<std::shared_ptr<IHardwareDevice>> listing;
  ErrorCode listingError = ErrorCode::Success;
  std::vector<std::shared_ptr<IHardwareBus>> secondaries;
};

class FakeManager : public IDeviceManager {
 public:
  FakeManager() : queue_("combiner test jobs", job_queue_type::nonblocking, 1) { share_internal_job_queue(queue_); }
  ~FakeManager() override { queue_.stop(); }
  bool config_get(ConfigItem, bool* value) override {
    *value = false;
    return true;
  }
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}
  void report_unreported_error(const char* text) override {
    std::lock_guard lock(mutex);
    unreported.push_back(std::string(text) + " " + std::to_string(static_cast<int>(errcode)));
  }
  std::mutex mutex;
  Strings unreported;

 private:
  job_queue queue_;
};

// What the combiner bus announces: "plug <path>", "unplug <path>", "power <standBy>".
struct Announcements : Subscriber<IIHardwareBus::PlugUnplug> {
  void onPlug(std::shared_ptr<IHardwareDevice> d) override { add("plug " + d->path(), d); }
  void onUnplug(std::shared_ptr<IHardwareDevice> d) override { add("unplug " + d->path(), d); }
  void onPowerChange(bool standBy) override { add(std::string("power ") + (standBy ? "1" : "0"), nullptr); }
  void add(std::string entry, std::shared_ptr<IHardwareDevice> d) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(entry));
    devices.push_back(std::move(d));
  }
  Strings take() {
    std::lock_guard lock(mutex);
    devices.clear();
    return std::exchange(log, {});
  }
  std::mutex mutex;
  Strings log;
  std::vector<std::shared_ptr<IHardwareDevice>> devices;
};

struct Reads : Subscriber<IIHardwareDevice::Read> {
  void onRead(Bytes report, uint32_t, uint32_t) override {
    std::lock_guard lock(mutex);
    firstBytes.push_back(report.at(0));
  }
  std::mutex mutex;
  std::vector<Byte> firstBytes;
};

class CombinerTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakePiece> piece(std::string path, int bit, int mask, std::string ancestor = "usb:1", int limit = 20) {
    auto p = std::make_shared<FakePiece>(std::move(path), bit, mask, std::move(ancestor), limit);
    p->journal = journal;
    p->journalMutex = journalMutex;
    return p;
  }
  Strings journalTaken() {
    std::lock_guard lock(*journalMutex);
    return std::exchange(*journal, {});
  }
  std::vector<std::string> listedPaths() {
    Strings out;
    for (const auto& d : bus->devices()) out.push_back(d->path());
    return out;
  }
  void follow() { announcements.subscribe(bus, at_once(token)); }

  std::shared_ptr<void> token = std::make_shared<int>(0);
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::mutex> journalMutex = std::make_shared<std::mutex>();
  std::shared_ptr<FakeManager> manager = std::make_shared<FakeManager>();
  std::shared_ptr<FakeBus> beneath = std::make_shared<FakeBus>();
  std::shared_ptr<CombinerBus> bus = std::make_shared<CombinerBus>(manager, beneath);
  Announcements announcements;
};

// ---- the combined device ---------------------------------------------------------------------

TEST_F(CombinerTest, ADeviceIsWholeOnceItsPiecesCoverTheMaskAndKeepsTheFirstPieceOfABit) {
  auto first = piece("usb:1/a", 1, 3);
  auto device = std::make_shared<CombinerDevice>(bus, first);
  EXPECT_FALSE(device->whole());
  EXPECT_EQ(device->path(), "usb:1");
  EXPECT_TRUE(device->add_piece(piece("usb:1/b", 2, 3)));
  EXPECT_TRUE(device->whole());
  EXPECT_TRUE(device->add_piece(piece("usb:1/c", 2, 3)));
  Strings paths;
  device->paths(&paths);
  EXPECT_EQ(paths, (Strings{"usb:1/a", "usb:1/b"}));
  // Its own answers, whatever the pieces say.
  EXPECT_TRUE(device->connected());
  EXPECT_EQ(device->bus_type(), BusType::USB);
  EXPECT_EQ(device->bus_port(), 0);
  EXPECT_EQ(device->expected_piece_mask(), 2);
  EXPECT_EQ(device->this_piece(), 2);
  EXPECT_EQ(device->common_ancestor(), "usb:1");
  EXPECT_EQ(device->bus(), bus);
  EXPECT_EQ(device->name_async().get(), "Pieced Mouse");
}

TEST_F(CombinerTest, AReportGoesToTheLowestBitPieceWhoseLimitTakesIt) {
  auto device = std::make_shared<CombinerDevice>(bus, piece("usb:1/short", 1, 3, "usb:1", 7));
  device->add_piece(piece("usb:1/long", 2, 3, "usb:1", 20));
  struct Case {
    size_t length;
    const char* piece;  // null: refused
  };
  const Case cases[] = {{7, "usb:1/short"}, {1, "usb:1/short"}, {8, "usb:1/long"}, {20, "usb:1/long"}, {21, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const ErrorCode outcome = failure_of(device->write(Bytes(c.length, 0x10), false));
    if (c.piece) {
      EXPECT_EQ(outcome, ErrorCode::Success);
      EXPECT_EQ(journalTaken(), Strings{std::string("write ") + c.piece + " " + std::to_string(c.length)});
    } else {
      EXPECT_EQ(outcome, ErrorCode::WriteExceedsCollectionSize);
      EXPECT_TRUE(journalTaken().empty());
    }
  }
  // No piece left: nothing takes any report.
  device->remove_piece(piece("usb:1/short", 1, 3));
  device->remove_piece(piece("usb:1/long", 2, 3));
  journalTaken();
  EXPECT_EQ(failure_of(device->write(Bytes(7, 0x10), false)), ErrorCode::WriteExceedsCollectionSize);
}

TEST_F(CombinerTest, OpeningStopsAtTheFirstPieceThatFailsAndABlockingWriteThenFails) {
  auto device = std::make_shared<CombinerDevice>(bus, piece("p1", 1, 7));
  auto failing = piece("p2", 2, 7);
  failing->opens = false;
  device->add_piece(failing);
  device->add_piece(piece("p4", 4, 7));
  journalTaken();
  EXPECT_FALSE(device->open());
  EXPECT_EQ(journalTaken(), (Strings{"open p1", "open p2"}));
  errcode = ErrorCode::NotConnected;  // what a failed open leaves
  EXPECT_EQ(failure_of(device->write(Bytes(7, 0x10), true)), ErrorCode::NotConnected);
  EXPECT_EQ(journalTaken(), (Strings{"open p1", "open p2"}));
  failing->opens = true;
  EXPECT_TRUE(device->open());
  device->write(Bytes(7, 0x10), true).get();
  EXPECT_EQ(journalTaken(), (Strings{"open p1", "open p2", "open p4", "open p1", "open p2", "open p4", "write p1 7 blocking"}));
  device->close();
  EXPECT_EQ(journalTaken(), (Strings{"close p1", "close p2", "close p4"}));
}

TEST_F(CombinerTest, EveryPieceIsVerifiedAfterATimeout) {
  auto device = std::make_shared<CombinerDevice>(bus, piece("p1", 1, 7));
  auto doubtful = piece("p2", 2, 7);
  doubtful->survives = false;
  device->add_piece(doubtful);
  device->add_piece(piece("p4", 4, 7));
  journalTaken();
  EXPECT_FALSE(device->verify_connection_following_timeout());
  EXPECT_EQ(journalTaken(), (Strings{"verify p1", "verify p2", "verify p4"}));
  for (const char* path : {"p1", "p2", "p4"}) device->remove_piece(piece(path, 1, 7));
  EXPECT_TRUE(device->verify_connection_following_timeout());
}

TEST_F(CombinerTest, RemovingAPieceClosesTheOneWithThatPathAndTellsWhetherAnyIsLeft) {
  auto first = piece("p1", 1, 3);
  first->protocol = FeatureProtocol::Pellpp;
  auto device = std::make_shared<CombinerDevice>(bus, first);
  device->add_piece(piece("p2", 2, 3));
  EXPECT_EQ(device->feature_protocol(), FeatureProtocol::Pellpp);
  journalTaken();
  EXPECT_FALSE(device->remove_piece(piece("elsewhere", 1, 3)));
  EXPECT_TRUE(journalTaken().empty());
  EXPECT_EQ(device->pieces().size(), 2u);
  EXPECT_FALSE(device->remove_piece(piece("p1", 4, 3)));  // by path, whatever bit it names
  EXPECT_EQ(journalTaken(), Strings{"close p1"});
  EXPECT_TRUE(device->remove_piece(piece("p2", 2, 3)));
  EXPECT_EQ(journalTaken(), Strings{"close p2"});
  EXPECT_EQ(device->feature_protocol(), FeatureProtocol::Vxr20);
  // The identity stays that of the first piece.
  EXPECT_EQ(device->pid(), 0xB023);
  EXPECT_EQ(device->path(), "usb:1");
}

TEST_F(CombinerTest, PiecesAreReadOnlyWhileTheDeviceHasReaders) {
  auto early = piece("p1", 1, 3);
  auto device = std::make_shared<CombinerDevice>(bus, early);
  EXPECT_EQ(early->readers(), 0u);
  Reads first, second;
  first.subscribe(device, at_once(token));
  EXPECT_EQ(early->readers(), 1u);
  auto late = piece("p2", 2, 3);
  device->add_piece(late);
  EXPECT_EQ(late->readers(), 1u);  // attached as it came
  second.subscribe(device, at_once(token));
  EXPECT_EQ(early->readers(), 1u);
  early->read({0x11});
  late->read({0x12});
  EXPECT_EQ(first.firstBytes, (std::vector<Byte>{0x11, 0x12}));
  EXPECT_EQ(second.firstBytes, (std::vector<Byte>{0x11, 0x12}));
  first.unsubscribe(device);
  EXPECT_EQ(early->readers(), 1u);
  second.unsubscribe(device);
  EXPECT_EQ(early->readers(), 0u);
  EXPECT_EQ(late->readers(), 0u);
  auto third = piece("p4", 4, 7);
  device->add_piece(third);
  EXPECT_EQ(third->readers(), 0u);
}

TEST_F(CombinerTest, FastDisconnectsOfAnyPieceAreTheDevicesOwn) {
  auto a = piece("p1", 1, 3);
  auto b = piece("p2", 2, 3);
  auto device = std::make_shared<CombinerDevice>(bus, a);
  device->add_piece(b);
  struct Drops : Subscriber<IIHardwareDevice::FastDisconnect> {
    void onFastDisconnect() override { ++count; }
    std::atomic<int> count{0};
  } drops;
  drops.subscribe(device, at_once(token));
  EXPECT_EQ(b->fastDisconnectListeners(), 1u);
  b->Producer<IIHardwareDevice::FastDisconnect>::produce([](IIHardwareDevice::FastDisconnect* s) { s->onFastDisconnect(); },
                                                         "drop");
  EXPECT_EQ(drops.count.load(), 1);
  drops.unsubscribe(device);
  EXPECT_EQ(a->fastDisconnectListeners(), 0u);
  EXPECT_EQ(b->fastDisconnectListeners(), 0u);
}

// The bus changes the pieces on its queue while subscribers come and go on other threads.
TEST_F(CombinerTest, PiecesChangingWhileReadersComeAndGoStayConsistent) {
  auto device = std::make_shared<CombinerDevice>(bus, piece("p1", 1, 3));
  std::atomic<bool> stop{false};
  std::thread readers([&] {
    while (!stop.load()) {
      Reads r;
      r.subscribe(device, at_once(token));
      r.unsubscribe(device);
    }
  });
  for (int i = 0; i < 300; ++i) {
    auto p = piece("p2", 2, 3);
    device->add_piece(p);
    device->whole();
    device->write(Bytes(7, 0x10), false).get();
    device->remove_piece(p);
  }
  stop = true;
  readers.join();
  Reads last;
  last.subscribe(device, at_once(token));
  auto fresh = piece("p2", 2, 3);
  device->add_piece(fresh);
  fresh->read({0x42});
  EXPECT_EQ(last.firstBytes, std::vector<Byte>{0x42});
}

// ---- the combiner bus ------------------------------------------------------------------------

TEST_F(CombinerTest, ADeviceCompleteOnItsOwnPassesUnchanged) {
  follow();
  auto single = piece("usb:9", 2, 2, "usb:9");
  beneath->listing = {single};
  auto listed = bus->devices();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], single);
  EXPECT_TRUE(announcements.take().empty());
  bus->onPlug(single);
  EXPECT_EQ(announcements.take(), Strings{"plug usb:9"});
  bus->onUnplug(single);
  EXPECT_EQ(announcements.take(), Strings{"unplug usb:9"});
}

TEST_F(CombinerTest, TwoPiecesListedTogetherMakeOneDeviceAnnouncedOnce) {
  follow();
  beneath->listing = {piece("usb:1/a", 1, 3), piece("usb:1/b", 2, 3), piece("usb:9", 2, 2, "usb:9")};
  EXPECT_EQ(listedPaths(), (Strings{"usb:1", "usb:9"}));
  EXPECT_EQ(announcements.take(), Strings{"plug usb:1"});
  // Listed again: the whole device comes first, the pieces it holds add nothing.
  beneath->listing = {piece("usb:9", 2, 2, "usb:9"), piece("usb:1/a", 1, 3), piece("usb:1/b", 2, 3)};
  EXPECT_EQ(listedPaths(), (Strings{"usb:1", "usb:9"}));
  EXPECT_TRUE(announcements.take().empty());
}

TEST_F(CombinerTest, APieceCoveringItsMaskWithoutEqualingItIsADeviceOfOnePiece) {
  follow();
  beneath->listing = {piece("usb:3/a", 3, 1, "usb:3")};
  EXPECT_EQ(listedPaths(), Strings{"usb:3"});
  EXPECT_EQ(announcements.take(), Strings{"plug usb:3"});
}

TEST_F(CombinerTest, APartialDeviceIsNotListedAndTheEmptyListIsNoFailure) {
  follow();
  beneath->listing = {piece("usb:1/a", 1, 3)};
  errcode = ErrorCode::NotConnected;
  EXPECT_TRUE(bus->devices().empty());
  EXPECT_EQ(errcode, ErrorCode::Success);
  EXPECT_TRUE(announcements.take().empty());
}

TEST_F(CombinerTest, AFailedListingBeneathIsHandedOnAndAnEmptyOneStillListsWholeDevices) {
  beneath->listing = {piece("usb:1/a", 1, 3), piece("usb:1/b", 2, 3)};
  EXPECT_EQ(listedPaths(), Strings{"usb:1"});
  beneath->listing.clear();
  beneath->listingError = ErrorCode::NotConnected;
  EXPECT_TRUE(bus->devices().empty());
  EXPECT_EQ(errcode, ErrorCode::NotConnected);
  beneath->listingError = ErrorCode::Success;
  EXPECT_EQ(listedPaths(), Strings{"usb:1"});
}

TEST_F(CombinerTest, UnpluggingAPieceUnplugsItThenTheDeviceThatStoppedBeingWhole) {
  follow();
  auto a = piece("usb:1/a", 1, 3);
  auto b = piece("usb:1/b", 2, 3);
  beneath->listing = {a, b};
  bus->onPlug(a);
  bus->onPlug(b);
  ASSERT_EQ(announcements.take(), Strings{"plug usb:1"});
  bus->onPlug(b);  // a piece already held: nothing new
  EXPECT_TRUE(announcements.take().empty());
  std::shared_ptr<IHardwareDevice> combined = bus->devices().at(0);

  beneath->listing = {a};
  bus->onUnplug(b);
  {
    std::lock_guard lock(announcements.mutex);
    EXPECT_EQ(announcements.log, (Strings{"unplug usb:1/b", "unplug usb:1"}));
    EXPECT_EQ(announcements.devices.at(1), combined);
  }
  announcements.take();
  // Whole again: the same object is announced.
  beneath->listing = {a, b};
  bus->onPlug(b);
  {
    std::lock_guard lock(announcements.mutex);
    ASSERT_EQ(announcements.log, Strings{"plug usb:1"});
    EXPECT_EQ(announcements.devices.at(0), combined);
  }
  announcements.take();
  // The last piece of a device that is not whole: only the piece's unplug, then it is forgotten.
  bus->onUnplug(a);
  EXPECT_EQ(announcements.take(), (Strings{"unplug usb:1/a", "unplug usb:1"}));
  bus->onUnplug(b);
  EXPECT_EQ(announcements.take(), Strings{"unplug usb:1/b"});
  beneath->listing = {a, b};
  EXPECT_NE(bus->devices().at(0), combined);
}

TEST_F(CombinerTest, APieceThatCannotBeOpenedIsIgnoredAndAFailedListingIsReported) {
  follow();
  auto closed = piece("usb:1/a", 1, 3);
  closed->opens = false;
  bus->onPlug(closed);
  EXPECT_TRUE(announcements.take().empty());
  EXPECT_TRUE(manager->unreported.empty());
  beneath->listingError = ErrorCode::NotConnected;
  bus->onPlug(piece("usb:1/b", 2, 3));
  std::lock_guard lock(manager->mutex);
  EXPECT_EQ(manager->unreported, Strings{"CombinerBus::onPlug " + std::to_string(static_cast<int>(ErrorCode::NotConnected))});
}

TEST_F(CombinerTest, PowerEventsPassWithTheValueReceived) {
  follow();
  bus->onPowerChange(true);
  bus->onPowerChange(false);
  EXPECT_EQ(announcements.take(), (Strings{"power 1", "power 0"}));
}

TEST_F(CombinerTest, TheBusSubscribesBeneathOnceAndHandsOnItsListsOfOtherBusses) {
  EXPECT_EQ(beneath->subscribers(), 0u);
  Announcements second;
  follow();
  second.subscribe(bus, at_once(token));
  bus->devices();
  bus->devices();
  EXPECT_EQ(beneath->subscribers(), 1u);
  auto other = std::make_shared<FakeBus>();
  beneath->secondaries = {other};
  EXPECT_EQ(bus->secondary_busses(), beneath->secondaries);
  EXPECT_TRUE(bus->hides_pairing().empty());
  EXPECT_FALSE(bus->reports_pieces());
}

}  // namespace
}  // namespace vurov
