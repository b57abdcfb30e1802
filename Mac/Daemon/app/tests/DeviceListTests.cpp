// The device lists the settings window sees and the device notifications that tell it
// about arrivals, removals, connection and battery changes: exact payloads.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "Mac/Common/DeviceInfo/QBBatteryState.h"
#include "Mac/Common/tests/ValuePrinter.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/tests/AgentRig.h"
#include "Mac/Daemon/app/tests/FakeDeviceObject.h"
#include "testing/Patience.h"

namespace agent::testing {
namespace {

// Model and product are the same number, so a record is listed as 0x4082 whichever of the two it
// is taken from. Tests that need the two told apart set model to 0 or give another product. The
// bus comes back as BUS_TYPE in the payloads: 2 unless the test passes another.
FakeDeviceObject mouse(const std::string& path, std::int32_t bus = 2) {
  FakeDeviceObject d;
  d.model = 0x4082;
  d.product = 0x4082;
  d.unit = 0x1A2B3C4D;
  d.extended = 2;
  d.bus = bus;
  d.path = path;
  d.name = "Test Mouse";
  d.serial = "SN-0001";
  d.firmware = "RQM 1.2.3";
  return d;
}

// Builds the four keys that each expected device notice has in these tests. The type says what
// happened: 1 for an arrival, 2 for a removal, 3 for a connection change, 4 for a battery change
// and 7 for changed global settings.
plist::Dictionary envelope(std::int64_t type, std::uint32_t pid, std::uint32_t unit, std::uint32_t ext) {
  return plist::Dictionary{{"notificationType", type}, {"productId", pid}, {"unitId", unit}, {"extendedModelId", ext}};
}

// Takes the dictionary by value, so the caller's envelope is left as it was. A state of 1 is
// connected and 2 is disconnected.
plist::Dictionary withData(plist::Dictionary info, std::uint64_t state, std::uint64_t bus) {
  info.set("data", plist::Dictionary{{"CONNECTION_STATE", state}, {"BUS_TYPE", bus}});
  return info;
}

// Reading drains: everything posted so far is cleared, notices of other names included. Each call
// therefore returns what was posted since the last one, in the order of posting, and a test that
// skips a call finds the older notices in its next expectation.
std::vector<plist::Dictionary> deviceNotifications(AgentRig& rig) {
  std::vector<plist::Dictionary> out;
  for (const auto& n : rig.notifications.posted())
    if (n.name == kNotificationDeviceNotification) out.push_back(n.userInfo);
  rig.notifications.clearPosted();
  return out;
}

// Follows one device from arrival to removal. The notices are compared as whole dictionaries, so a
// key too many fails the test as surely as a missing one.
TEST(DeviceNotifications, ArrivalConnectionBatteryAndRemovalCarryTheirPayloads) {
  AgentRig rig;
  auto device = mouse("sim:receiver/1");
  device.battery = FakeDeviceObject::Battery{4, 3, 70, false};
  device.identity = FakeDeviceObject::TypeAndName{2, "Test Mouse"};
  rig.api->addDevice(device);
  EXPECT_THAT(deviceNotifications(rig),
              ::testing::ElementsAre(withData(envelope(1, 0x4082, 0x1A2B3C4D, 2), 1, 2)));
  ASSERT_EQ(rig.api->getDeviceInfoList().size(), 1u);
  const auto record = rig.api->getDeviceInfoList()[0]->snapshot();
  EXPECT_EQ(record.getString("deviceName"), "Test Mouse");
  EXPECT_EQ(record.getString("deviceAddress"), "sim:receiver/1");
  EXPECT_EQ(record.getInteger("deviceCapabilities"), 1);
  EXPECT_EQ(record.getDict("batteryState")->getInteger("percentage"), 70);

  // The device object and the argument are changed together, so that whichever of the two the
  // daemon reads tells the same state.
  device.connected = false;
  rig.api->updateConnectionStateConn(device, false);
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(3, 0x4082, 0x1A2B3C4D, 2), 2, 2)));

  device.connected = true;
  rig.api->updateConnectionStateConn(device, true);
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(3, 0x4082, 0x1A2B3C4D, 2), 1, 2)));

  // A battery notice carries the connection state and the bus, not the reading: 45 percent is
  // nowhere in the payload, and a receiver has to fetch the record for it.
  device.battery = FakeDeviceObject::Battery{4, 2, 45, false};
  rig.api->batteryChanged(device);
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(4, 0x4082, 0x1A2B3C4D, 2), 1, 2)));
  rig.api->batteryChanged(device);  // the same reading: no notice
  EXPECT_TRUE(deviceNotifications(rig).empty());

  // Set only now, so the removal must take the flag from the device handed to it. A removal has
  // velmoraSupport in the place of the data dictionary, as the device no longer has a connection
  // to tell of.
  device.velmora = true;
  rig.api->removeDevice(device);
  auto removed = envelope(2, 0x4082, 0x1A2B3C4D, 2);
  removed.set("velmoraSupport", true);
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(removed));
  EXPECT_TRUE(rig.api->getDeviceInfoList().empty());
  // 16514 is 0x4082 in decimal: the journal entry writes the product id in base ten.
  EXPECT_THAT(*rig.journal, ::testing::Contains("analytics.departed tavrin 16514"));
}

// A percentage outside 1 to 100 is not known: the record says so (level -2, percent -1), on
// arrival and in a change, and a known one after it is taken again.
TEST(DeviceNotifications, BatteryPercentagesOutsideOneToAHundredAreUnknown) {
  // The rows stand on both sides of each limit: 0 and 101 are just outside, 1 and 100 just inside.
  // The known rows expect level 3 because that is the level given with the reading; for an unknown
  // percentage the level is dropped as well.
  struct Row {
    std::uint32_t percentage;
    std::int64_t level, shown;
  } rows[] = {{0, -2, -1}, {101, -2, -1}, {255, -2, -1}, {1, 3, 1}, {100, 3, 100}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.percentage);
    // A new rig for each row makes the reading come in with an arrival, not as a change to a
    // record left by the row before.
    AgentRig rig;
    auto device = mouse("sim:receiver/1");
    device.battery = FakeDeviceObject::Battery{4, 3, row.percentage, false};
    rig.api->addDevice(device);
    // Takes a new snapshot at each call, since a snapshot does not follow later changes. The
    // dictionary is returned as a copy because the snapshot it is read from is a temporary.
    auto battery = [&] { return *rig.api->getDeviceInfoList()[0]->snapshot().getDict("batteryState"); };
    EXPECT_EQ(battery().getInteger("percentage"), row.shown);
    EXPECT_EQ(battery().getInteger("level"), row.level);

    // A known reading comes in between, so that the next change has to overwrite 45 percent with
    // the unknown values instead of finding them already there.
    device.battery = FakeDeviceObject::Battery{4, 2, 45, false};
    rig.api->batteryChanged(device);
    EXPECT_EQ(battery().getInteger("percentage"), 45);
    device.battery = FakeDeviceObject::Battery{4, 3, row.percentage, false};
    rig.api->batteryChanged(device);
    EXPECT_EQ(battery().getInteger("percentage"), row.shown);
    EXPECT_EQ(battery().getInteger("level"), row.level);
  }
}

// A device the library quarantined stays connected in its record, marked unresponsive, and
// the window is told; the mark goes with the link (the library ends the quarantine then).
TEST(DeviceNotifications, AQuarantinedDeviceIsMarkedUntilItAnswersOrItsLinkGoes) {
  AgentRig rig;
  auto device = mouse("sim:receiver/1");
  rig.api->addDevice(device);
  deviceNotifications(rig);
  auto unresponsive = [&] { return rig.api->getDeviceInfoList()[0]->snapshot().getBool("unresponsive"); };
  EXPECT_FALSE(unresponsive());

  // The notice is an ordinary connection change with the state still 1. The mark itself is not in
  // the payload and has to be read from the record.
  rig.api->updateDeviceUnresponsive(device, true);
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(3, 0x4082, 0x1A2B3C4D, 2), 1, 2)));
  EXPECT_TRUE(unresponsive());
  rig.api->updateDeviceUnresponsive(device, true);  // told again: no second notice
  EXPECT_TRUE(deviceNotifications(rig).empty());
  rig.api->updateDeviceUnresponsive(device, false);
  EXPECT_EQ(deviceNotifications(rig).size(), 1u);
  EXPECT_FALSE(unresponsive());

  // The mark is set and then never cleared by a call: the link going down and coming back must be
  // enough to remove it.
  rig.api->updateDeviceUnresponsive(device, true);
  device.connected = false;
  rig.api->updateConnectionStateConn(device, false);
  device.connected = true;
  rig.api->updateConnectionStateConn(device, true);
  EXPECT_FALSE(unresponsive());
}

// Sending a notification takes the bus connection's lock, which a method call served on that
// connection holds while it asks for the list: each device notification leaves with the
// list free, so another thread's call for it ends while the notification is sent.
TEST(DeviceNotifications, EachNotificationIsSentWithTheListFreeForAnotherThread) {
  AgentRig rig;
  rig.launch();
  deviceNotifications(rig);
  // Four sends are expected, one for each path that posts: the arrival, the disconnection, the
  // changed global settings and the removal.
  int sent = 0;
  int listedDuringTheSend = 0;
  // A call stuck behind the lock is waited for after the test, once the lock is free.
  std::vector<std::future<std::size_t>> stuck;
  // Runs inside the post, while the sender is still in the middle of its work. Other notifications
  // are passed over so that sent counts device notices alone.
  rig.notifications.duringPost = [&](const std::string& name) {
    if (name != kNotificationDeviceNotification) return;
    ++sent;
    // The list is asked for on a thread of its own, because a lock that can be taken again by its
    // holder would let the sending thread through and prove nothing. The wait is bounded, so a
    // held list shows as a wrong count and not as a hang. The future of std::async blocks in its
    // destructor until the call ends, which is why an unfinished one is moved out of the callback:
    // destroyed here, it would wait for a lock that this very thread holds.
    auto listed = std::async(std::launch::async, [&rig] { return rig.api->filteredDevices().size(); });
    if (listed.wait_for(corv::testing::patience()) == std::future_status::ready)
      ++listedDuringTheSend;
    else
      stuck.push_back(std::move(listed));
  };
  auto device = mouse("sim:receiver/1");
  rig.api->addDevice(device);
  device.connected = false;
  rig.api->updateConnectionStateConn(device, false);
  // The product and unit ids 0xFFFF address the global settings instead of a device. The value has
  // to differ from the stored one, since unchanged settings post nothing and the count would be
  // one short.
  auto global = rig.api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  global.set("lowBatteryOsd", false);
  rig.api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);
  rig.api->removeDevice(device);
  // The callback refers to locals that are destroyed before the rig, so it is taken off before the
  // rig can post again on its way down.
  rig.notifications.duringPost = nullptr;
  EXPECT_EQ(sent, 4);
  EXPECT_EQ(listedDuringTheSend, sent);
  EXPECT_THAT(deviceNotifications(rig), ::testing::SizeIs(sent));
}

// What a caller asks that is read from the device is answered when the device's pass has
// read it, once; a pass dropped unrun (the device went) answers what no device answers.
TEST(DeviceReads, AnAnswerReadFromTheDeviceWaitsForItsPassAndADroppedPassStillAnswers) {
  AgentRig rig;
  auto device = std::make_shared<FakeDeviceObject>(mouse("sim:receiver/1"));
  // The fake now keeps the passes in heldPasses instead of running them, which lets the test
  // choose when each one runs or is dropped.
  device->holdsPasses = true;
  device->currentHost = 2;
  rig.devices.liveDevices.push_back(device);
  std::vector<std::int32_t> hosts;
  std::vector<std::uint16_t> speeds;
  rig.api->getCurrentHostIndexForPidUnitId(0x4082, 0x1A2B3C4D, [&](std::int32_t index) { hosts.push_back(index); });
  rig.api->convertedSpeedForModelIdUnitId(40, 0x4082, 0x1A2B3C4D, [&](std::uint16_t speed) { speeds.push_back(speed); });
  EXPECT_TRUE(hosts.empty());
  EXPECT_TRUE(speeds.empty());
  ASSERT_EQ(device->heldPasses.size(), 2u);
  // The host was 2 when the question was asked and is 0 when the pass runs. The expected answer of
  // 0 shows that the value is read in the pass and not at the time of the call.
  device->currentHost = 0;  // the device's answer at the time of the read
  device->heldPasses[0]();
  device->heldPasses[1]();
  EXPECT_EQ(hosts, std::vector<std::int32_t>{0});
  EXPECT_EQ(speeds, std::vector<std::uint16_t>{80});
  device->heldPasses.clear();
  EXPECT_EQ(hosts.size(), 1u);  // run once, answered once

  rig.api->getCurrentHostIndexForPidUnitId(0x4082, 0x1A2B3C4D, [&](std::int32_t index) { hosts.push_back(index); });
  rig.api->convertedSpeedForModelIdUnitId(40, 0x4082, 0x1A2B3C4D, [&](std::uint16_t speed) { speeds.push_back(speed); });
  // Destroying the held passes is what drops them. The callers then get -1 for the host index and
  // 0 for the speed, so a callback is not left waiting for good.
  device->heldPasses.clear();
  EXPECT_EQ(hosts, (std::vector<std::int32_t>{0, -1}));
  EXPECT_EQ(speeds, (std::vector<std::uint16_t>{80, 0}));

  // No such device: answered at once.
  rig.api->getCurrentHostIndexForPidUnitId(0x4083, 0, [&](std::int32_t index) { hosts.push_back(index); });
  // Read without touching heldPasses, so the answer must have come within the call itself.
  EXPECT_EQ(hosts.back(), -1);
  EXPECT_EQ(hosts.size(), 3u);
}

// The settings window's restore of a plug-in's assignments goes to the device manager's
// object of the device (which the manager makes for a device not connected), not to a
// lookup among the connected ones; a model the manager does not serve is said.
TEST(PluginAssignmentsRestore, GoesToTheDeviceManagersObjectOfTheDevice) {
  AgentRig rig;
  auto device = std::make_shared<FakeDeviceObject>(mouse("sim:receiver/1"));
  // The device is put among the manager's objects only and is never told through addDevice. The
  // restore can thus reach it without any record in the API's list.
  rig.devices.liveDevices.push_back(device);
  const std::string guid = "b230b36c-c624-40e3-a120-5486fdf4df0e";
  rig.api->restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath(0x4082, 0x1A2B3C4D, guid,
                                                                                   "/opt/corvane-paint/bin/paint");
  const std::vector<std::pair<std::string, std::string>> expected{{guid, "/opt/corvane-paint/bin/paint"}};
  EXPECT_EQ(device->pluginRestores, expected);
  // No object answers to model 0x4083, so the call must neither fail nor land on the one device
  // there is: its list of restores stays as it was.
  rig.api->restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath(0x4083, 0, guid, "/opt/other");
  EXPECT_EQ(device->pluginRestores, expected);
}

TEST(DeviceNotifications, ADeviceToldTwiceKeepsOneRecordAndOneArrival) {
  AgentRig rig;
  auto device = mouse("sim:receiver:1");
  rig.api->addDevice(device);
  rig.api->addDevice(device);
  EXPECT_EQ(rig.api->pairedDevices().size(), 1u);
  EXPECT_EQ(deviceNotifications(rig).size(), 1u);
  // One removal is enough after two arrivals: arrivals are not counted against removals.
  rig.api->removeDevice(device);
  EXPECT_TRUE(rig.api->pairedDevices().empty());
}

TEST(DeviceNotifications, ARecordWithoutANameStaysHiddenUntilItHasOne) {
  AgentRig rig;
  // Without a name and not connected, the device is known to the daemon but kept out of the list
  // and out of the notices.
  auto device = mouse("usb:1", 3);
  device.name.clear();
  device.connected = false;
  rig.api->addDevice(device);
  EXPECT_TRUE(deviceNotifications(rig).empty());
  EXPECT_TRUE(rig.api->getDeviceInfoList().empty());
  // The name arrives with the first connection (feature 0x0005).
  device.connected = true;
  // The window has not heard of this device yet, so gaining a name is told as an arrival (type 1),
  // although the call that brings it is a connection update.
  device.identity = FakeDeviceObject::TypeAndName{3, "Named Later"};
  rig.api->updateConnectionStateConn(device, true);
  auto notes = deviceNotifications(rig);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].getInteger("notificationType"), 1);
  EXPECT_EQ(rig.api->getDeviceInfoList()[0]->deviceName, "Named Later");
}

// Both devices have the same product and unit and differ in path, bus and connection. The list
// shows one entry for the pair, and the connected Bluetooth one wins over the USB one that was
// added first.
TEST(DeviceNotifications, OfTwoAddressesOfOneProductTheConnectedOneIsExposed) {
  AgentRig rig;
  auto usb = mouse("usb:1", 3);
  usb.connected = false;
  auto bluetooth = mouse("bt:C4:0A:1B:2C:3D:4E", 1);
  rig.api->addDevice(usb);
  rig.api->addDevice(bluetooth);
  auto list = rig.api->getDeviceInfoList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->deviceAddress, "bt:C4:0A:1B:2C:3D:4E");
  deviceNotifications(rig);

  // The exposed one leaves while its twin is still paired: only the twin's arrival is told.
  rig.api->removeDevice(bluetooth);
  auto notes = deviceNotifications(rig);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].getInteger("notificationType"), 1);
  // Bus 3 marks the USB twin. To the window the entry has changed its address, not disappeared, so
  // there is no type 2 before this notice.
  EXPECT_EQ(notes[0].getDict("data")->getInteger("BUS_TYPE"), 3);
}

TEST(DeviceNotifications, ADeviceWithoutAModelIdIsListedUnderItsTranslatedId) {
  struct Case {
    std::uint32_t product, listed;
  };
  // The translation is not one fixed offset: 0xB02F gains 0x20000, 0x4041 becomes the quite
  // different 0x6B012, and 0x4082 stays itself.
  for (const Case& c : {Case{0xB02F, 0x2B02F}, Case{0x4041, 0x6B012}, Case{0x4082, 0x4082}}) {
    AgentRig rig;
    auto device = mouse("sim:" + std::to_string(c.product));
    device.model = 0;
    device.product = c.product;
    rig.api->addDevice(device);
    ASSERT_EQ(rig.api->getDeviceInfoList().size(), 1u);
    EXPECT_EQ(rig.api->getDeviceInfoList()[0]->productId, c.listed);
  }
}

TEST(DeviceNotifications, GlobalSettingsChangesPostTypeSevenWithOnlyTheChangedKeys) {
  AgentRig rig;
  rig.launch();
  deviceNotifications(rig);
  // The whole dictionary is read, changed in one key and handed back whole. The daemon has to find
  // the difference itself, and data holds lowBatteryOsd alone.
  auto global = rig.api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  global.set("lowBatteryOsd", false);
  rig.api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);
  auto notes = deviceNotifications(rig);
  ASSERT_EQ(notes.size(), 1u);
  auto expected = envelope(7, 0xFFFF, 0xFFFF, 0);
  expected.set("data", plist::Dictionary{{"lowBatteryOsd", false}});
  EXPECT_EQ(notes[0], expected);
  // Unchanged settings are neither stored nor re-applied nor told.
  rig.api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);
  EXPECT_TRUE(deviceNotifications(rig).empty());
}

TEST(DeviceNotifications, TheModelIdReplacesTheProductIdOnlyOnceItIsKnown) {
  AgentRig rig;
  auto device = mouse("sim:receiver:0");
  device.model = 0;
  rig.api->addDevice(device);
  // A model id of 0 means not known yet and must not replace the product id. The next call relies
  // on this, as it finds the record by 0x4082 again.
  rig.api->updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(0x4082, 0, 0, 0, "");
  EXPECT_EQ(rig.api->getDeviceInfoList()[0]->productId, 0x4082u);
  rig.api->updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(0x4082, 0x6B012, 3, 0x11, "SN-9");
  auto record = rig.api->getDeviceInfoList()[0];
  EXPECT_EQ(record->productId, 0x6B012u);
  EXPECT_EQ(record->extendedModelId, 3u);
  EXPECT_EQ(record->unitId, 0x11u);
  EXPECT_EQ(record->deviceSerialNumber, "SN-9");
}

TEST(ArrivalAnalytics, HostChannelsFollowTheNamingAndVersionRules) {
  using plist::Dictionary;
  // Each host tries another mix of keys. The first has everything, the second is not paired, the
  // third is the current host and has no OSName, and the fourth is paired but has neither OSKind
  // nor BusType.
  const Dictionary settings{
      {"hostsInfo", plist::Value::array({
                        Dictionary{{"OSVersion", "10.16"}, {"BusType", 2}, {"HostIsPaired", true}, {"OSKind", 1},
                                   {"OSName", "macOS"}},
                        Dictionary{{"OSVersion", "6.1"}, {"BusType", 1}, {"HostIsPaired", false}},
                        Dictionary{{"OSVersion", "22.04"}, {"BusType", 2}, {"HostIsPaired", true}, {"OSKind", 0},
                                   {"IsCurrentHost", true}},
                        Dictionary{{"OSVersion", "1.0"}, {"HostIsPaired", true}, {"OSName", "Other"}},
                    })},
      {"platformInfo", plist::Value::array({"ignored", "ignored", "Linux"})}};
  // The position in hostsInfo becomes host_index, and the entry with IsCurrentHost gives
  // current_host, here 2.
  const auto hopline = QBDaemonAPI::hoplineDictionaryFromSettings(settings);
  EXPECT_EQ(hopline.getInteger("current_host"), 2);
  const plist::Array& hosts = *hopline.getArray("hosts");
  ASSERT_EQ(hosts.size(), 4u);
  // Version 10.16 is reported as 11.0, since macOS 11 can give its version as 10.16.
  EXPECT_EQ(hosts[0], plist::Value(Dictionary{{"bus_type", 2}, {"host_index", 0}, {"os_type", "macOS"},
                                               {"os_version", "11.0"}}));
  // A host that is not paired keeps its bus type, but its version 6.1 is not passed on: the type
  // becomes "unkown" and the version 0.0.0.
  EXPECT_EQ(hosts[1], plist::Value(Dictionary{{"bus_type", 1}, {"host_index", 1}, {"os_type", "unkown"},
                                               {"os_version", "0.0.0"}}));
  // With no OSName of its own, this host gets the third entry of platformInfo.
  EXPECT_EQ(hosts[2].get("os_type")->stringOr(""), "Linux");
  // Being paired and having a name and a version is not enough here: the result is the same as for
  // an unpaired host, with 0 for the missing bus type.
  EXPECT_EQ(hosts[3], plist::Value(Dictionary{{"bus_type", 0}, {"host_index", 3}, {"os_type", "unkown"},
                                               {"os_version", "0.0.0"}}));
  // No hostsInfo at all gives an empty dictionary, while an empty hostsInfo gives an empty list
  // with -1 for the current host. A caller can tell the two apart.
  EXPECT_TRUE(QBDaemonAPI::hoplineDictionaryFromSettings(Dictionary{}).empty());
  EXPECT_EQ(QBDaemonAPI::hoplineDictionaryFromSettings(Dictionary{{"hostsInfo", plist::Array{}}}),
            (Dictionary{{"current_host", -1}, {"hosts", plist::Array{}}}));
}

bluetooth::PairedDevice pairedDevice(std::string address, std::uint16_t vendor, std::uint16_t pid, bool connected) {
  bluetooth::PairedDevice d;
  d.address = std::move(address);
  d.name = "Legacy Keyboard";
  d.paired = true;
  d.connected = connected;
  d.ids = bluetooth::DeviceIds{"bluetooth", vendor, pid, 1};
  return d;
}

// Both the vendor and the product decide: the second device has the right vendor but not a legacy
// product, the third the right product but another vendor. Legacy records have unit and extended
// model 0 in their notices.
TEST(LegacyBluetooth, OnlyTheMakersLegacyProductsGetRecordsAndUnpairingRemovesThem) {
  AgentRig rig;
  rig.pairedBluetooth.put(pairedDevice("C4:0A:1B:2C:3D:4E", 0x2B89, 0xB00C, true));   // legacy: listed
  rig.pairedBluetooth.put(pairedDevice("C4:0A:1B:2C:3D:4F", 0x2B89, 0xB023, true));   // served by the library
  rig.pairedBluetooth.put(pairedDevice("C4:0A:1B:2C:3D:50", 0x1234, 0xB00C, true));   // another maker's
  rig.api->loadAllPairedDevices();
  auto list = rig.api->getDeviceInfoList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->productId, 0xB00Cu);
  EXPECT_EQ(list[0]->busType, 1);
  EXPECT_EQ(rig.api->pairedLegacyDevicesCount(), 1);
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(1, 0xB00C, 0, 0), 1, 1)));

  // Disconnected, then unpaired: told as a connection change, then as a removal.
  rig.pairedBluetooth.put(pairedDevice("C4:0A:1B:2C:3D:4E", 0x2B89, 0xB00C, false));
  // The change in the system is handled on the loop, so the loop has to run before the notices are
  // read.
  rig.loop.runUntilIdle();
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(3, 0xB00C, 0, 0), 2, 1)));
  rig.pairedBluetooth.remove("C4:0A:1B:2C:3D:4E");
  rig.loop.runUntilIdle();
  auto removed = envelope(2, 0xB00C, 0, 0);
  // The key is there even when the answer is no; leaving it out would not match.
  removed.set("velmoraSupport", false);
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(removed));
  EXPECT_EQ(rig.api->pairedLegacyDevicesCount(), 0);
}

TEST(LegacyBluetooth, NameTypeAndBatteryOfTheLegacyTasksReachTheirRecordWhateverTheAddressesSeparator) {
  AgentRig rig;
  rig.pairedBluetooth.put(pairedDevice("C4:0A:1B:2C:3D:4E", 0x2B89, 0xB317, true));
  rig.api->loadAllPairedDevices();
  // Looks the record up again at each use, so the checks do not depend on an update changing the
  // same object in place.
  const auto record = [&] { return rig.api->pairedDevices().at(0); };

  // Records of another product or address, and empty names or addresses, are left alone.
  rig.api->updateNameAndTypeInfoVxr200F0005(0xB316, "c4-0a-1b-2c-3d-4e", 0, "Other");
  rig.api->updateNameAndTypeInfoVxr200F0005(0xB317, "c4-0a-1b-2c-3d-4f", 0, "Other");
  rig.api->updateNameAndTypeInfoVxr200F0005(0xB317, "c4-0a-1b-2c-3d-4e", 0, "");
  rig.api->updateNameAndTypeInfoVxr200F0005(0xB317, "", 0, "Other");
  EXPECT_EQ(record()->deviceName, "Legacy Keyboard");
  // The record was made with capitals and colons, and the update comes with small letters and
  // dashes. The two forms have to compare as equal.
  rig.api->updateNameAndTypeInfoVxr200F0005(0xB317, "c4-0a-1b-2c-3d-4e", 0, "Illuminated Keyboard");
  EXPECT_EQ(record()->deviceName, "Illuminated Keyboard");
  EXPECT_EQ(record()->deviceType, 0);
  rig.api->updateNameAndTypeInfoVxr200F0005(0xB317, "C4-0A-1B-2C-3D-4E", 9, "Illuminated Keyboard");
  EXPECT_EQ(record()->deviceType, 0) << "types from 8 on are not taken";

  ::QBBatteryState battery(0, 4);
  // The leading colons pick the global class, which the legacy tasks fill in. The plain name below
  // is the record's own type, and the two order their values differently: the time 1.8e9 goes in
  // first here and comes out last there.
  battery.update(1.8e9, 3, 80, true);
  rig.api->updateBatteryInfoVxr200(0x1000, 0xB317, "c4-0a-1b-2c-3d-4e", battery);
  ASSERT_TRUE(record()->batteryState);
  EXPECT_EQ(*record()->batteryState, (QBBatteryState{0, 4, 3, 80, true, 1.8e9}));

  ::QBBatteryState unknown(1, 4);  // no reading: its level and percentage are not known
  unknown.setUnknown();
  EXPECT_EQ(QBDaemonAPI::deviceListBattery(unknown),
            (QBBatteryState{1, 4, QBBatteryState::kUnknownLevel, QBBatteryState::kUnknownPercentage, false, 0}));
}

// A legacy path that tracks what it serves.
struct ServingLegacyPath : LegacyHidPath {
  std::vector<ServedDevice> served;
  // An empty list is still an answer, namely that nothing is served, and differs from an optional
  // without a value.
  std::optional<std::vector<ServedDevice>> servedDevices() override { return served; }
};

TEST(LegacyBluetooth, AConnectedRecordIsConnectedOnlyWhileTheLegacyPathServesItsDevice) {
  auto path = std::make_shared<ServingLegacyPath>();
  // The path is put in place while the rig is being built and is shared with the test, which
  // changes what it serves between the calls.
  AgentRig rig(nullptr, [&](Neighbours& n) { n.legacyHid = path; });
  rig.pairedBluetooth.put(pairedDevice("C4:0A:1B:2C:3D:4E", 0x2B89, 0xB00C, true));
  rig.api->loadAllPairedDevices();
  // The system says connected, but nothing is served yet, so the arrival already carries state 2.
  // Both have to agree before a record counts as connected.
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(1, 0xB00C, 0, 0), 2, 1)));

  // Served (under the registry's way of writing the address), then not: told each time. Another
  // product at the address does not count.
  path->served = {{0xB00D, "c4-0a-1b-2c-3d-4e"}};
  rig.api->updateByHidObserver();
  EXPECT_TRUE(deviceNotifications(rig).empty());
  path->served = {{0xB00C, "c4-0a-1b-2c-3d-4e"}};
  rig.api->updateByHidObserver();
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(3, 0xB00C, 0, 0), 1, 1)));
  path->served.clear();
  rig.api->updateByHidObserver();
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(3, 0xB00C, 0, 0), 2, 1)));
  ASSERT_EQ(rig.api->getDeviceInfoList().size(), 1u);
  EXPECT_EQ(rig.api->getDeviceInfoList()[0]->connectionState, QBConnStateDisconnected);

  // Served again, then disconnected in the system: not connected.
  path->served = {{0xB00C, "C4:0A:1B:2C:3D:4E"}};
  rig.api->updateByHidObserver();
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(3, 0xB00C, 0, 0), 1, 1)));
  // The path still serves the device here, so this checks the other half of the rule: the system's
  // disconnection alone is enough.
  rig.pairedBluetooth.put(pairedDevice("C4:0A:1B:2C:3D:4E", 0x2B89, 0xB00C, false));
  rig.loop.runUntilIdle();
  EXPECT_THAT(deviceNotifications(rig), ::testing::ElementsAre(withData(envelope(3, 0xB00C, 0, 0), 2, 1)));
}

// Time is the loop's own. The changes come at 0 and 1500 ms. At 3400 ms there is still no new
// look, although a timer left from the first change would have run out at 2000; at 3500, two
// seconds after the second change, there is exactly one.
TEST(LegacyBluetooth, ChangesAreLookedAtAgainTwoSecondsAfterTheLast) {
  AgentRig rig;
  rig.api->loadAllPairedDevices();
  rig.pairedBluetooth.put(pairedDevice("C4:0A:1B:2C:3D:4E", 0x2B89, 0xB316, true));
  rig.loop.runUntilIdle();
  const int listsAfterChange = rig.pairedBluetooth.listCalls();
  rig.loop.advance(std::chrono::milliseconds(1500));
  rig.pairedBluetooth.put(pairedDevice("C4:0A:1B:2C:3D:4E", 0x2B89, 0xB316, true));
  rig.loop.runUntilIdle();
  const int listsAfterSecond = rig.pairedBluetooth.listCalls();
  rig.loop.advance(std::chrono::milliseconds(1900));
  EXPECT_EQ(rig.pairedBluetooth.listCalls(), listsAfterSecond);  // the first timer was replaced
  rig.loop.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(rig.pairedBluetooth.listCalls(), listsAfterSecond + 1);
  // The second change was also looked at straight away; the timer adds a later look and does not
  // replace the first.
  EXPECT_GT(listsAfterSecond, listsAfterChange);
  EXPECT_TRUE(QBDaemonAPI::isLegacyBTDevice(0xB00B));
  EXPECT_FALSE(QBDaemonAPI::isLegacyBTDevice(0xB023));
}

// Numbers on either side of the range give a null pointer and not an empty string, so a caller has
// to check before using the name as text.
TEST(DeviceNotifications, NotificationReasonNamesStopAtFive) {
  EXPECT_STREQ(QBDaemonAPI::notificationReasonString(5), "QBDaemonNotifStop");
  EXPECT_EQ(QBDaemonAPI::notificationReasonString(6), nullptr);
  EXPECT_EQ(QBDaemonAPI::notificationReasonString(-1), nullptr);
}

}  // namespace
}  // namespace agent::testing
