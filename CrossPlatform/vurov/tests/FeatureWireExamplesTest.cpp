// The worked examples of the root, feature set and firmware information features, as
// tables of answer bytes and the records and texts they decode to.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/FeatureSetWire.h"
#include "CrossPlatform/vurov/Source/FirmwareInfoWire.h"
#include "CrossPlatform/vurov/Source/FirmwareVersionText.h"
#include "CrossPlatform/vurov/Source/RootFeatureWire.h"

namespace vurov {
namespace {

TEST(RootFeatureWire, GetFeatureRequestAndReplies) {
  EXPECT_EQ(root_wire::get_feature_params(0x12345), (Bytes{0x23, 0x45}));
  struct Row {
    Bytes payload;
    root_wire::GetFeatureResponse expected;
  };
  const Row rows[] = {
      {{0x05, 0xA0, 0x07}, {5, true, false, true, 7}},
      {{0x05, 0xA0}, {5, true, false, true, 0}},
      {{0x00, 0x00, 0x00}, {0, false, false, false, 0}},
      {{0x09, 0x5F, 0x02}, {9, false, true, false, 2}},  // other type bits ignored
      {{}, {0, false, false, false, 0}},
  };
  for (const Row& row : rows) EXPECT_EQ(root_wire::decode_get_feature(row.payload), row.expected);
}

TEST(RootFeatureWire, PingParametersByProtocolAndMergeRule) {
  EXPECT_EQ(root_wire::ping_params(0x1FF, FeatureProtocol::Pellpp), (Bytes{0xFF, 0x00, 0x00}));
  EXPECT_EQ(root_wire::ping_params(0x1FF, FeatureProtocol::Vxr20), (Bytes{0x00, 0x00, 0xFF}));
  EXPECT_TRUE(root_wire::test_ping_merge({0, 0, 0x13}, {0, 0, 0x23}));
  EXPECT_FALSE(root_wire::test_ping_merge({0, 0, 0x13}, {0, 0, 0x14}));
  EXPECT_FALSE(root_wire::test_ping_merge({0, 0}, {0, 0, 0x00}));
  EXPECT_EQ(root_wire::decode_target_sw(Bytes{0x04}), (root_wire::TargetSwResponse{4, 0}));
  EXPECT_EQ(root_wire::decode_target_sw(Bytes{0x04, 0x02, 0x99}), (root_wire::TargetSwResponse{4, 2}));
}

TEST(FeatureSetWire, CountByProtocol) {
  struct Row {
    Bytes payload;
    FeatureProtocol protocol;
    uint32_t count;
  };
  const Row rows[] = {
      {{0x0C}, FeatureProtocol::Vxr20, 12}, {{}, FeatureProtocol::Vxr20, 0},
      {{0x05}, FeatureProtocol::Pellpp, 4}, {{0x00}, FeatureProtocol::Pellpp, 0},
      {{}, FeatureProtocol::Pellpp, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(feature_set_wire::decode_get_count(row.payload, row.protocol).count, row.count);
}

TEST(FeatureSetWire, FeatureIdRecordsAndPellarBatches) {
  using R = feature_set_wire::GetFeatureIdResponse;
  const auto vxr20 = feature_set_wire::decode_get_feature_id(Bytes{0x22, 0x01, 0x40, 0x02}, 3, FeatureProtocol::Vxr20);
  EXPECT_EQ(vxr20.first, (R{0x2201, false, true, false, 2}));
  EXPECT_TRUE(vxr20.more.empty());

  const Bytes batch{0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x20, 0x01, 0x10, 0x00, 0x80, 0x02};
  const auto pellpp = feature_set_wire::decode_get_feature_id(batch, 2, FeatureProtocol::Pellpp);
  EXPECT_EQ(pellpp.first, (R{0x0001, false, false, false, 0}));
  ASSERT_EQ(pellpp.more.size(), 2u);
  EXPECT_EQ(pellpp.more[0].first, 3);
  EXPECT_EQ(pellpp.more[0].second, (R{0x0003, true, false, false, 1}));
  EXPECT_EQ(pellpp.more[1].first, 4);
  EXPECT_EQ(pellpp.more[1].second, (R{0x1000, false, false, true, 2}));

  const auto truncated = feature_set_wire::decode_get_feature_id(Bytes{0x03, 0x00, 0x01, 0x00, 0x00}, 2,
                                                                 FeatureProtocol::Pellpp);
  EXPECT_EQ(truncated.first.featureID, 0x0001u);
  EXPECT_TRUE(truncated.more.empty());
  EXPECT_EQ(feature_set_wire::decode_get_feature_id(Bytes{}, 0, FeatureProtocol::Vxr20).first, R{});
}

TEST(FirmwareInfoWire, EntityCountExamples) {
  using R = fwinfo_wire::GetEntityCountResponse;
  const Bytes full{0x03, 0x1A, 0x2B, 0x3C, 0x4D, 0x00, 0x02, 0xB0, 0x23, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00};
  EXPECT_EQ(fwinfo_wire::decode_entity_count(full, 0x4082), (R{3, 0x1A2B3C4D, 0x0002, 0xB023, 0, 0, 5}));
  EXPECT_EQ(fwinfo_wire::decode_entity_count(Bytes{0x02, 0xAA, 0xBB}, 0x4082), (R{2, 0xAABB0000, 0, 0, 0, 0, 0}));
  for (uint32_t pid : {0xB342u, 0xB362u}) EXPECT_EQ(fwinfo_wire::decode_entity_count(full, pid).unitId, 0u);
  for (uint32_t pid : {0xB343u, 0xB302u, 0x0000u}) EXPECT_EQ(fwinfo_wire::decode_entity_count(full, pid).unitId, 0x1A2B3C4Du);
  uint32_t count = 99, unitId = 99;
  fwinfo_wire::DecodeFwEntityCountResponse(full, &count, &unitId);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(unitId, 0x1A2B3C4Du);
  fwinfo_wire::DecodeFwEntityCountResponse(Bytes{0x01}, nullptr, &unitId);
  EXPECT_EQ(unitId, 0u);
}

TEST(FirmwareInfoWire, FirmwareInformationExamples) {
  const Bytes answer{0x10, 0x52, 0x51, 0x58, 0x21, 0x07, 0x00, 0x4B, 0x01, 1, 2, 3, 4, 5, 6, 7};
  const auto record = fwinfo_wire::decode_fw_info_record(answer, 1);
  EXPECT_EQ(record.entity, 1);
  EXPECT_EQ(record.type, 0);
  EXPECT_EQ(record.prefix, "RQX");
  EXPECT_EQ(record.bcdVersion, 0x2107);
  EXPECT_EQ(record.bcdBuild, 0x004B);
  EXPECT_EQ(record.version, "2107");
  EXPECT_EQ(record.build, "004B");
  EXPECT_TRUE(record.active);
  EXPECT_EQ(record.extra_data, (Bytes{1, 2, 3, 4, 5, 6, 7}));

  int type = -1;
  std::string prefix = "old text";
  uint16_t version = 0, build = 0;
  uint32_t rdnf = 0;
  Bytes extra{9, 9};
  fwinfo_wire::DecodeFwInfo(answer, &type, &prefix, &version, &build, &rdnf, &extra);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(prefix, "RQX");
  EXPECT_EQ(version, 0x2107);
  EXPECT_EQ(build, 0x004B);
  EXPECT_EQ(rdnf, 1u);
  EXPECT_EQ(extra, (Bytes{1, 2, 3, 4, 5, 6, 7}));
  fwinfo_wire::DecodeFwInfo(answer, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

  EXPECT_EQ(fwinfo_wire::decode_fw_info_record(Bytes{0xF3}, 0).type, 3);
  EXPECT_EQ(fwinfo_wire::decode_fw_info_record(Bytes{0x00, 0x41, 0x00, 0xC8}, 0).prefix, "A  ");
  EXPECT_EQ(fwinfo_wire::decode_fw_info_record(Bytes{0x00, 0, 0, 0, 0x00, 0xAB}, 0).version, "00AB");
  EXPECT_EQ(fwinfo_wire::decode_fw_info_record(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x06}, 0).active, false);
  EXPECT_EQ(fwinfo_wire::decode_fw_info_record(Bytes{0x00, 0x41, 0x42}, 257).entity, 257);
  const auto shortRecord = fwinfo_wire::decode_fw_info_record(Bytes{0x00, 0x41, 0x42}, 0);
  EXPECT_EQ(shortRecord.prefix, "AB ");
  EXPECT_EQ(shortRecord.extra_data, Bytes(7, 0));
}

TEST(FirmwareInfoWire, FirmwareInformationTexts) {
  struct Row {
    Bytes answer;
    bool append;
    uint32_t number;
    std::string text;
  };
  const Row rows[] = {
      {{0x10, 0x52, 0x51, 0x58, 0x21, 0x07, 0x00, 0x4B, 0x01}, false, 0, "0RQX2107004B"},
      {{0x10, 0x52, 0x51, 0x58, 0x21, 0x07, 0x00, 0x4B, 0x01}, true, 0x2AF0, "0RQX2107004B00002AF0"},
      {{0x00, 0x51, 0x5A, 0x58, 0x12, 0x03, 0x00, 0x41, 0x01}, false, 0, "0QZX12030041"},
      {{0x00, 0x51, 0x5A, 0x58, 0x12, 0x03, 0x00, 0x41, 0x01}, true, 0x1A2B3C4D, "0QZX120300411A2B3C4D"},
      {{0x0C, 0x4D, 0x00, 0x50, 0x00, 0x01, 0x00, 0x02, 0x01}, false, 0, "12M P00010002"},
      {{0x00, 0x4D, 0x50, 0x4D, 0x12, 0x04, 0x00, 0x33, 0x01}, true, 0x0A1B2C3D, "0MPM120400330A1B2C3D"},
      {{0x01, 0x42, 0x4F, 0x54, 0x01, 0x20, 0x00, 0x07, 0x00}, true, 0x0A1B2C3D, "1BOT012000070A1B2C3D"},
      {{0x01, 0x42, 0x4F, 0x54, 0x01, 0x20, 0x00, 0x07, 0x00}, false, 0, "1BOT01200007"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(fwinfo_wire::StringFromFwInfoResponse(row.answer, false, row.append, row.number), row.text);
    EXPECT_EQ(fwinfo_wire::fw_info_text(fwinfo_wire::decode_fw_info_record(row.answer, 0), row.append, row.number),
              row.text);
  }
}

TEST(FirmwareInfoWire, ActiveOnlyTextOfAnInactiveEntityIsEmptyWithNotActive) {
  clear_last_error();
  const Bytes inactive{0x00, 0x4D, 0x50, 0x4D, 0x12, 0x04, 0x00, 0x33, 0x06};
  EXPECT_EQ(fwinfo_wire::StringFromFwInfoResponse(inactive, true, false, 0), "");
  EXPECT_EQ(errcode, ErrorCode::NotActive);
  clear_last_error();
  EXPECT_EQ(fwinfo_wire::StringFromFwInfoResponse(inactive, false, false, 0), "0MPM12040033");
  EXPECT_EQ(errcode, ErrorCode::Success);
}

TEST(FirmwareVersionText, FormattedVersions) {
  struct Row {
    std::string prefix;
    uint16_t version;
    uint16_t build;
    std::string text;
  };
  const Row rows[] = {
      {"MPM", 0x1204, 0x0033, "12.4.33"},  {"U1 ", 0x2401, 0x0021, "124.1.21"},
      {"U  ", 0x2401, 0x0021, "24.1.21"},  {"MPK", 0x00FF, 0x01F4, "2.55.500"},
      {"MPO", 0x2710, 0x0009, "27.10.9"},  {"BOT", 0xFFFF, 0xABCD, "99.99.9999"},
      {"QZX", 0x1203, 0x0041, "12.3.41"},  {"U3 ", 0x1203, 0x0041, "312.3.41"},
      {"U  ", 0x1203, 0x0041, "12.3.41"},  {"QZX", 0x00FF, 0x0000, "2.55.0"},
      {"QZX", 0xFFFF, 0x1A2B, "99.99.6699"}, {"UX ", 0x1203, 0x0041, "12.3.41"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(fwversion::formatted_version(row.prefix, row.version, row.build), row.text) << row.prefix;
  }
}

TEST(FirmwareVersionText, BcdHelpersAndPrefixes) {
  EXPECT_EQ(fwversion::convertToBCDIfNeeded(0x0999), 0x0999);
  EXPECT_EQ(fwversion::convertToBCDIfNeeded(0x00FF), 0x0255);
  EXPECT_EQ(fwversion::convertToBCDIfNeeded(0xFFFF), 0x9999);
  EXPECT_EQ(fwversion::toBCDString(0xAB0F), "AB0F");
  EXPECT_TRUE(fwversion::isUSBPrefix("U  "));
  EXPECT_TRUE(fwversion::isUSBPrefix("U7 "));
  EXPECT_FALSE(fwversion::isUSBPrefix("U7"));
  EXPECT_FALSE(fwversion::isUSBPrefix("u7 "));
  EXPECT_FALSE(fwversion::isUSBPrefix("U7X"));
  EXPECT_TRUE(fwversion::prefix_matches(firmwareType::Main, "MPK"));
  EXPECT_FALSE(fwversion::prefix_matches(firmwareType::Main, "BOT"));
  EXPECT_TRUE(fwversion::prefix_matches(firmwareType::Boot, "BL9"));
  EXPECT_FALSE(fwversion::prefix_matches(firmwareType::Boot, "BL0"));
  EXPECT_FALSE(fwversion::prefix_matches(static_cast<firmwareType>(2), "MPK"));
  EXPECT_FALSE(fwversion::prefix_matches(firmwareType::Main, ""));
}

TEST(FirmwareVersionText, ModelIdsAndSerialNumbers) {
  EXPECT_EQ(fwversion::model_id(0x0002, 0x1234), 0x00021234u);
  EXPECT_EQ(fwversion::model_id(0x0001, 0xB019), 0x1B019u);
  EXPECT_EQ(fwversion::model_id(0, 0x1234), std::nullopt);
  const auto entity = fwinfo_wire::decode_entity_count(
      Bytes{0, 0, 0, 0, 0, 0x00, 0x02, 0x12, 0x34, 0, 0, 0, 0, 0x2A}, 0x4082);
  EXPECT_EQ(fwversion::model_id(entity.transport, entity.pid1), 0x00021234u);
  EXPECT_EQ(entity.extendedModelId, 42u);

  EXPECT_EQ(fwversion::decodeSerialNumber(Bytes{0x48, 0x31, 0x32, 0x4B, 0x39, 0x5A, 0x30, 0x30, 0x33, 0x41, 0x00, 0x00}),
            "H12K9Z003A  ");
  EXPECT_EQ(fwversion::decodeSerialNumber(Bytes(12, 0x00)), "");
  EXPECT_EQ(fwversion::decodeSerialNumber(Bytes(12, 0x20)), std::string(12, ' '));
  EXPECT_EQ(fwversion::decodeSerialNumber(Bytes{0x41}), "A           ");
}

}  // namespace
}  // namespace vurov
