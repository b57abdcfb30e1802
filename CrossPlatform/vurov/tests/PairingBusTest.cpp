// The pairing bus on fakes: enumeration by path with visibility, monitors by the Ravlo
// setting and loose monitors, the secondary busses, plug and unplug of data channels,
// radios arriving and leaving, unpairing, the check of the table, power events, and radio
// events racing plugs and listings.

#include "CrossPlatform/vurov/tests/PairingFixture.h"

#include <atomic>
#include <thread>

namespace vurov::pairing_testing {
namespace {

class PairingBusTest : public PairingFixture {};

TEST_F(PairingBusTest, DevicesAreListedByPathAndOnlyNewVisibleOnesAreAnnounced) {
  follow();
  pairedOn("hid:b");
  pairedOn("hid:c", BusType::Bluetooth, "");  // paired on no radio: not visible
  beneath->listing = {channel("hid:c"), channel("hid:b"), channel("usb:a", BusType::USB)};
  EXPECT_EQ(listedPaths(), (Strings{"hid:b", "usb:a"}));
  EXPECT_EQ(journal->take(), (Strings{"plug hid:b", "plug usb:a"}));
  EXPECT_EQ(theBus()->known_devices().size(), 3u);
  // Listed again, and a known device missing beneath: nothing new, still listed.
  beneath->listing = {channel("hid:b")};
  EXPECT_EQ(listedPaths(), (Strings{"hid:b", "usb:a"}));
  EXPECT_TRUE(journal->take().empty());
}

TEST_F(PairingBusTest, AnEmptyListingWithAnErrorStillListsKnownDevicesAndLeavesTheError) {
  beneath->listing = {channel("usb:a", BusType::USB)};
  EXPECT_EQ(listedPaths(), Strings{"usb:a"});
  beneath->listing.clear();
  beneath->listingError = ErrorCode::NotConnected;
  EXPECT_EQ(listedPaths(), Strings{"usb:a"});
  EXPECT_EQ(errcode, ErrorCode::NotConnected);
  beneath->listingError = ErrorCode::Success;
  theBus()->devices();
  EXPECT_EQ(errcode, ErrorCode::Success);
}

// Which of a Low Energy device's two hardware devices becomes the device and which its monitor.
TEST_F(PairingBusTest, TheRavloSettingChoosesTheDeviceAndTheMonitor) {
  struct Case {
    bool ravlo;
    BusType hwdevType;
    bool bleObject;
    bool monitor;
  };
  const Case cases[] = {
      {false, BusType::Unknown, true, true},  {false, BusType::BLE, true, false},
      {true, BusType::Unknown, true, false},  {true, BusType::BLE, true, true},
      {false, BusType::Unknown, false, false}, {true, BusType::USB, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ravlo) + " " + std::to_string(static_cast<int>(c.hwdevType)) + " " +
                 std::to_string(c.bleObject));
    bus.reset();
    manager->items = {ConfigItem::BleMonitor};
    if (c.ravlo) manager->items.insert(ConfigItem::Ravlo);
    bluetooth = std::make_shared<FakeBluetoothBus>();
    beneath->bluetooth = {bluetooth};
    pairedOn("hid:x", c.bleObject ? BusType::BLE : BusType::Bluetooth, "hci0", "bt:x");
    beneath->listing = {channel("hid:x", c.hwdevType)};
    theBus()->devices();
    EXPECT_EQ(theBus()->known_devices().count("hid:x"), c.monitor ? 0u : 1u);
    EXPECT_EQ(theBus()->loose_monitor_paths(), c.monitor ? Strings{"bt:x"} : Strings{});
  }
}

TEST_F(PairingBusTest, AMonitorWaitsForItsDeviceAndALaterOneReplacesIt) {
  manager->items = {ConfigItem::BleMonitor};
  pairedOn("ravlo:1", BusType::BLE, "hci0", "bt:le");
  pairedOn("ravlo:2", BusType::BLE, "hci0", "bt:le");
  pairedOn("hid:le", BusType::BLE, "hci0", "bt:le");
  auto first = channel("ravlo:1", BusType::Unknown);
  auto second = channel("ravlo:2", BusType::Unknown);
  beneath->listing = {first};
  EXPECT_TRUE(listedPaths().empty());
  beneath->listing = {second};
  theBus()->devices();
  EXPECT_EQ(theBus()->loose_monitor_paths(), Strings{"bt:le"});
  // The device arrives and takes the remembered (second) monitor: its reads are the device's.
  beneath->listing = {channel("hid:le", BusType::BLE)};
  EXPECT_EQ(listedPaths(), Strings{"hid:le"});
  EXPECT_TRUE(theBus()->loose_monitor_paths().empty());
  auto device = theBus()->known_devices().at("hid:le");
  watcher.Subscriber<IIHardwareDevice::Read>::subscribe(device, watcher.at_once());
  first->read({1});
  second->read({2});
  EXPECT_EQ(journal->take(), Strings{"read 2"});
  // The monitor goes away: forgotten wherever it is held.
  theBus()->onUnplug(second);
  EXPECT_EQ(device->remove_monitor(nullptr), nullptr);
}

TEST_F(PairingBusTest, WithMonitorsOffAMonitorIsDropped) {
  pairedOn("ravlo:1", BusType::BLE, "hci0", "bt:le");
  beneath->listing = {channel("ravlo:1", BusType::Unknown)};
  EXPECT_TRUE(listedPaths().empty());
  EXPECT_TRUE(theBus()->known_devices().empty());
  EXPECT_TRUE(theBus()->loose_monitor_paths().empty());
}

TEST_F(PairingBusTest, SecondaryBussesServeOnlyWithMonitorsOrRavloAndOneFailingStopsNoOther) {
  auto failing = std::make_shared<FakeBus>();
  failing->throws = true;
  auto other = std::make_shared<FakeBus>();
  other->listing = {channel("usb:s", BusType::USB)};
  beneath->secondaries = {failing, other};
  follow();
  EXPECT_TRUE(listedPaths().empty());
  EXPECT_EQ(other->subscribers(), 0u);

  bus.reset();
  manager->items = {ConfigItem::Ravlo};
  follow();
  EXPECT_EQ(listedPaths(), Strings{"usb:s"});
  EXPECT_EQ(other->subscribers(), 1u);
}

TEST_F(PairingBusTest, UnplugsByKindOfDevice) {
  follow();
  pairedOn("hid:visible");
  auto hidden = pairedOn("hid:hidden");
  beneath->listing = {channel("hid:visible"), channel("hid:hidden"), channel("usb:a", BusType::USB)};
  theBus()->devices();
  ASSERT_EQ(theBus()->known_devices().size(), 3u);
  hidden->setPaired("hci0", false);  // not visible, but its pairing is kept
  journal->take();
  theBus()->onUnplug(channel("hid:visible"));
  theBus()->onUnplug(channel("hid:hidden"));
  theBus()->onUnplug(channel("usb:a", BusType::USB));
  theBus()->onUnplug(channel("usb:never", BusType::USB));
  EXPECT_EQ(journal->take(), (Strings{"unplug hid:hidden", "unplug usb:a"}));
  auto paths = [&] {
    Strings kept;
    for (const auto& [path, d] : theBus()->known_devices()) kept.push_back(path);
    return kept;
  };
  EXPECT_EQ(paths(), (Strings{"hid:hidden", "hid:visible"}));
  // The hidden device loses its last pairing: announced gone and forgotten.
  auto device = theBus()->known_devices().at("hid:hidden");
  device->onBtUnpair(device->pairing());
  EXPECT_EQ(journal->take(), Strings{"unplug hid:hidden"});
  EXPECT_EQ(paths(), Strings{"hid:visible"});
}

TEST_F(PairingBusTest, APlugOfAKnownPathGivesABluetoothDeviceItsChannelAndACordedOneNothing) {
  follow();
  auto btdev = pairedOn("hid:1");
  btdev->setConnected(true, "hci0");
  theBus()->onPlug(channel("hid:1"));
  theBus()->onPlug(channel("usb:1", BusType::USB));
  EXPECT_EQ(journal->take(), (Strings{"open hid:1", "plug hid:1", "open usb:1", "plug usb:1"}));
  auto device = theBus()->known_devices().at("hid:1");
  EXPECT_TRUE(device->connected());
  theBus()->onUnplug(channel("hid:1"));  // visible: only the channel goes
  EXPECT_FALSE(device->connected());
  EXPECT_TRUE(journal->take().empty());
  theBus()->onPlug(channel("hid:1"));
  EXPECT_EQ(journal->take(), Strings{"open hid:1"});
  EXPECT_TRUE(device->connected());
  EXPECT_EQ(theBus()->known_devices().at("hid:1"), device);
  auto closed = channel("hid:2");
  closed->opens = false;
  theBus()->onPlug(closed);
  EXPECT_EQ(theBus()->known_devices().count("hid:2"), 0u);
}

TEST_F(PairingBusTest, RadiosRepublishTheirDevicesAndTakeAwayOnlyHiddenOnes) {
  follow();
  auto a = pairedOn("hid:a", BusType::Bluetooth, "hci0");
  auto b = pairedOn("hid:b", BusType::Bluetooth, "hci1");
  beneath->listing = {channel("hid:a"), channel("hid:b"), channel("usb:c", BusType::USB)};
  theBus()->devices();
  for (const auto& [path, d] : theBus()->known_devices())
    if (d->is_bluetooth()) d->update_pairing(path == "hid:a" ? "hci0" : "hci1");
  journal->take();
  theBus()->onRadioArrival("hci0");
  theBus()->onRadioArrival("hci0");
  EXPECT_EQ(journal->take(), (Strings{"plug hid:a", "plug hid:a"}));
  theBus()->onRadioRemoval("hci1");  // b is still visible there
  EXPECT_TRUE(journal->take().empty());
  b->setPaired("hci1", false);
  theBus()->onRadioRemoval("hci1");
  EXPECT_EQ(journal->take(), Strings{"unplug hid:b"});
  EXPECT_EQ(theBus()->known_devices().size(), 3u);
  // A radio that comes finds b paired no more on its known radio: b leaves without an event.
  theBus()->onRadioArrival("hci1");
  EXPECT_TRUE(journal->take().empty());
  EXPECT_EQ(theBus()->known_devices().count("hid:b"), 0u);
}

TEST_F(PairingBusTest, RefreshForgetsPathsNoLongerPairedAndKeepsCordedOnes) {
  follow();
  pairedOn("hid:a");
  pairedOn("hid:b");
  beneath->listing = {channel("hid:a"), channel("hid:b"), channel("usb:c", BusType::USB)};
  theBus()->devices();
  theBus()->persistent_data_directory(dataDir);
  const std::string before = cacheText();
  journal->take();
  theBus()->refresh();
  EXPECT_TRUE(journal->take().empty());
  bluetooth->pair("hid:a", nullptr);
  theBus()->refresh();
  EXPECT_EQ(journal->take(), Strings{"unplug hid:a"});
  Strings kept;
  for (const auto& [path, d] : theBus()->known_devices()) kept.push_back(path);
  EXPECT_EQ(kept, (Strings{"hid:b", "usb:c"}));
  EXPECT_NE(cacheText(), before);
  EXPECT_EQ(cacheText().find("hid:a"), std::string::npos);
}

TEST_F(PairingBusTest, AnUnpairingOfACordedDeviceChangesNothingAndPowerEventsPassAsReceived) {
  follow();
  beneath->listing = {channel("usb:c", BusType::USB)};
  theBus()->devices();
  journal->take();
  theBus()->process_unpair(theBus()->known_devices().at("usb:c"));
  EXPECT_TRUE(journal->take().empty());
  EXPECT_EQ(theBus()->known_devices().size(), 1u);
  theBus()->onPowerChange(true);
  theBus()->onPowerChange(false);
  EXPECT_EQ(journal->take(), (Strings{"power 1", "power 0"}));
}

TEST_F(PairingBusTest, RadioAndPlugEventsComeOnTheJobQueue) {
  follow();
  auto btdev = pairedOn("hid:a");
  beneath->plug(channel("hid:a"));
  manager->drain();
  auto device = theBus()->known_devices().at("hid:a");
  device->update_pairing("hci0");
  journal->take();
  bluetooth->radioArrives("hci0");
  manager->drain();
  EXPECT_EQ(journal->take(), Strings{"plug hid:a"});
}

// Radio events, plugs and unplugs on the job queue race listings and checks from other threads.
TEST_F(PairingBusTest, RadioEventsRacingPlugsAndListingsAreClean) {
  manager->items = {ConfigItem::BleMonitor};
  follow();
  theBus()->persistent_data_directory(dataDir);
  for (int i = 0; i < 4; ++i) pairedOn("hid:" + std::to_string(i), i % 2 ? BusType::BLE : BusType::Bluetooth, "hci0");
  std::atomic<bool> stop{false};
  std::thread listing([&] {
    while (!stop.load()) {
      theBus()->devices();
      theBus()->refresh();
    }
  });
  for (int round = 0; round < 100; ++round) {
    auto c = channel("hid:" + std::to_string(round % 4), round % 3 ? BusType::Bluetooth : BusType::Unknown);
    beneath->plug(c);
    bluetooth->radioArrives(round % 2 ? "hci0" : "hci1");
    beneath->unplug(c);
    bluetooth->radioLeaves("hci1");
  }
  manager->drain();
  stop = true;
  listing.join();
  // The file is the table's.
  theBus()->pairing_changed();
  for (const auto& [path, device] : theBus()->known_devices())
    if (device->is_bluetooth() && !device->pairing().empty()) {
      EXPECT_NE(cacheText().find("path=\"" + path + "\""), std::string::npos) << path;
    }
}

}  // namespace
}  // namespace vurov::pairing_testing
