// A device the HID bus shows as two pieces, through the whole library over the simulated
// back end: the HID bus reports pieces, so the manager puts the combiner bus over it; the
// device arrives once, when its second piece is there, as one device object on the pieces'
// common ancestor that speaks through its pieces, and leaves when a piece goes.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/tests/SimulatedManagerFixture.h"
#include "Simulator/DeviceProfiles.h"
#include "testing/vurov/PieceBus.h"

namespace vurov::manager_testing {
namespace {

constexpr uint16_t kPid = 0xB023;
// Root function 1 (ping 0x5A).
const std::vector<Byte> kPing{0x10, 0xFF, 0x00, 0x1B, 0x00, 0x00, 0x5A};

class CombinerScenario : public SimulatedManagerFixture {
 protected:
  CombinerScenario() : SimulatedManagerFixture("combiner-scenario") {}

  void adjustServices(DeviceManagerServices& services) override {
    auto hidBus = services.createHidBus;
    services.createHidBus = [hidBus](std::shared_ptr<IDeviceManager> manager) -> std::shared_ptr<IHardwareBus> {
      std::map<std::string, testing::PieceAttributes> pieces{
          {"/sim/combo/keys", {1, 3, "/sim/combo", 7}},
          {"/sim/combo/vendor", {2, 3, "/sim/combo", 20}},
      };
      return std::make_shared<testing::PieceBus>(hidBus(std::move(manager)), std::move(pieces));
    };
  }

  std::shared_ptr<sim::VextorDevice> model = std::make_shared<sim::VextorDevice>();
};

TEST_F(CombinerScenario, ATwoPieceDeviceArrivesOnceWhenWholeAndAnswersThroughItsPieces) {
  attach(sim::usbDevice("/sim/combo/keys", kPid), model);
  attach(sim::usbDevice("/sim/mouse", 0x4082));
  startAsTheAgentDoes({ConfigItem::Usb});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(journal->waitFor("arrival 0x4082"));
  EXPECT_EQ(listed(), Strings{"0x4082"});  // half a device is no device

  attach(sim::usbDevice("/sim/combo/vendor", kPid), model);
  ASSERT_TRUE(journal->waitFor("arrival " + productIdText(kPid)));
  EXPECT_EQ(journal->with("arrival " + productIdText(kPid)).size(), 1u);
  auto combined = listedDevice<Device>(kPid);
  ASSERT_TRUE(combined);
  EXPECT_EQ(combined->path(), "/sim/combo");
  EXPECT_EQ(combined->bus_type(), BusType::USB);

  // A ping fits the first piece's limit: it leaves through that piece, and its answer,
  // read on that piece, is the combined device's.
  const auto answer = combined->send(kPing, Cached::No, {}, {}, 0, RequestOptions::None).get();
  ASSERT_GE(answer.size(), 7u);
  EXPECT_EQ(answer[1], 0xFF);
  EXPECT_EQ(answer[6], 0x5A);

  // A piece that goes takes the device with it; the other device stays.
  journal->clear();
  ASSERT_TRUE(backend.detach("/sim/combo/vendor"));
  ASSERT_TRUE(journal->waitFor("removal " + productIdText(kPid)));
  EXPECT_EQ(listed(), Strings{"0x4082"});
  // Back again, the device arrives again.
  attach(sim::usbDevice("/sim/combo/vendor", kPid), model);
  ASSERT_TRUE(journal->waitFor("arrival " + productIdText(kPid)));
  EXPECT_EQ(listed(), (Strings{productIdText(kPid), "0x4082"}));
}

}  // namespace
}  // namespace vurov::manager_testing
