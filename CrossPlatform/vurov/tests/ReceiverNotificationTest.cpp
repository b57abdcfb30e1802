#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/ReceiverNotification.h"

namespace vurov::receiver {
namespace {

using B = std::vector<Byte>;
constexpr unsigned kSlots = 6;

B long_report(std::initializer_list<Byte> head) {
  B r(head);
  r.resize(kLongNotification, 0);
  return r;
}

template <typename T>
T as(const Notification& n) {
  EXPECT_TRUE(std::holds_alternative<T>(n));
  return std::holds_alternative<T>(n) ? std::get<T>(n) : T{};
}

TEST(ReceiverNotification, DeviceConnection) {
  const auto c = as<DeviceConnection>(parse_notification(B{0x10, 0x02, 0x41, 0x04, 0x02, 0x2B, 0x40}, kSlots));
  EXPECT_EQ(c.slot, 1u);
  EXPECT_EQ(c.productId, 0x402B);
  EXPECT_EQ(c.deviceType, 2);
  EXPECT_EQ(c.protocolType, 4);
  EXPECT_TRUE(c.connected);
  EXPECT_FALSE(as<DeviceConnection>(parse_notification(B{0x10, 0x02, 0x41, 0x04, 0x42, 0x2B, 0x40}, kSlots)).connected);
}

TEST(ReceiverNotification, DeviceUnpairedNeedsItsMarkerAndASlot) {
  EXPECT_EQ(as<DeviceUnpaired>(parse_notification(B{0x10, 0x03, 0x40, 0x02, 0, 0, 0}, kSlots)).slot, 2u);
}

TEST(ReceiverNotification, ReportsThatAreNotHandled) {
  const B cases[] = {
      {0x10, 0x02, 0x41, 0x02, 0x02, 0x2B, 0x40},  // connection with protocol 0x02
      {0x10, 0x07, 0x40, 0x02, 0, 0, 0},           // index above N
      {0x10, 0x00, 0x41, 0x04, 0x02, 0x2B, 0x40},  // index 0
      {0x10, 0xFF, 0x41, 0x04, 0x02, 0x2B, 0x40},  // index 0xFF
      {0x10, 0x03, 0x40, 0x01, 0, 0, 0},           // unpaired with another byte 3
      {0x10, 0xFF, 0x80, 0x02, 0, 0, 0},           // acknowledgement of another register
      {0x10, 0xFF, 0x4A, 0x01, 0x00, 0x00},        // shorter than 7 bytes
      {0x10, 0xFF, 0x4D, 0x06, 1, 2, 3},           // long notifications on short reports
      {0x10, 0xFF, 0x4E, 0x01, 1, 2, 3},
      {0x10, 0xFF, 0x4F, 0x05, 0, 0, 0},
      {0x10, 0xFF, 0x52, 0x05, 0, 0, 0},
      {0x10, 0xFF, 0x54, 0x02, 0, 0, 0},
      {0x11, 0x01, 0x05, 0x1A, 0, 0, 0},           // a device's Vextor 2.0 traffic
  };
  for (const B& r : cases) EXPECT_TRUE(std::holds_alternative<NotANotification>(parse_notification(r, kSlots)));
}

TEST(ReceiverNotification, PassKeyCountMustStayInsideTheReport) {
  B r = long_report({0x11, 0xFF, 0x4D, 6, '1', '2', '3', '4', '5', '6', 0x01, 0x02, 0x03, 0x04, 0x05, 0xA6});
  const auto display = as<PassKeyDisplay>(parse_notification(r, kSlots));
  EXPECT_EQ(display.address, "a6:05:04:03:02:01");
  EXPECT_EQ(display.passKey, (B{'1', '2', '3', '4', '5', '6'}));
  r[3] = 16;
  EXPECT_EQ(as<PassKeyDisplay>(parse_notification(r, kSlots)).passKey.size(), 16u);
  r[3] = 17;
  EXPECT_TRUE(std::holds_alternative<NotANotification>(parse_notification(r, kSlots)));
}

TEST(ReceiverNotification, ShortNotifications) {
  const auto lock = as<LockingChange>(parse_notification(B{0x10, 0xFF, 0x4A, 0x01, 0x03, 0, 0}, kSlots));
  EXPECT_TRUE(lock.open());
  EXPECT_EQ(lock.error, 3);
  EXPECT_FALSE(as<LockingChange>(parse_notification(B{0x10, 0xFF, 0x4A, 0x00, 0, 0, 0}, kSlots)).open());
  EXPECT_EQ(as<DiscoveryStatus>(parse_notification(B{0x10, 0xFF, 0x53, 0x01, 0x02, 0, 0}, kSlots)).error, 2);
  as<DfuControlTimeout>(parse_notification(B{0x10, 0xFF, 0x56, 0, 0, 0, 0}, kSlots));
  as<RegisterZeroWritten>(parse_notification(B{0x10, 0xFF, 0x80, 0x00, 0, 0, 0}, kSlots));
}

TEST(ReceiverNotification, LongNotifications) {
  const auto entry =
      as<PassKeyEntry>(parse_notification(long_report({0x11, 0xFF, 0x4E, 0x02, 1, 2, 3, 4, 5, 6}), kSlots));
  EXPECT_EQ(entry.address, "06:05:04:03:02:01");
  EXPECT_EQ(entry.code, 2);
  const auto status = as<PairingStatus>(
      parse_notification(long_report({0x11, 0xFF, 0x54, 0x02, 0x00, 1, 2, 3, 4, 5, 6, 0x03}), kSlots));
  EXPECT_TRUE(status.paired());
  EXPECT_EQ(status.deviceIndex, 3);
  EXPECT_EQ(status.address, "06:05:04:03:02:01");
  const auto part = as<DiscoveryPart>(parse_notification(long_report({0x11, 0xFF, 0x52, 0x05, 0x01, 0x02}), kSlots));
  EXPECT_TRUE(part.recovery);
  EXPECT_EQ(part.counter, 0x0105);
  EXPECT_EQ(part.part, 2);
  EXPECT_TRUE(std::holds_alternative<NotANotification>(
      parse_notification(long_report({0x11, 0xFF, 0x4F, 0x05, 0x00, 0x04}), kSlots)));
}

TEST(ReceiverRouting, OnlyReportsOfAPairedSlotAreRouted) {
  struct Case {
    B report;
    std::optional<unsigned> slot;
  };
  const Case cases[] = {
      {{0x11, 0x03, 0x05, 0x1A, 0, 0, 0}, 2u},
      {{0x10, 0x01, 0x8F, 0x05, 0x1A, 0x01, 0}, 0u},
      {{0x11, 0x00, 0x05, 0x1A, 0, 0, 0}, std::nullopt},
      {{0x11, 0xFF, 0x05, 0x1A, 0, 0, 0}, std::nullopt},
      {{0x11, 0x07, 0x05, 0x1A, 0, 0, 0}, std::nullopt},
      {{0x10, 0x02, 0x41, 0x04, 0x02, 0x2B, 0x40}, std::nullopt},
      {{0x10, 0x02, 0x40, 0x02, 0, 0, 0}, std::nullopt},
      {{0x11, 0x03, 0x05, 0x1A}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(routing_slot(c.report, kSlots), c.slot);
  EXPECT_EQ(forwarding_slot(B{0x10, 0x02, 0x41, 0, 0, 0, 0}, kSlots), 1u);
}

TEST(ReceiverNotification, AddressText) {
  EXPECT_EQ(to_formatted_byte_string(B{0x01, 0x02, 0x03, 0x04, 0x05, 0xA6}), "a6:05:04:03:02:01");
  EXPECT_EQ(to_formatted_byte_string(B{}), "");
}

}  // namespace
}  // namespace vurov::receiver
