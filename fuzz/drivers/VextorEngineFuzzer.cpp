// Device packets through a Bluetooth driver's Vextor routing into its running Vextor 2.0
// engine, which has found one feature and has agent requests in flight; the records the
// agent gets stay well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyMouseB.h"
#include "CorvBrivelDriver/testing/DriverFixture.h"
#include "RecordChecks.h"

namespace {

using namespace corvdrv;

struct CheckedOutput final : ReportOutput {
  IOReturn setReport(std::span<const uint8_t> b) override {
    if (b.empty() || b.size() > 20 || (b[0] & 0xFE) != 0x10) std::abort();
    return kIOReturnSuccess;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing::PortsFixture fx;
  CheckedOutput output;
  CorvaneQBBTHIDDriver_LegacyMouseB driver({fx.loop, fx.events, fx.passOn, output, fx.log});
  driver.Start(0xB010);
  fuzzing::CheckedRecords records;
  auto client = testing::connectAgent(driver, records);
  if (!client) std::abort();
  const uint8_t supported[7] = {0x10, 0xFF, 0x00, 0x15, 0x02, 0x00, 0x00};
  if (!driver.handleVextorReport(supported)) std::abort();
  auto query = [&](uint64_t id) {
    ExternalMethodArguments a{{id}, {}, nullptr, {}};
    client->ExternalMethod(5, a);
  };
  query(0x1B04);
  const uint8_t found[20] = {0x11, 0xFF, 0x00, 0x05, 0x03};
  driver.handleVextorReport(found);
  LLVextor20FeatureStruct request;
  request.status = kStatusRequest;
  request.featureId = 0x1B04;
  request.function = 2;
  request.count = 2;
  const auto bytes = featureStructBytes(request);
  auto send = [&] {
    ExternalMethodArguments a{{}, {bytes.begin(), bytes.end()}, nullptr, {}};
    client->ExternalMethod(6, a);
  };
  send();
  query(0x2121);
  size_t i = 0;
  for (auto packet : fuzzing::splitReports(std::span<const uint8_t>(data, size))) {
    driver.handleReport(uptimeNs(fx.loop), packet);
    // Now and then time passes, a timer fires or the agent asks again.
    switch (++i % 5) {
      case 0: fx.loop.advance(std::chrono::milliseconds(packet.empty() ? 2500 : 300)); break;
      case 2: send(); break;
      case 3: query(packet.empty() ? 0xFFFF : packet[0] << 8); break;
      default: break;
    }
  }
  fx.loop.advance(std::chrono::seconds(30));
  return 0;
}
