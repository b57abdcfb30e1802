/*
 * Drives simulated Bluetooth input devices through the drivers that serve them, on a manually run
 * loop. The two sides meet at the simulated link: reports from the device go to the driver, and
 * what the driver tells the agent ends up in a recorder. A test plays the agent by calling
 * numbered external methods, or the hardware by sending reports from the device. Work waits on the
 * loop, so settle() stands between an action and the records it should give.
 */
#include <gtest/gtest.h>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyKeyboard.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyMouseB.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTouchMouseB.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTrackpadA.h"
#include "CorvBrivelDriver/testing/DriverFixture.h"
#include "CorvBrivelDriver/testing/SimulatedHidLink.h"
#include "CrossPlatform/GestureLibrary/replay/FingerScript.h"
#include "Simulator/legacy/LegacyBluetoothModels.h"

namespace corvdrv {
namespace {

using namespace std::chrono_literals;
using sim::legacy::BluetoothModel;
using sim::legacy::VextorAnswer;

std::unique_ptr<CorvaneQBBTHIDDriver__Common> makeDriver(BluetoothModel model, BluetoothDriverPorts ports) {
  switch (model) {
    case BluetoothModel::KeyboardC: return std::make_unique<CorvaneQBBTHIDDriver_LegacyKeyboardC>(ports);
    case BluetoothModel::KeyboardA: return std::make_unique<CorvaneQBBTHIDDriver_LegacyKeyboardA>(ports);
    case BluetoothModel::MouseB: return std::make_unique<CorvaneQBBTHIDDriver_LegacyMouseB>(ports);
    case BluetoothModel::TouchMouseB: return std::make_unique<CorvaneQBBTHIDDriver_LegacyTouchMouseB>(ports);
    case BluetoothModel::TrackpadA: return std::make_unique<CorvaneQBBTHIDDriver_LegacyTrackpadA>(ports);
  }
  // Reached for a model without a case above. SimulatedModel calls Start() on the result without
  // testing it, so a new model needs its case before the tests loop over it.
  return nullptr;
}

// One model served by the simulator and driven by its driver over the simulated back end.
struct SimulatedModel {
  SimulatedModel(BluetoothModel model, VextorAnswer answer) {
    // The device is served before the link is built, as both use the path "sim:bt"; the driver in
    // turn needs the finished link for its ports.
    device = sim::legacy::serveBluetoothModel(backend, fx.loop, model, answer, "sim:bt");
    link = std::make_unique<testing::SimulatedHidLink>(fx.loop, backend,
                                                       sim::legacy::bluetoothDeviceInfo(model, "sim:bt"));
    driver = makeDriver(model, {fx.loop, fx.events, fx.passOn, *link, fx.log});
    // The callback keeps this, so the object must stay at the address where it was built.
    link->onReport = [this](uint64_t t, std::span<const uint8_t> r) { driver->handleReport(t, r); };
    driver->Start(sim::legacy::infoOf(model).productId);
    client = testing::connectAgent(*driver, records);
  }
  void settle() { fx.loop.runUntilIdle(); }

  // Destruction runs from the last member up: the client goes before the driver it is connected
  // to, the driver before its link, and fx with the loop last.
  testing::PortsFixture fx;
  hid::SimulatedBackend backend;
  std::unique_ptr<sim::SimulatedDevice> device;
  std::unique_ptr<testing::SimulatedHidLink> link;
  std::unique_ptr<CorvaneQBBTHIDDriver__Common> driver;
  testing::RecordingRecords records;
  std::unique_ptr<CorvaneQBEventServiceUserClient> client;
};

TEST(BluetoothSimulatorTest, EachModelsProtocolCheck) {
  for (const auto& info : sim::legacy::bluetoothModels()) {
    for (auto answer : {VextorAnswer::Supported, VextorAnswer::Old, VextorAnswer::Silent}) {
      SCOPED_TRACE(std::string(info.name) + " answer " + std::to_string(static_cast<int>(answer)));
      SimulatedModel m(info.model, answer);
      m.settle();
      // Twelve simulated seconds let a silent model use up its retries, so the check has come to a
      // decision before the flags are read.
      m.fx.loop.advance(12000ms);
      auto* engine = m.driver->engine();
      ASSERT_TRUE(engine);
      // Both flags are tested because an undecided engine could have neither set. An old protocol
      // counts as unsupported, just like no answer.
      EXPECT_EQ(engine->is_protocol_supported(), answer == VextorAnswer::Supported);
      EXPECT_EQ(engine->is_protocol_not_supported(), answer != VextorAnswer::Supported);
      const size_t sent = m.device->received().size();
      // One answer of either kind ends the check after a single request; silence leads to three.
      EXPECT_EQ(sent, answer == VextorAnswer::Silent ? 3u : 1u);
      EXPECT_TRUE(m.fx.passOn.reports.empty());
    }
  }
}

TEST(BluetoothSimulatorTest, QueryAndRequestGiveTheirRecords) {
  for (const auto& info : sim::legacy::bluetoothModels()) {
    SCOPED_TRACE(info.name);
    SimulatedModel m(info.model, VextorAnswer::Supported);
    m.settle();
    ExternalMethodArguments query{{0x1000}, {}, nullptr, {}};
    ASSERT_EQ(m.client->ExternalMethod(5, query), kIOReturnSuccess);
    m.settle();
    ASSERT_EQ(m.records.types(), std::vector<uint32_t>{52});
    EXPECT_EQ(m.records.records[0][16], kStatusAnswer);
    // The feature id is little-endian at bytes 18 and 19, so 0x1000 is stored as 0x00, 0x10.
    EXPECT_EQ(getLE<uint16_t>(m.records.records[0].data() + 18), 0x1000);
    EXPECT_EQ(m.records.records[0][20], 1);

    LLVextor20FeatureStruct request;
    request.status = kStatusRequest;
    request.featureId = 0x1000;
    request.function = 1;
    request.count = 2;
    request.payload[0] = 0x5A;
    request.payload[1] = 0xA5;
    const auto bytes = featureStructBytes(request);
    ExternalMethodArguments send{{}, {bytes.begin(), bytes.end()}, nullptr, {}};
    ASSERT_EQ(m.client->ExternalMethod(6, send), kIOReturnSuccess);
    m.settle();
    // The recorder is not cleared between the two calls: type 52 is still the query's record, and
    // the new one is records[1].
    ASSERT_EQ(m.records.types(), (std::vector<uint32_t>{52, 51}));
    // The 32-byte feature struct follows the 16-byte record head.
    const auto answer = featureStructFrom(std::span<const uint8_t>(m.records.records[1]).subspan(16, 32));
    EXPECT_EQ(answer.status, kStatusAnswer);
    EXPECT_EQ(answer.featureId, 0x1000);
    EXPECT_EQ(answer.function, 1);
    EXPECT_EQ(answer.payload[0], 0x5A);
    EXPECT_EQ(answer.payload[1], 0xA5);
  }
}

TEST(BluetoothSimulatorTest, TouchReportsFromFingerScriptsBecomeTouchRecords) {
  std::istringstream script(
      "{\"time\": 0, \"fingers\": [{\"id\": 1, \"x\": 0.5, \"y\": 0.5}]}\n"
      "{\"time\": 10, \"fingers\": [{\"id\": 1, \"x\": 0.52, \"y\": 0.5}, {\"id\": 2, \"x\": 0.3, \"y\": 0.4}]}\n"
      "{\"time\": 20, \"fingers\": []}\n");
  gesture::replay::FingerScript parsed;
  std::string error;
  ASSERT_TRUE(gesture::replay::ParseFingerScript(script, parsed, error)) << error;
  for (auto model : {BluetoothModel::TrackpadA, BluetoothModel::TouchMouseB}) {
    SimulatedModel m(model, VextorAnswer::Supported);
    m.settle();
    size_t sent = 0;
    for (const auto& frame : parsed.frames) {
      // How many reports a frame becomes depends on the model's format, so the expected total is
      // summed from what is really sent.
      const auto reports = model == BluetoothModel::TrackpadA ? sim::legacy::touchpadReports(frame)
                                                              : sim::legacy::touchMouseReports(frame);
      for (const auto& r : reports) m.device->send(r);
      sent += reports.size();
    }
    m.settle();
    const auto types = m.records.types();
    // One touch record is due per report, including those for the last frame, where no finger is
    // left.
    EXPECT_EQ(static_cast<size_t>(std::count(types.begin(), types.end(), 50u)), sent);
    EXPECT_TRUE(m.fx.passOn.reports.empty());
  }
}

}  // namespace
}  // namespace corvdrv
