#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <future>

#include "CrossPlatform/vurov/Source/DeviceRequest.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"

namespace vurov {
namespace {

using Bytes = std::vector<Byte>;

std::shared_ptr<DeviceRequest> request(const Bytes& command, std::vector<uint32_t> echo = {},
                                       FeatureProtocol protocol = FeatureProtocol::Vxr20,
                                       Cached cached = Cached::No,
                                       RequestOptions options = RequestOptions::None) {
  return std::make_shared<DeviceRequest>(command, cached, std::move(echo), protocol, options);
}

Bytes long_report(Bytes head) {
  head.resize(20, 0);
  return head;
}

struct MatchCase {
  const char* name;
  Bytes command;
  std::vector<uint32_t> echo;
  Bytes report;
  bool matches;
};

class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, ByHeaderEchoAndErrorReports) {
  const auto& c = GetParam();
  EXPECT_EQ(request(c.command, c.echo)->matches_response(c.report), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    ::testing::Values(
        MatchCase{"Vxr20ErrorReport", {0x10, 0x02, 0x05, 0x1A, 0, 0, 0}, {}, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x02, 0x00}, true},
        MatchCase{"Vxr20ErrorReportOtherDevice", {0x10, 0x03, 0x05, 0x1A, 0, 0, 0}, {}, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x02, 0x00}, false},
        MatchCase{"Vxr20ErrorReportOtherFunction", {0x10, 0x02, 0x05, 0x2A, 0, 0, 0}, {}, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x02, 0x00}, false},
        MatchCase{"Vxr10ErrorReportReceiverIndex", {0x10, 0xFF, 0x81, 0xB5, 0, 0, 0}, {}, {0x10, 0x00, 0x8F, 0x81, 0xB5, 0x03, 0x00}, true},
        MatchCase{"Vxr10ErrorReportSameIndex", {0x10, 0x01, 0x81, 0xB5, 0, 0, 0}, {}, {0x10, 0x01, 0x8F, 0x81, 0xB5, 0x03, 0x00}, true},
        MatchCase{"Vxr10ErrorReportIndexZeroForOtherDevice", {0x10, 0x01, 0x81, 0xB5, 0, 0, 0}, {}, {0x10, 0x00, 0x8F, 0x81, 0xB5, 0x03, 0x00}, false},
        MatchCase{"ErrorReportForShortCommand", {0x10, 0x02, 0x05}, {}, {0x10, 0x02, 0xFF, 0x05, 0x00, 0x02}, false},
        MatchCase{"PingEchoMatches", {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A}, {2}, long_report({0x11, 0xFF, 0x00, 0x1A, 0x04, 0x02, 0x5A}), true},
        MatchCase{"PingEchoDiffers", {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A}, {2}, long_report({0x11, 0xFF, 0x00, 0x1A, 0x04, 0x02, 0x5B}), false},
        MatchCase{"LongResponseToShortCommand", {0x10, 0x02, 0x05, 0x1A}, {}, long_report({0x11, 0x02, 0x05, 0x1A, 0x77, 0x66}), true},
        MatchCase{"OtherSoftwareId", {0x10, 0x02, 0x05, 0x1A}, {}, long_report({0x11, 0x02, 0x05, 0x1B}), false},
        MatchCase{"ShortReportBytesCountAsZero", {0x10, 0x02, 0x00, 0x00}, {}, {0x10, 0x02}, true},
        MatchCase{"EchoBeyondBothEnds", {0x10, 0x02, 0x05, 0x1A}, {40}, {0x11, 0x02, 0x05, 0x1A}, true},
        MatchCase{"EchoBeyondTheReportOnly", {0x10, 0x02, 0x05, 0x1A, 0x09}, {0}, {0x11, 0x02, 0x05, 0x1A}, false},
        MatchCase{"EmptyReport", {0x10, 0x02, 0x05, 0x1A}, {}, {}, false},
        MatchCase{"EmptyCommand", {}, {}, {0x10, 0x00, 0x00, 0x00}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// How a stored response is read: success, or the code, text and system code of the failure.
struct OutcomeCase {
  const char* name;
  FeatureProtocol protocol;
  Bytes response;
  bool succeeded;
  ErrorCode code;
  uint64_t sys;
};

class ErrorReportDecoding : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ErrorReportDecoding, LeavesTheOutcomeInTheLastError) {
  const auto& c = GetParam();
  auto r = request({0x10, 0x02, 0x05, 0x1A, 0, 0, 0}, {}, c.protocol);
  r->set_response(c.response);
  clear_last_error();
  EXPECT_EQ(r->result(), c.succeeded);
  EXPECT_EQ(errcode, c.code);
  EXPECT_EQ(errcode_str, nullptr);
  EXPECT_EQ(errcode_sys, c.sys);

  r->complete();
  r->start_continuation(r);
  auto answer = r->get_future();
  if (c.succeeded) {
    EXPECT_EQ(answer.get(), c.response);
  } else {
    try {
      answer.get();
      FAIL() << "the future must fail";
    } catch (const VurovException& e) {
      EXPECT_EQ(e.status().code(), c.code);
      EXPECT_EQ(e.status().sys(), c.sys);
      EXPECT_NE(typeid(e), typeid(VurovException)) << "the typed class of the code";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorReportDecoding,
    ::testing::Values(
        OutcomeCase{"Vxr20InvalidArgument", FeatureProtocol::Vxr20, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x02, 0x00}, false, ErrorCode::Vxr20InvalidArgument, 2},
        OutcomeCase{"Vxr20WireZero", FeatureProtocol::Vxr20, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x00, 0x00}, false, ErrorCode::Vxr20NoError, 0},
        OutcomeCase{"Vxr20BeyondTable", FeatureProtocol::Vxr20, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x0A, 0x00}, false, ErrorCode::Vxr20UnknownError, 10},
        OutcomeCase{"Vxr10ProtocolReadsFFAsVxr20", FeatureProtocol::Vxr10, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x05, 0x00}, false, ErrorCode::Vxr20NotAllowed, 5},
        OutcomeCase{"PellppInvalidFunctionId", FeatureProtocol::Pellpp, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x02, 0x00}, false, ErrorCode::PellppInvalidFunctionId, 2},
        OutcomeCase{"PellppWire13", FeatureProtocol::Pellpp, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x0D, 0x00}, false, ErrorCode::PellppUnknownError, 13},
        OutcomeCase{"PellppWire14", FeatureProtocol::Pellpp, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x0E, 0x00}, false, ErrorCode::PellppNotAuthorized, 14},
        OutcomeCase{"PellppWire15", FeatureProtocol::Pellpp, {0x10, 0x02, 0xFF, 0x05, 0x1A, 0x0F, 0x00}, false, ErrorCode::PellppUnknownError, 15},
        OutcomeCase{"Vxr10InvalidValue", FeatureProtocol::Vxr20, {0x10, 0x00, 0x8F, 0x81, 0xB5, 0x03, 0x00}, false, ErrorCode::Vxr10InvalidValue, 3},
        OutcomeCase{"Vxr10BeyondTable", FeatureProtocol::Vxr10, {0x10, 0x00, 0x8F, 0x81, 0xB5, 0x20, 0x00}, false, ErrorCode::Vxr10UnknownError, 0x20},
        // Error reports too short to hold the wire error number read it as 0.
        OutcomeCase{"ShortVxr10ErrorReport", FeatureProtocol::Vxr10, {0x10, 0x00, 0x8F, 0x81, 0xB5}, false, ErrorCode::Vxr10Success, 0},
        OutcomeCase{"ShortVxr20ErrorReport", FeatureProtocol::Vxr20, {0x10, 0x02, 0xFF, 0x05}, false, ErrorCode::Vxr20NoError, 0},
        OutcomeCase{"OrdinaryResponse", FeatureProtocol::Vxr20, long_report({0x11, 0x02, 0x05, 0x1A, 0x01}), true, ErrorCode::Success, 0},
        OutcomeCase{"ThreeBytes", FeatureProtocol::Vxr20, {0x10, 0x02, 0xFF}, true, ErrorCode::Success, 0},
        OutcomeCase{"Empty", FeatureProtocol::Vxr20, {}, true, ErrorCode::Success, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceRequestTest, FailedFutureCarriesTheTypedException) {
  auto r = request({0x10, 0x02, 0x05, 0x1A, 0, 0, 0});
  r->set_response({0x10, 0x02, 0xFF, 0x05, 0x1A, 0x02, 0x00});
  r->complete();
  r->start_continuation(r);
  auto answer = r->get_future();
  EXPECT_THROW(answer.get(), VurovExceptionVxr20InvalidArgument);
}

TEST(DeviceRequestTest, NoReplyRequestReceivesAnEmptyResponse) {
  auto r = request({0x10, 0x02, 0x05, 0x1A}, {}, FeatureProtocol::Vxr20, Cached::No, RequestOptions::NoReply);
  EXPECT_TRUE(has_option(r->options(), RequestOptions::NoReply));
  r->complete();
  r->start_continuation(r);
  EXPECT_TRUE(r->get_future().get().empty());
}

TEST(DeviceRequestTest, RecordedErrorsTakePrecedenceOverTheResponse) {
  auto r = request({0x10, 0x02, 0x05, 0x1A});
  r->set_error(ErrorCode::RequestCancelled);
  r->set_response(long_report({0x11, 0x02, 0x05, 0x1A}));
  EXPECT_FALSE(r->result());
  EXPECT_EQ(errcode, ErrorCode::RequestCancelled);
  r->clear_error();
  EXPECT_TRUE(r->result());

  errcode = ErrorCode::WriteError;
  errcode_str = "write failed";
  errcode_sys = 5;
  r->capture_error();
  clear_last_error();
  EXPECT_FALSE(r->result());
  EXPECT_EQ(errstring(), "WriteError, write failed, sys 5");
  r->complete();
  r->start_continuation(r);
  EXPECT_THROW(r->get_future().get(), VurovExceptionWriteError);
}

TEST(DeviceRequestTest, ErrorReportIsKeptAsTheRequestsError) {
  auto r = request({0x10, 0x02, 0x05, 0x1A, 0, 0, 0});
  r->set_response({0x10, 0x02, 0xFF, 0x05, 0x1A, 0x03, 0x00});
  r->response().clear();  // the status set_response captured stays
  EXPECT_FALSE(r->result());
  EXPECT_EQ(errcode, ErrorCode::Vxr20OutOfRange);
  EXPECT_EQ(errcode_sys, 3u);
}

TEST(DeviceRequestTest, PingRequests) {
  auto origin = request({0x10, 0x01, 0x00, 0x00});
  const struct {
    FeatureProtocol protocol;
    Bytes command;
    const char* what;
  } table[] = {
      {FeatureProtocol::Vxr20, {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A}, "10 FF 00 1A 00 00 5A"},
      {FeatureProtocol::Pellpp, {0x10, 0xFF, 0x00, 0x1A, 0x5A, 0x00, 0x00}, "10 FF 00 1A 5A 00 00"},
      {FeatureProtocol::Vxr10, {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x00}, "10 FF 00 1A 00 00 00"},
  };
  for (const auto& c : table) {
    auto ping = origin->build_ping_request(0x0A, 0x15A, c.protocol);
    EXPECT_EQ(ping->command(), c.command);
    EXPECT_STREQ(ping->what(), c.what);
    EXPECT_EQ(ping->cached(), Cached::No);
    EXPECT_EQ(ping->feature_protocol(), c.protocol);
    // Only the Vextor 2.0 ping asks for its ping value back.
    Bytes other_value = long_report({0x11, 0xFF, 0x00, 0x1A, 0x04, 0x02, 0x5B});
    EXPECT_EQ(ping->matches_response(other_value), c.protocol != FeatureProtocol::Vxr20);
  }
}

TEST(DeviceRequestTest, CacheSanityCheck) {
  const struct {
    Bytes command;
    Cached asked;
    Cached kept;
  } table[] = {
      {{0x10, 0xFF, 0x81, 0x00, 0x00, 0x00, 0x00}, Cached::Yes, Cached::No},
      {{0x10, 0xFF, 0x7F, 0x00}, Cached::Yes, Cached::Yes},
      {{0x10, 0xFF}, Cached::Yes, Cached::Yes},
      {{0x10, 0xFF, 0x81, 0x00}, Cached::No, Cached::No},
  };
  for (const auto& c : table) {
    EXPECT_EQ(request(c.command, {}, FeatureProtocol::Vxr10, c.asked)->cached(), c.kept);
  }
}

TEST(DeviceRequestTest, CommandAndResponseAccessors) {
  auto r = request({0x10, 0x02, 0x05, 0x1A, 0x01, 0x02, 0x03});
  EXPECT_EQ(r->command_payload(), (Bytes{0x01, 0x02, 0x03}));
  r->set_swid(0x0B);
  EXPECT_EQ(r->command()[3], 0x1B);
  EXPECT_TRUE(request({0x10, 0x02, 0x05, 0x1A})->command_payload().empty());

  auto other = request({0x10, 0x03, 0x06, 0x2A, 0x09});
  r->update(other);
  EXPECT_EQ(r->command(), other->command());
  EXPECT_EQ(r->command_payload(), Bytes{0x09});

  r->set_response({0x10, 0x02, 0x05, 0x1A, 0x01, 0x02, 0x03});
  EXPECT_EQ(r->response(4).size(), 7u);
  EXPECT_EQ(r->response_payload(), (Bytes{0x01, 0x02, 0x03}));
  Bytes& grown = r->response(20);
  EXPECT_EQ(grown.size(), 20u);
  EXPECT_EQ(Bytes(grown.begin() + 7, grown.end()), Bytes(13, 0));
  r->response().resize(4);
  EXPECT_TRUE(r->response_payload().empty());
}

TEST(DeviceRequestTest, WhatShowsAtMost32Bytes) {
  EXPECT_STREQ(request({})->what(), "");
  Bytes many(40, 0xAB);
  std::string text = request(many)->what();
  EXPECT_EQ(text.size(), 32u * 3 - 1);
  EXPECT_EQ(text.substr(0, 6), "AB AB ");
}

TEST(DeviceRequestTest, StateFlags) {
  auto r = request({0x10, 0x02, 0x05, 0x1A});
  r->cancel();
  EXPECT_EQ(r->status(), 0);
  EXPECT_TRUE(r->cancelled());
  r->start();
  EXPECT_EQ(r->status(), 1);
  r->complete();
  EXPECT_EQ(r->status(), 2);
  EXPECT_TRUE(r->completed());
  EXPECT_EQ(r->priority(), 0);
  r->set_as_original_cmd(true);
  EXPECT_TRUE(r->is_original_cmd());
  EXPECT_EQ(r->sft().get(), r.get());
  DeviceRequest unowned({0x10}, Cached::No, {}, FeatureProtocol::Vxr20, RequestOptions::None);
  EXPECT_THROW(unowned.sft(), std::bad_weak_ptr);
}

TEST(DeviceRequestTest, WaitReturnsTheOutcomeOnceTheEngineFulfilsThePromise) {
  auto r = request({0x10, 0x02, 0x05, 0x1A, 0, 0, 0});
  std::thread engine([r] {
    r->start();
    r->set_response({0x10, 0x02, 0xFF, 0x05, 0x1A, 0x08, 0x00});
    r->complete();
    r->start_continuation(r);
  });
  EXPECT_FALSE(r->wait());
  engine.join();
  EXPECT_EQ(errcode, ErrorCode::Vxr20Busy);
  EXPECT_EQ(errcode_sys, 8u);
  r->get_future().ignore();
}

TEST(DeviceRequestTest, WaitOnAThreadThatMustNotBlockReturnsTheCurrentResult) {
  testing::SwitchOn detection(executor::g_deadlock_detection);
  auto r = request({0x10, 0x02, 0x05, 0x1A});
  r->set_error(ErrorCode::NoResponse);
  job_queue queue("nonblocking", job_queue_type::nonblocking, 1);
  std::promise<std::pair<bool, ErrorCode>> seen;
  queue.run_job(job([&] { seen.set_value({r->wait(), errcode}); }, nullptr, "waits"));
  auto [succeeded, code] = seen.get_future().get();
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(code, ErrorCode::NoResponse);
  EXPECT_FALSE(r->completed()) << "nothing waited for the engine";
}

TEST(DeviceRequestTest, UnfulfilledRequestBreaksItsPromise) {
  future<Bytes> answer;
  {
    auto r = request({0x10, 0x02, 0x05, 0x1A});
    answer = r->get_future();
  }
  EXPECT_THROW(answer.get(), future_error);
}

}  // namespace
}  // namespace vurov
