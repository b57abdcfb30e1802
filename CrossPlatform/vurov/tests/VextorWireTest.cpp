// Vextor report layout, error responses and the response matching rule, byte by byte.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/ResponseMatching.h"
#include "CrossPlatform/vurov/Source/VextorErrorResponse.h"
#include "CrossPlatform/vurov/Source/VextorReport.h"

namespace vurov::vextor {
namespace {

using E = ErrorCode;

struct ErrorRow {
  Byte marker;
  unsigned protocol;
  Byte wire;
  ErrorCode expected;
};

// Every protocol, code 0, the last code of each range, the first code past it, and 0xFF.
const ErrorRow kErrorTable[] = {
    {0x8F, 1, 0, E::Vxr10Success},        {0x8F, 1, 1, E::Vxr10InvalidSubid},
    {0x8F, 1, 7, E::Vxr10Busy},           {0x8F, 1, 12, E::Vxr10WrongPinCode},
    {0x8F, 1, 13, E::Vxr10UnknownError},  {0x8F, 1, 0xFF, E::Vxr10UnknownError},
    {0x8F, 2, 1, E::Vxr10InvalidSubid},   {0x8F, 3, 9, E::Vxr10ResourceError},
    {0x8F, 0, 4, E::Vxr10ConnectFail},    {0xFF, 1, 0, E::Vxr20NoError},
    {0xFF, 2, 0, E::Vxr20NoError},        {0xFF, 2, 1, E::Vxr20Unknown},
    {0xFF, 2, 8, E::Vxr20Busy},           {0xFF, 2, 9, E::Vxr20Unsupported},
    {0xFF, 2, 10, E::Vxr20UnknownError},  {0xFF, 2, 0xFF, E::Vxr20UnknownError},
    {0xFF, 1, 7, E::Vxr20InvalidFunctionId},
    // Protocol not known yet: read as Vextor 2.0.
    {0xFF, 0, 0, E::Vxr20NoError},        {0xFF, 0, 8, E::Vxr20Busy},
    {0xFF, 0, 10, E::Vxr20UnknownError},  {0xFF, 7, 2, E::Vxr20InvalidArgument},
    {0xFF, 3, 0, E::PellppNoError},       {0xFF, 3, 6, E::PellppTimeout},
    {0xFF, 3, 12, E::PellppMalformed},    {0xFF, 3, 13, E::PellppUnknownError},
    {0xFF, 3, 14, E::PellppNotAuthorized}, {0xFF, 3, 15, E::PellppUnknownError},
    {0xFF, 3, 0xFF, E::PellppUnknownError},
};

TEST(VextorErrorResponse, MapsEveryProtocolsCodesByTable) {
  for (const ErrorRow& row : kErrorTable) {
    const Bytes report{0x11, 0xFF, row.marker, 0x05, 0x2A, row.wire, 0, 0};
    const auto code = error_code_of(report, row.protocol);
    ASSERT_TRUE(code.has_value()) << int(row.marker) << "/" << row.protocol << "/" << int(row.wire);
    EXPECT_EQ(*code, row.expected) << int(row.marker) << "/" << row.protocol << "/" << int(row.wire);
  }
}

TEST(VextorErrorResponse, AFourByteErrorReportReadsErrorCodeZero) {
  EXPECT_EQ(error_code_of(Bytes{0x10, 0xFF, 0xFF, 0x00}, 2), E::Vxr20NoError);
  EXPECT_EQ(error_code_of(Bytes{0x10, 0xFF, 0xFF}, 2), std::nullopt);
  EXPECT_EQ(error_code_of(Bytes{0x11, 0xFF, 0x05, 0x1A, 0x01}, 2), std::nullopt);
}

TEST(VextorReport, BuiltRequestsTakeShortUpToSevenBytesAndLongFromEight) {
  EXPECT_EQ(build_feature_request(5, 2, 0xA, Bytes{0x12, 0x34, 0x56}),
            (Bytes{0x10, 0xFF, 0x05, 0x2A, 0x12, 0x34, 0x56}));
  EXPECT_EQ(build_feature_request(5, 2, 0xA, Bytes{0x12, 0x34, 0x56, 0x78}),
            (Bytes{0x11, 0xFF, 0x05, 0x2A, 0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(build_feature_request(0, 0, 0x3, Bytes{}), (Bytes{0x10, 0xFF, 0x00, 0x03}));
  // The function and software id are cut to one byte.
  EXPECT_EQ(build_feature_request(0x105, 0xF, 0xF, Bytes{})[3], 0xFF);
  EXPECT_EQ(build_feature_request(0x105, 0xF, 0xF, Bytes{})[2], 0x05);
}

TEST(VextorReport, PingAndFlushBytes) {
  const PingRequest vxr20 = build_ping(0xB, 0x37, FeatureProtocol::Vxr20);
  EXPECT_EQ(vxr20.bytes, (Bytes{0x10, 0xFF, 0x00, 0x1B, 0x00, 0x00, 0x37}));
  EXPECT_EQ(vxr20.echoed_positions, (std::vector<unsigned>{2}));
  const PingRequest pellpp = build_ping(0xB, 0x37, FeatureProtocol::Pellpp);
  EXPECT_EQ(pellpp.bytes, (Bytes{0x10, 0xFF, 0x00, 0x1B, 0x37, 0x00, 0x00}));
  EXPECT_TRUE(pellpp.echoed_positions.empty());
  EXPECT_EQ(build_flush(0xE), (Bytes{0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00}));
}

TEST(VextorReport, SoftwareIdAndCacheForm) {
  Bytes request{0x10, 0xFF, 0x02, 0x1E, 0x01};
  set_swid(request, 0x3);
  EXPECT_EQ(request, (Bytes{0x10, 0xFF, 0x02, 0x13, 0x01}));
  EXPECT_EQ(cache_form(request), (Bytes{0x10, 0xFF, 0x02, 0x1A, 0x01}));
  Bytes shortRequest{0x10, 0xFF, 0x02};
  set_swid(shortRequest, 0x3);
  EXPECT_EQ(shortRequest, (Bytes{0x10, 0xFF, 0x02}));
  EXPECT_EQ(payload_of(Bytes{0x10, 0xFF, 0x02, 0x13}), Bytes{});
  EXPECT_EQ(payload_of(Bytes{0x10, 0xFF, 0x02, 0x13, 0x09}), Bytes{0x09});
}

TEST(VextorReport, ReceiverNotificationSubIds) {
  for (Byte subId : {0x40, 0x41, 0x49, 0x4B}) EXPECT_TRUE(is_vxr10_notification(Bytes{0x10, 0x03, subId}));
  for (Byte subId : {0x00, 0x42, 0x4A, 0x8F, 0xFF}) EXPECT_FALSE(is_vxr10_notification(Bytes{0x10, 0x03, subId}));
}

struct MatchRow {
  const char* what;
  Bytes report;
  Bytes command;
  std::vector<unsigned> positions;
  bool matches;
};

const MatchRow kMatchTable[] = {
    {"short response matches as a long one", {0x10, 0xFF, 0x02, 0x1A, 0x01, 0x02, 0x03},
     {0x10, 0xFF, 0x02, 0x1A}, {}, true},
    {"long response", {0x11, 0xFF, 0x02, 0x1A, 0x01, 0x02, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0x10, 0xFF, 0x02, 0x1A}, {}, true},
    {"other software id", {0x11, 0xFF, 0x02, 0x1B}, {0x10, 0xFF, 0x02, 0x1A}, {}, false},
    {"other function", {0x11, 0xFF, 0x02, 0x2A}, {0x10, 0xFF, 0x02, 0x1A}, {}, false},
    {"other device index", {0x11, 0x01, 0x02, 0x1A}, {0x10, 0xFF, 0x02, 0x1A}, {}, false},
    {"ping echo equal", {0x11, 0xFF, 0x00, 0x1A, 0x04, 0x02, 0x37}, {0x10, 0xFF, 0x00, 0x1A, 0, 0, 0x37}, {2}, true},
    {"ping echo differs", {0x11, 0xFF, 0x00, 0x1A, 0x04, 0x02, 0x36}, {0x10, 0xFF, 0x00, 0x1A, 0, 0, 0x37}, {2}, false},
    {"echo beyond both ends reads zero", {0x10, 0xFF, 0x00, 0x1A}, {0x10, 0xFF, 0x00, 0x1A}, {30}, true},
    {"huge echo position", {0x10, 0xFF, 0x00, 0x1A}, {0x10, 0xFF, 0x00, 0x1A}, {0xFFFFFFFFu}, true},
    {"vextor 2.0 error for the request", {0x11, 0xFF, 0xFF, 0x05, 0x2A, 0x08}, {0x10, 0xFF, 0x05, 0x2A}, {}, true},
    {"vextor 2.0 error for another index", {0x11, 0xFF, 0xFF, 0x06, 0x2A, 0x08}, {0x10, 0xFF, 0x05, 0x2A}, {}, false},
    {"vextor 2.0 error, command too short", {0x11, 0xFF, 0xFF, 0x05, 0x2A, 0x08}, {0x10, 0xFF, 0x05}, {}, false},
    {"vextor 1.0 error, same index", {0x10, 0x01, 0x8F, 0x81, 0x02, 0x02}, {0x10, 0x01, 0x81, 0x02}, {}, true},
    {"vextor 1.0 error, index 0 for 0xFF", {0x10, 0x00, 0x8F, 0x81, 0x02, 0x02}, {0x10, 0xFF, 0x81, 0x02}, {}, true},
    {"vextor 1.0 error, index 0 for 1", {0x10, 0x00, 0x8F, 0x81, 0x02, 0x02}, {0x10, 0x01, 0x81, 0x02}, {}, false},
    {"vextor 1.0 error, other register", {0x10, 0xFF, 0x8F, 0x81, 0x03, 0x02}, {0x10, 0xFF, 0x81, 0x02}, {}, false},
    {"empty report", {}, {0x10, 0xFF, 0x00, 0x1A}, {}, false},
    {"empty command", {0x10, 0xFF, 0x00, 0x1A}, {}, {}, false},
};

TEST(ResponseMatching, Table) {
  for (const MatchRow& row : kMatchTable) {
    EXPECT_EQ(response_matches_request(row.report, row.command, row.positions), row.matches) << row.what;
  }
}

}  // namespace
}  // namespace vurov::vextor
