// The device half of the system data over the device library as the client runs it: the
// facade over the HID bus on the simulated back end, with simulated devices of the test's.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/tests/SimulatedManagerFixture.h"
#include "Simulator/BatteryFeatures.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/IdentityFeatures.h"
#include "ulsclient/DeviceData.h"
#include "ulsclient/Seams.h"

namespace vurov::manager_testing {
namespace {

using nlohmann::json;

class DeviceDataTest : public SimulatedManagerFixture {
 protected:
  DeviceDataTest() : SimulatedManagerFixture("ulsclient-devices") {}

  // An empty member means that the device lacks the feature altogether, which differs from a
  // feature whose requests fail.
  struct Served {
    std::optional<sim::VextorFeature> nameType;
    std::optional<sim::FirmwareIdentity> firmware;
    std::optional<sim::VextorFeature> battery;
  };
  // pid is the product id the bus lists; the firmware information may name another in pid1. The
  // path identifies the device when it is detached later.
  void serve(const std::string& path, uint16_t pid, const Served& features) {
    auto model = std::make_shared<sim::VextorDevice>();
    if (features.firmware)
      model->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(*features.firmware)));
    if (features.nameType) model->addFeature(*features.nameType);
    if (features.battery) model->addFeature(*features.battery);
    attach(sim::usbDevice(path, pid), model);
  }
  // The device entries once `count` devices are listed.
  // The device entries once `count` devices are listed (devices arrive while the library
  // connects its busses).
  json collect(size_t count) {
    // Gathering is repeated until the count fits. An ASSERT cannot be used in a function that
    // returns a value, so after a timeout the last data is still returned and callers check the
    // size before they index.
    json data = json::object();
    EXPECT_TRUE(eventually([&] {
      uls::getVurovData(data, facade);
      return data["corv"]["a"].size() == count;
    })) << "devices never listed: " << data.dump();
    return data;
  }
  // Only pid1 and the entities are replaced; the other fields, such as those behind "extid" and
  // "transport", stay those of typicalFirmware().
  static sim::FirmwareIdentity firmwareOf(uint16_t pid1, std::vector<sim::FirmwareEntity> entities) {
    sim::FirmwareIdentity id = sim::typicalFirmware();
    id.pid1 = pid1;
    id.entities = std::move(entities);
    return id;
  }
};

TEST_F(DeviceDataTest, NoDeviceGivesAnEmptyList) {
  json data = collect(0);
  // A missing list would also have size 0 in collect(), but would be dumped as null; the text
  // shows that the client writes an empty array.
  EXPECT_EQ(data.dump(), R"({"corv":{"a":[]}})");
  // The three busses the client lists are switched on.
  EXPECT_TRUE(facade.config_get(ConfigItem::Usb));
  EXPECT_TRUE(facade.config_get(ConfigItem::Tavrin));
  EXPECT_TRUE(facade.config_get(ConfigItem::Bluetooth));
}

TEST_F(DeviceDataTest, ConnectedMouseWithEveryFeature) {
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  battery->change([](sim::Battery& b) { b.level = 70; });
  // The bus lists 0x4082 while the firmware says 0xB023, so the two ids can be told apart. Version
  // and build appear as four hex digits without prefix, 0x0033 as "0033", whereas product ids go
  // without padding, as in "0x0".
  serve("/sim/usb-1", 0x4082,
        {sim::deviceNameTypeFeature("Corvane M3", 3),
         firmwareOf(0xB023, {{0, "MPM", 0x1204, 0x0033, 0x01, {}}, {5, "BOT", 0x0120, 0x0007, 0x00, {}}}),
         sim::batteryLevelStatusFeature(battery)});
  json data = collect(1);
  ASSERT_EQ(data["corv"]["a"].size(), 1u);
  // The whole entry is compared as text, so an extra member fails as well. The values of busport
  // and name are taken from the entry itself, which leaves just their presence and place checked.
  const json& entry = data["corv"]["a"][0];
  // The model's first product id replaces the listed one; members come in name order.
  EXPECT_EQ(entry.dump(),
            R"({"battery":70,"busport":)" + entry["busport"].dump() +
                R"(,"bustype":0,"connected":true,"devname":"Corvane M3","devtype":"mouse","extid":42,)"
                R"("fws":[{"build":"0033","prefix":"MPM","rdnf":1,"type":0,"version":"1204"},)"
                R"({"build":"0007","prefix":"BOT","rdnf":0,"type":5,"version":"0120"}],)"
                R"("name":")" + entry["name"].get<std::string>() +
                R"(","pid1":"0xb023","pid2":"0x0","pid3":"0x0","transport":2})");
}

// The machine's seams gather the devices of the library they are made with.
TEST_F(DeviceDataTest, TheMachineSeamsGatherTheDevicesOfTheirLibrary) {
  serve("/sim/usb-1", 0x4082, {sim::deviceNameTypeFeature("Corvane M3", 3), std::nullopt, std::nullopt});
  const uls::Seams seams = uls::machineSeams(facade);
  json data = json::object();
  EXPECT_TRUE(eventually([&] {
    seams.gatherDevices(data);
    return data["corv"]["a"].size() == 1;
  })) << "the device was never listed: " << data.dump();
  EXPECT_EQ(data["corv"]["a"][0]["devname"], "Corvane M3");
}

TEST_F(DeviceDataTest, MembersFollowTheFeaturesTheDeviceHas) {
  sim::VextorFeature failingName = sim::deviceNameTypeFeature("Corvane K5", 0);
  // Only this function of the feature fails, so the type can still be read: the entry keeps an
  // empty "devname" beside "keyboard", the text for type 0.
  failingName.functions[1] = [](const sim::FunctionCall&) -> sim::Answer { return sim::vextor::Error::HwError; };
  sim::VextorFeature failingBattery = sim::batteryLevelStatusFeature(std::make_shared<sim::Guarded<sim::Battery>>());
  // Unlike a failed name, a failed battery request leaves its member out of the entry.
  failingBattery.functions[0] = [](const sim::FunctionCall&) -> sim::Answer { return sim::vextor::Error::InvalidArgument; };
  // The rows separate a feature that is absent from one with nothing to report: without firmware
  // information "fws" is missing and pid1 stays the listed 0x4082, while firmware without entities
  // gives an empty "fws" and its own pid1.
  struct Case {
    const char* what;
    Served features;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    json expected;  // members checked
  } cases[] = {
      {"no firmware information", {sim::deviceNameTypeFeature("Corvane M3", 3), std::nullopt, std::nullopt},
       {"devname", "devtype"}, {"transport", "pid2", "pid3", "extid", "fws", "battery"},
       {{"pid1", "0x4082"}, {"devtype", "mouse"}}},
      {"no firmware entity", {std::nullopt, firmwareOf(0xC52B, {}), std::nullopt},
       {"fws", "transport"}, {"devname", "devtype", "battery"}, {{"fws", json::array()}, {"pid1", "0xc52b"}}},
      {"failed name request", {failingName, std::nullopt, failingBattery}, {"devname", "devtype"}, {"battery"},
       {{"devname", ""}, {"devtype", "keyboard"}}},
      {"type beyond the table", {sim::deviceNameTypeFeature("Corvane X1", 16), std::nullopt, std::nullopt},
       {"devname"}, {"devtype"}, {{"devname", "Corvane X1"}}},
  };
  int served = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a path of its own, /sim/usb-1 to /sim/usb-4.
    const std::string path = "/sim/usb-" + std::to_string(++served);
    serve(path, 0x4082, c.features);
    json data = collect(1);
    ASSERT_EQ(data["corv"]["a"].size(), 1u);
    const json& entry = data["corv"]["a"][0];
    // These members do not depend on any of the three features, so they are expected in every row.
    for (const auto& key : {"name", "bustype", "busport", "connected", "pid1"}) EXPECT_TRUE(entry.contains(key)) << key;
    EXPECT_TRUE(entry["connected"].get<bool>());
    for (const auto& key : c.present) EXPECT_TRUE(entry.contains(key)) << key;
    for (const auto& key : c.absent) EXPECT_FALSE(entry.contains(key)) << key;
    // A const json gives no defined result for a missing key, so expected names only members that
    // are also in present or in the fixed list above.
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(entry[key], value) << key;
    ASSERT_TRUE(backend.detach(path));
    // Waits until the library has dropped the device; otherwise collect(1) in the next case could
    // be satisfied by this one's entry.
    ASSERT_TRUE(eventually([&] { return facade.devices().empty(); }));
  }
}

// Zero still gives one digit, and letters are lower case: 0xC52B becomes "0xc52b".
TEST(DeviceDataHex, ToHexHasNoLeadingZeros) {
  struct Case {
    uint32_t value;
    const char* text;
  } cases[] = {{0, "0x0"}, {255, "0xff"}, {0xC52B, "0xc52b"}, {0xFFFFFFFF, "0xffffffff"}};
  for (const auto& c : cases) EXPECT_EQ(uls::to_hex(c.value), c.text);
}

}  // namespace
}  // namespace vurov::manager_testing
