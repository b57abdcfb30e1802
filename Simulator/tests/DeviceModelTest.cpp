// The simulated device model's further features and protocol modes, request by request.

#include <gtest/gtest.h>

#include <algorithm>

#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/ProtocolModes.h"
#include "Simulator/VextorDevice.h"
#include "Simulator/WirelessStatusFeature.h"

namespace sim {
namespace {

// Builds a report of four header bytes plus the parameters, without padding: request(index, 1,
// {0xBE, 0xEF}) is the six bytes 10 FF index 1A BE EF. The high nibble of byte 3 is the function;
// the low nibble 0xA comes back in the reply.
Bytes request(uint8_t index, uint8_t function, Bytes params = {}) {
  Bytes r(4 + params.size());
  r[0] = 0x10;
  r[1] = 0xFF;
  r[2] = index;
  r[3] = static_cast<uint8_t>(function << 4 | 0xA);
  std::copy(params.begin(), params.end(), r.begin() + 4);
  // A short report ends at seven bytes, so it has room for three parameters. A fourth makes the
  // size 8 and the id must become 0x11.
  if (r.size() > 7) r[0] = 0x11;
  return r;
}

// Parameter bytes 0..n-1 of an answer.
Bytes results(const std::optional<Bytes>& answer, size_t n) {
  // EXPECT lets the function go on after a failure, and gtest's ASSERT macros cannot be used where
  // a value is returned, so the next line has to leave before the empty optional is read.
  EXPECT_TRUE(answer.has_value());
  if (!answer) return {};
  return Bytes(answer->begin() + 4, answer->begin() + 4 + static_cast<long>(n));
}

TEST(DeviceModel, FirmwareInfoAnswersEntitiesSerialAndASwap) {
  VextorDevice device;
  auto state = std::make_shared<FirmwareInfoState>(typicalFirmware());
  const uint8_t index = device.addFeature(firmwareInfoFeature(state));
  // Payload byte 0 is the number of entities, bytes 1 to 4 are the unit id 0A1B2C3D, and bytes 7
  // and 8 the product id 0x4082.
  EXPECT_EQ(results(device.handle(request(index, 0)), 14),
            (Bytes{0x02, 0x0A, 0x1B, 0x2C, 0x3D, 0x00, 0x02, 0x40, 0x82, 0, 0, 0, 0, 0x2A}));
  EXPECT_EQ(results(device.handle(request(index, 1, {0})), 9),
            (Bytes{0x00, 'M', 'P', 'M', 0x12, 0x04, 0x00, 0x33, 0x01}));
  EXPECT_EQ(results(device.handle(request(index, 1, {1})), 9),
            (Bytes{0x01, 'B', 'O', 'T', 0x01, 0x20, 0x00, 0x07, 0x00}));
  EXPECT_EQ(results(device.handle(request(index, 2)), 12),
            (Bytes{'H', '1', '2', 'K', '9', 'Z', '0', '0', '3', 'A', 0, 0}));
  // Entity 2 does not exist.
  auto beyond = device.handle(request(index, 1, {2}));
  // With two entities the valid numbers are 0 and 1, so 2 is the first one refused. In the error
  // answer 0xFF takes the place of the feature index and byte 5 holds the code.
  ASSERT_TRUE(beyond);
  EXPECT_EQ((*beyond)[2], 0xFF);
  EXPECT_EQ((*beyond)[5], 0x03);

  FirmwareIdentity updated = typicalFirmware();
  updated.entities[0].bcdVersion = 0x1300;
  updated.serialNumber.reset();
  // The feature added above reads this shared state at each request, so the swap shows without
  // adding it again. Version 0x1300 goes out as the bytes 13 00.
  state->swap(updated);
  EXPECT_EQ(results(device.handle(request(index, 1, {0})), 6), (Bytes{0x00, 'M', 'P', 'M', 0x13, 0x00}));
  auto noSerial = device.handle(request(index, 2));
  ASSERT_TRUE(noSerial);
  EXPECT_EQ((*noSerial)[5], 0x07);  // InvalidFunctionId
  // Entities 0 and 1, the refused entity 2 and entity 0 after the swap make four: refused requests
  // count, and the swap does not reset the count.
  EXPECT_EQ(state->requestsOf(1), 4u);
}

TEST(DeviceModel, CookieStoreKeepsTheLastCookieWritten) {
  VextorDevice device;
  auto store = std::make_shared<CookieStore>();
  const uint8_t index = device.addFeature(configChangeFeature(store));
  EXPECT_EQ(results(device.handle(request(index, 0)), 2), (Bytes{0x00, 0x00}));
  device.handle(request(index, 1, {0xBE, 0xEF}));
  EXPECT_EQ(results(device.handle(request(index, 0)), 2), (Bytes{0xBE, 0xEF}));
  store->forget();
  EXPECT_EQ(results(device.handle(request(index, 0)), 2), (Bytes{0x00, 0x00}));
  // The log has the one write, high byte first as 0xBEEF. Reads add nothing to it and forget()
  // clears the cookie but not the log.
  EXPECT_EQ(store->writes(), (std::vector<uint16_t>{0xBEEF}));
}

TEST(DeviceModel, WirelessStatusEventIsANotificationOfItsIndex) {
  VextorDevice device;
  const uint8_t index = device.addFeature(wirelessStatusFeature());
  EXPECT_EQ(device.indexOf(kFeatureWirelessStatus), index);
  const Bytes event = wirelessStatusEvent(device, true, true, false);
  // Byte 3 is 0x00, where an answer to request() would carry the low nibble 0xA; this tells the
  // event from an answer.
  EXPECT_EQ(Bytes(event.begin(), event.begin() + 7), (Bytes{0x11, 0xFF, index, 0x00, 0x01, 0x01, 0x00}));
}

TEST(DeviceModel, PellarFeatureSetCountsTheRootAndAnswersBatches) {
  VextorDevice device;
  device.addFeature({0x0003, 0x20, 1, {}});
  device.addFeature({0x1000, 0x80, 2, {}});
  device.addFeature({0x1D4B, 0x00, 0, {}});
  usePellarProtocol(device, 3);
  // The root at index 0 and the feature set at index 1 count along with the three added features.
  EXPECT_EQ(results(device.handle(request(1, 0)), 1), Bytes{0x05});
  // One count byte and three records of four bytes (id, flags, version) make 13. The batch starts
  // at the index asked for, here the feature set's own entry 0x0001.
  EXPECT_EQ(results(device.handle(request(1, 1, {1})), 13),
            (Bytes{0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x20, 0x01, 0x10, 0x00, 0x80, 0x02}));
  // Near the end of the table the batch is shorter.
  EXPECT_EQ(results(device.handle(request(1, 1, {4})), 5), (Bytes{0x01, 0x1D, 0x4B, 0x00, 0x00}));
  // Other features are untouched.
  EXPECT_EQ(results(device.handle(request(0, 0, {0x10, 0x00})), 3), (Bytes{0x03, 0x80, 0x02}));
}

TEST(DeviceModel, PellarBatchIsCutToTheReportItFitsIn) {
  VextorDevice device;
  for (uint16_t id = 0x2000; id < 0x2008; ++id) device.addFeature({id, 0, 0, {}});
  usePellarProtocol(device, 8);
  const auto answer = device.handle(request(1, 1, {0}));
  ASSERT_TRUE(answer);
  // The table has ten entries and the batch limit is 8, but 16 parameter bytes less the count
  // leave 15, which is three whole records of four bytes.
  EXPECT_EQ((*answer)[4], 3);  // a long report holds three records after the count
}

TEST(DeviceModel, Vextor10OnlyDeviceRefusesFeatureRequests) {
  VextorDevice device;
  useVextor10Only(device);
  const auto answer = device.handle(request(0, 1, {0, 0, 0}));
  ASSERT_TRUE(answer);
  // The refusal repeats bytes 2 and 3 of the request (00 1A) after 0x8F, then gives the error code
  // 0x01.
  EXPECT_EQ(*answer, (Bytes{0x10, 0xFF, 0x8F, 0x00, 0x1A, 0x01, 0x00}));
}

}  // namespace
}  // namespace sim
