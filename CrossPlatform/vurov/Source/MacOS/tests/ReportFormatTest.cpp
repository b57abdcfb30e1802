/*
 * Checks, without a device or a bus, the pure rules that stand between raw HID data and the
 * library. Each test builds a table of cases or a small input, calls the function and compares the
 * whole result. The rules cover the path of a device: which collections are matched, whether its
 * transport or product id marks it as Bluetooth, which report kinds its usage pairs offer, how a
 * message is fitted into one of those kinds, and what a failed write means. The tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/MacOS/HidDeviceRules.h"
#include "CrossPlatform/vurov/Source/MacOS/ReportFormat.h"
#include "CrossPlatform/vurov/Source/MacOS/WriteFailure.h"

namespace vurov {
namespace {

using Bytes = std::vector<uint8_t>;

// Grows the bytes with trailing zeros to the fixed report size. A smaller size would cut the bytes
// off, so callers pass at least the length of the head.
Bytes padded(Bytes head, size_t size) {
  head.resize(size, 0);
  return head;
}

TEST(ReportFormat, ShortestSupportedKindHoldsTheMessage) {
  const ReportKinds shortLong{true, true, false}, longOnly{false, true, false}, all{true, true, true};
  struct Case {
    const char* what;
    Bytes message;
    ReportKinds kinds;
    FeatureProtocol protocol;
    std::optional<Bytes> report;
  };
  // The lengths sit on a boundary: 7 bytes fill a short report exactly, while 8 no longer fit and
  // move up to the 20-byte long report.
  const Bytes seven = {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A};
  const Bytes eight = {0x10, 0xFF, 0x02, 0x1A, 1, 2, 3, 4};
  const Bytes ten = {0xAA, 0x21, 0x02, 0x1A, 1, 2, 3, 4, 5, 6};
  // Only the first byte becomes the report id 0x12: the other 20 ones stay in place and 43 zeros
  // fill the report up to 64.
  Bytes veryLong21 = padded(Bytes(21, 1), 64);
  veryLong21[0] = 0x12;
  // An expected nullopt means that no report may be built, which is different from an empty one.
  // The id follows the chosen kind, not the message: 0x10 turns into 0x11 as soon as the long kind
  // is used.
  const Case cases[] = {
      {"7 bytes: short", seven, shortLong, FeatureProtocol::Vxr20, seven},
      {"8 bytes: long, padded", eight, shortLong, FeatureProtocol::Vxr20,
       padded({0x11, 0xFF, 0x02, 0x1A, 1, 2, 3, 4}, 20)},
      {"4 bytes on long only: id replaced", {0x10, 0xFF, 0x00, 0x1F}, longOnly, FeatureProtocol::Vxr20,
       padded({0x11, 0xFF, 0x00, 0x1F}, 20)},
      {"21 bytes without very long", Bytes(21, 1), shortLong, FeatureProtocol::Vxr20, std::nullopt},
      {"21 bytes with very long", Bytes(21, 1), all, FeatureProtocol::Vxr20, veryLong21},
      {"Pellar++ very long drops the first byte", ten, {false, false, true}, FeatureProtocol::Pellpp,
       padded({0x21, 0x02, 0x1A, 1, 2, 3, 4, 5, 6}, 64)},
      {"empty message", {}, all, FeatureProtocol::Vxr20, std::nullopt},
      {"no kind at all", seven, {}, FeatureProtocol::Vxr20, std::nullopt},
  };
  for (const auto& c : cases) {
    auto report = buildOutputReport(c.message, c.kinds, c.protocol);
    EXPECT_EQ(report, c.report) << c.what;
  }
}

TEST(ReportFormat, UsagePairsNameTheKinds) {
  struct Case {
    const char* what;
    std::vector<hid::UsagePair> pairs;
    std::optional<PellarCollection> pellar;
    bool s, l, v, pellpp;
  };
  // On page 0xFF00 the usage names one kind (1 short, 2 long, 4 very long), but on page 0xFF43 it
  // is a bit mask, so 0x0007 gives all three. A mask of 0x0002 beside usage 1 leaves long alone,
  // without short. A pair equal to the Pellar record likewise overrides the short kind.
  const Case cases[] = {
      {"receiver collections", {{0xFF00, 1}, {0xFF00, 2}}, std::nullopt, true, true, false, false},
      {"very long collection", {{0xFF00, 4}}, std::nullopt, false, false, true, false},
      {"mask takes precedence", {{0xFF00, 1}, {0xFF43, 0x0002}}, std::nullopt, false, true, false, false},
      {"mask bits", {{0xFF43, 0x0007}}, std::nullopt, true, true, true, false},
      {"Pellar collection", {{0xFF00, 1}, {0xFF0C, 0x0001}}, PellarCollection{0xFF0C, 1}, false, false, true, true},
      {"other collection without Pellar record", {{0xFF0C, 0x0001}}, std::nullopt, false, false, false, false},
  };
  for (const auto& c : cases) {
    auto caps = capabilitiesFromUsagePairs(c.pairs, c.pellar);
    EXPECT_EQ(caps.kinds.shortSupported, c.s) << c.what;
    EXPECT_EQ(caps.kinds.longSupported, c.l) << c.what;
    EXPECT_EQ(caps.kinds.veryLongSupported, c.v) << c.what;
    EXPECT_EQ(caps.pellpp, c.pellpp) << c.what;
  }
}

TEST(WriteFailure, EveryResultHasItsClass) {
  using hid::IoResult;
  struct Case {
    IoResult result;
    WriteFailureKind kind;
    ErrorCode code;
  };
  // The class matters to callers: RecoveryTest enters recovery on ExclusiveAccess, and RavloTest
  // sees the switch back pending again after NotReady but not after NoDevice. A raw code cast to
  // IoResult must land in the Unexpected class too.
  const Case cases[] = {
      {IoResult::NotReady, WriteFailureKind::Spurious, ErrorCode::SpuriousWriteError},
      {IoResult::Aborted, WriteFailureKind::Spurious, ErrorCode::SpuriousWriteError},
      {IoResult::NotResponding, WriteFailureKind::Spurious, ErrorCode::SpuriousWriteError},
      {IoResult::PipeStalled, WriteFailureKind::Spurious, ErrorCode::SpuriousWriteError},
      {IoResult::GeneralError, WriteFailureKind::AccessDenied, ErrorCode::NotConnected},
      {IoResult::ExclusiveAccess, WriteFailureKind::AccessDenied, ErrorCode::NotConnected},
      {IoResult::IoError, WriteFailureKind::AccessDenied, ErrorCode::NotConnected},
      {IoResult::NotOpen, WriteFailureKind::AccessDenied, ErrorCode::NotConnected},
      {IoResult::NotPermitted, WriteFailureKind::AccessDenied, ErrorCode::NotConnected},
      {IoResult::NoDevice, WriteFailureKind::Unexpected, ErrorCode::WriteError},
      {static_cast<IoResult>(0xE0010012), WriteFailureKind::Unexpected, ErrorCode::WriteError},
  };
  for (const auto& c : cases) {
    auto f = classifyWriteFailure(c.result);
    EXPECT_EQ(f.kind, c.kind) << hid::ioResultName(c.result);
    EXPECT_EQ(f.code, c.code) << hid::ioResultName(c.result);
  }
}

TEST(HidDeviceRules, BluetoothRefusalAndBusType) {
  struct Case {
    const char* transport;
    int32_t pid;
    BluetoothRefusal refusal;
    BusType bus;
  };
  // A named transport outweighs the product id: 0xB123 is accepted under USB although another row
  // refuses it by product id, and 0x1234 is refused under Bluetooth.
  const Case cases[] = {
      {"Bluetooth", 0x1234, BluetoothRefusal::ByTransport, BusType::Bluetooth},
      {"BluetoothLowEnergy", 0xB023, BluetoothRefusal::ByTransport, BusType::BLE},
      {"Bluetooth Low Energy", 0xB023, BluetoothRefusal::ByTransport, BusType::BLE},
      {"", 0xB123, BluetoothRefusal::ByProductId, BusType::Bluetooth},
      {"", 0xB01A, BluetoothRefusal::ByProductId, BusType::Bluetooth},
      {"", 0x1234, BluetoothRefusal::Accept, BusType::USB},
      {"", 0xC52B, BluetoothRefusal::Accept, BusType::USB},
      {"USB", 0xB123, BluetoothRefusal::Accept, BusType::USB},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bluetoothRefusal(c.transport, c.pid), c.refusal) << c.transport << " " << c.pid;
    EXPECT_EQ(busTypeFromTransport(c.transport, c.pid), c.bus) << c.transport << " " << c.pid;
  }
}

TEST(HidDeviceRules, MatchingNamesTheVendorPairsAndPellarCollectionsInProductIdOrder) {
  // The higher product id is written first on purpose of the check: std::map sorts by key, so
  // 0x0A00 must still come out before 0x0C00, after the two fixed vendor pairs.
  std::map<int32_t, PellarCollection> pellar{{0x0C00, {0xFF0C, 0}}, {0x0A00, {0xFF0A, 3}}};
  auto m = createMatching(0x2B89, pellar);
  EXPECT_EQ(m.vendorId, 0x2B89);
  EXPECT_EQ(m.usagePairs, (std::vector<hid::UsagePair>{{0xFF00, 2}, {0xFF43, 0}, {0xFF0A, 3}, {0xFF0C, 0}}));
  hid::DeviceInfo d;
  d.vendorId = 0x2B89;
  d.usagePairs = {{0xFF0C, 0x0042}};  // usage 0: any usage of the page
  EXPECT_TRUE(hid::matches(d, m));
}

}  // namespace
}  // namespace vurov
