#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Vxr10Requests.h"

namespace vurov {
namespace {

using B = std::vector<Byte>;
using namespace vxr10;

B long_form(std::initializer_list<Byte> head) {
  B m(head);
  m.resize(kLongSize, 0);
  return m;
}

TEST(Vxr10Requests, WireFormsOfEveryCommand) {
  const std::array<Byte, 6> address{0x01, 0x02, 0x03, 0x04, 0x05, 0xA6};
  const B params{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  struct Case {
    const char* name;
    B request;
    B expected;
  };
  const Case cases[] = {
      {"connection state on", set_receiver_connection_state_request(true), {0x10, 0xFF, 0x80, 0x02, 0x02, 0, 0}},
      {"connection state off", set_receiver_connection_state_request(false), {0x10, 0xFF, 0x80, 0x02, 0x00, 0, 0}},
      {"read connection state", read_receiver_connection_state_request(), {0x10, 0xFF, 0x81, 0x02, 0, 0, 0}},
      {"name, Tavrin slot 2", read_paired_device_name_request(2, false, 0), {0x10, 0xFF, 0x83, 0xB5, 0x42, 0, 0}},
      {"name, newer slot 2 part 1", read_paired_device_name_request(2, true, 1), {0x10, 0xFF, 0x83, 0xB5, 0x63, 1, 0}},
      {"bit read", short_register_read_request(0x00), {0x10, 0xFF, 0x81, 0x00, 0, 0, 0}},
      {"bit write", short_register_write_request(0x00, 0, 0x09, 0), {0x10, 0xFF, 0x80, 0x00, 0, 0x09, 0}},
      {"open lock", open_lock_request(), {0x10, 0xFF, 0x80, 0xB2, 0x01, 0, 0}},
      {"open lock Vantrel2", open_lock_Vantrel2_request(), {0x10, 0xFF, 0x80, 0xB2, 0x07, 0, 0}},
      {"close lock", close_lock_request(), {0x10, 0xFF, 0x80, 0xB2, 0x02, 0, 0}},
      {"unpair", unpair_request(0x103), {0x10, 0xFF, 0x80, 0xB2, 0x03, 0x03, 0}},
      {"activity", get_activity_request(), {0x10, 0xFF, 0x83, 0xB3, 0, 0, 0}},
      {"discovery status", ble_torv_read_discovery_status_request(), {0x10, 0xFF, 0x81, 0xC0, 0, 0, 0}},
      {"discovery", ble_torv_perform_discovery_request(0x101, 2), {0x10, 0xFF, 0x80, 0xC0, 0x01, 0x02, 0}},
      {"pair", ble_torv_pair_request(address, 7, 0x108),
       long_form({0x11, 0xFF, 0x82, 0xC1, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xA6, 0x07, 0x08})},
      {"cancel pairing", ble_torv_cancel_pairing_request(), long_form({0x11, 0xFF, 0x82, 0xC1, 0x02})},
      {"BleTorv unpair", ble_torv_unpair_request(3), long_form({0x11, 0xFF, 0x82, 0xC1, 0x03, 0x03})},
      {"pairing info", read_pairing_info_request(1), {0x10, 0xFF, 0x83, 0xB5, 0x21, 0, 0}},
      {"BleTorv pairing info", ble_torv_read_pairing_info_request(1), {0x10, 0xFF, 0x83, 0xB5, 0x52, 0, 0}},
      {"enter dfu", enter_dfu_request(2, 'D', 'F', 'U'), {0x10, 0x02, 0x80, 0xF0, 'D', 'F', 'U'}},
      {"read dfu control", read_dfu_control_request(), {0x10, 0xFF, 0x83, 0xF5, 0, 0, 0}},
      {"set dfu control", set_dfu_control_request(true, B{0xAA, 0xBB}),
       long_form({0x11, 0xFF, 0x82, 0xF5, 0x01, 0, 0, 0, 0xAA, 0xBB, 0x00})},
      {"session", start_session_request(params),
       long_form({0x11, 0xFF, 0x82, 0xF7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
      {"password", set_passwd0_request(B{9}), long_form({0x11, 0xFF, 0x82, 0xF8, 9})},
      {"mask info", mdf_get_info_request(), {0x10, 0xFF, 0x81, 0xF9, 0, 0, 0}},
      {"mask disable", mdf_disable_features_request(0x04), {0x10, 0xFF, 0x80, 0xF9, 0x04, 0, 0}},
      {"mask enable", mdf_enable_features_request(0x04), {0x10, 0xFF, 0x80, 0xFA, 0x04, 0, 0}},
      {"unique id", read_unique_identifier_request(), {0x10, 0xFF, 0x83, 0xFB, 0, 0, 0}},
      {"firmware info", read_receiver_firmware_info_request(2), {0x10, 0xFF, 0x83, 0xF4, 0x02, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.request, c.expected) << c.name;
}

TEST(Vxr10Requests, AddressTextNeedsSixHexParts) {
  std::array<Byte, 6> address{};
  ASSERT_TRUE(parse_address_text("a6:05:04:03:02:01", address));
  EXPECT_EQ(address, (std::array<Byte, 6>{0x01, 0x02, 0x03, 0x04, 0x05, 0xA6}));
  // Fewer than six pieces: refused before anything is read.
  for (const char* bad : {"", "a6:05:04:03:02", "a6:05:04:03:02:", "a6", ":::::"}) {
    std::array<Byte, 6> untouched{9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(parse_address_text(bad, untouched)) << bad;
    EXPECT_EQ(untouched, (std::array<Byte, 6>{9, 9, 9, 9, 9, 9})) << bad;
  }
  struct Case {
    const char* text;
    std::array<Byte, 6> lsbFirst;
  };
  const Case cases[] = {
      {"A6:05:04:03:02:01", {0x01, 0x02, 0x03, 0x04, 0x05, 0xA6}},        // upper case
      {"a6:05:04:03:02:01:77", {0x01, 0x02, 0x03, 0x04, 0x05, 0xA6}},     // first six pieces
      {"a6:05:04:03:02:01:", {0x01, 0x02, 0x03, 0x04, 0x05, 0xA6}},       // final ":" adds none
      {"a6::04:03:02:01", {0x01, 0x02, 0x03, 0x04, 0x00, 0xA6}},          // empty piece
      {":05:04:03:02:01", {0x01, 0x02, 0x03, 0x04, 0x05, 0x00}},          // leading ":"
      {"a6:05:04:03:02:xz", {0x00, 0x02, 0x03, 0x04, 0x05, 0xA6}},        // no digits
      {"1a6:05:04:03:02:123", {0x23, 0x02, 0x03, 0x04, 0x05, 0xA6}},      // low eight bits
  };
  for (const auto& c : cases) {
    std::array<Byte, 6> parsed{};
    ASSERT_TRUE(parse_address_text(c.text, parsed)) << c.text;
    EXPECT_EQ(parsed, c.lsbFirst) << c.text;
  }
}

TEST(Vxr10Requests, ConfigPendingWriteKeepsWhatWasReadAndAddsTheBit) {
  const B reply{0x10, 0xFF, 0x81, 0x03, 0x10, 0x22, 0x33};
  EXPECT_EQ(config_pending_read_request(), (B{0x10, 0xFF, 0x81, 0x03, 0, 0, 0}));
  EXPECT_EQ(config_pending_write_request(reply, 0), (B{0x10, 0xFF, 0x80, 0x03, 0x11, 0x22, 0x33}));
  EXPECT_EQ(config_pending_write_request(reply, 4), (B{0x10, 0xFF, 0x80, 0x03, 0x10, 0x22, 0x33}));
  EXPECT_EQ(config_pending_write_request(reply, 8), (B{0x10, 0xFF, 0x80, 0x03, 0x10, 0x22, 0x33}));
  EXPECT_EQ(config_pending_write_request(reply, 40), (B{0x10, 0xFF, 0x80, 0x03, 0x10, 0x22, 0x33}));
}

TEST(Vxr10Replies, UniqueIdentifierEndsAtTheFirstZeroByte) {
  EXPECT_EQ(decode_unique_identifier(B{0x11, 0xFF, 0x83, 0xFB, 0x31, 0x32, 0x00, 0x33, 0x34, 0x35}), (B{0x31, 0x32}));
  EXPECT_TRUE(decode_unique_identifier(B{0x11, 0xFF, 0x83, 0xFB, 0x00, 0x32}).empty());
  B full(20, 0x41);
  EXPECT_EQ(decode_unique_identifier(full).size(), 16u);
}

TEST(Vxr10Replies, ConnectionStateReadsBytesFiveAndSix) {
  EXPECT_EQ(decode_connection_state(B{0x10, 0xFF, 0x81, 0x02, 0x77, 0x03, 0x03}).connectedDevices, 3);
  EXPECT_EQ(decode_connection_state(B{0x10, 0xFF, 0x81, 0x02, 0x77, 0x03, 0x03}).remainingSlots, 3);
  EXPECT_EQ(decode_connection_state(B{0x10, 0xFF}).connectedDevices, 0);
}

TEST(Vxr10Replies, TavrinNameLengthIsLimitedToFourteen) {
  B reply = long_form({0x11, 0xFF, 0x83, 0xB5, 0x40, 4, 'M', 'o', 'u', 's', 'e', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd',
                       'e', 'f'});
  EXPECT_EQ(decode_tavrin_device_name(reply).name, "Mous");
  reply[5] = 20;
  EXPECT_EQ(decode_tavrin_device_name(reply).name, "MouseXYZabcdef");
  reply[5] = 0;
  EXPECT_EQ(decode_tavrin_device_name(reply).name, "");
  EXPECT_EQ(decode_tavrin_device_name(B{0x11, 0xFF, 0x83, 0xB5, 0x40, 9, 'A'}).name, std::string("A\0\0\0\0\0\0\0\0", 9));
}

TEST(Vxr10Replies, NewerFamilyNameParts) {
  const B part1 = long_form({0x11, 0xFF, 0x83, 0xB5, 0x61, 0x01, 30, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                             'k', 'l', 'm'});
  const auto first = decode_ble_torv_device_name_part(part1, 1);
  EXPECT_EQ(first.device_name_length, 30);
  EXPECT_EQ(first.name, "abcdefghijklm");
  EXPECT_EQ(decode_ble_torv_device_name_part(part1, 2).name.size(), 14u);
  const std::pair<int, int> parts[] = {{0, 0}, {10, 0}, {13, 0}, {14, 1}, {27, 1}, {28, 2}, {30, 2}, {41, 2}, {42, 3}};
  for (auto [length, further] : parts) EXPECT_EQ(ble_torv_name_further_parts(length), further) << length;
}

TEST(Vxr10Replies, RecordsDecodeTheirBytes) {
  B reply(kLongSize, 0);
  for (size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<Byte>(0x10 + i);
  const auto pairing = decode_pairing_info(reply);
  EXPECT_EQ(pairing.value7, 0x1Bu);
  EXPECT_EQ(pairing.value5, 0x19u);
  EXPECT_EQ(pairing.value3_4, 0x1718u);
  const auto ble = decode_ble_torv_pairing_info(reply);
  EXPECT_EQ(ble.value10, 0x1E);
  EXPECT_EQ(ble.value1, 0x05u);
  EXPECT_EQ(ble.value2_3, 0x1716u);
  EXPECT_EQ(ble.value4_7, 0x18191A1Bu);
  EXPECT_FALSE(ble.value12_zero);
  const auto dfu = decode_dfu_control(B{0x11, 0xFF, 0x83, 0xF5, 0x03, 0, 0x22, 0x33});
  EXPECT_TRUE(dfu.enabled);
  EXPECT_EQ(dfu.value2, 0x22);
  EXPECT_EQ(dfu.value3, 0x33);
  const auto firmware = decode_receiver_firmware_info(B{0x11, 0xFF, 0x83, 0xF4, 1, 2, 3, 0x12, 0x34, 9});
  EXPECT_EQ(firmware.value3_4, 0x1234u);
  EXPECT_EQ(firmware.value5_9, (B{9, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace vurov
