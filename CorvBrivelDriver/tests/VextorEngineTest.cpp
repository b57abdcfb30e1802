#include <gtest/gtest.h>

#include <functional>

#include "CorvBrivelDriver/bt/QBVextor200Engine.h"
#include "CorvBrivelDriver/testing/RecordingPorts.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corvdrv {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;

struct Presence {
  uint8_t status;
  uint16_t id;
  uint8_t index;
  bool operator==(const Presence&) const = default;
};

struct RecordingHost final : VextorEngineHost {
  std::vector<Bytes> sent;
  std::vector<Presence> presences;
  std::vector<LLVextor20FeatureStruct> reports;
  void setOutputReportWithBytes(std::span<const uint8_t> b) override { sent.emplace_back(b.begin(), b.end()); }
  void notifyVextor20FeaturePresence(uint8_t s, uint16_t id, uint8_t index) override {
    presences.push_back({s, id, index});
  }
  void notifyVextor20Report(const LLVextor20FeatureStruct* f) override { reports.push_back(*f); }
};

const Bytes kProtocolRequest = {0x10, 0xFF, 0x00, 0x15, 0x00, 0x00, 0x00};
const Bytes kProtocol20 = {0x10, 0xFF, 0x00, 0x15, 0x02, 0x00, 0x00};
const Bytes kOldProtocol = {0x10, 0xFF, 0x8F, 0x00, 0x15, 0x01, 0x00};

class VextorEngineTest : public ::testing::Test {
 protected:
  VextorEngineTest() : engine_(QBVextor200Engine::withDriver(&host_, loop_)) {
    engine_->start_engine(2000, true);
    engine_->execute();
  }

  uint64_t now() { return uptimeNs(loop_); }
  void receive(const Bytes& packet) { engine_->process_rx_packet(now(), packet); }
  void advance(std::chrono::milliseconds by) { loop_.advance(by); }

  // Protocol 2.0 confirmed, then feature `id` found at `index`.
  void supportedWith(uint16_t id, uint8_t index) {
    receive(kProtocol20);
    ASSERT_TRUE(engine_->is_protocol_supported());
    EXPECT_TRUE(engine_->query(id));
    engine_->execute();
    const Bytes lookup = {0x10, 0xFF, 0x00, 0x05, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0};
    ASSERT_EQ(host_.sent.back(), lookup);
    receive({0x11, 0xFF, 0x00, 0x05, index, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(host_.presences.back(), (Presence{2, id, index}));
  }

  LLVextor20FeatureStruct request(uint16_t id, uint8_t function, std::vector<uint8_t> params) {
    LLVextor20FeatureStruct r;
    r.status = kStatusRequest;
    r.featureId = id;
    r.function = function;
    r.count = static_cast<uint8_t>(params.size());
    std::copy(params.begin(), params.end(), r.payload);
    return r;
  }

  runloop::ManualRunLoop loop_;
  RecordingHost host_;
  std::unique_ptr<QBVextor200Engine> engine_;
};

TEST(VextorEngineProtocolTest, ProtocolCheckOutcomes) {
  struct Case {
    const char* name;
    std::vector<Bytes> answers;  // empty: the device stays silent for 12 s
    QBVextor200Engine::State state;
    size_t requestsSent;
  };
  const std::vector<Case> cases = {
      {"supported", {kProtocol20}, QBVextor200Engine::Supported, 1},
      {"old protocol", {kOldProtocol}, QBVextor200Engine::NotSupported, 1},
      {"other packets ignored", {{0x10, 0xFF, 0x00, 0x15, 0x04, 0x05, 0x00}, {0x10, 0xFF}},
       QBVextor200Engine::CheckSent, 1},
      {"silent", {}, QBVextor200Engine::NotSupported, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    runloop::ManualRunLoop loop;
    auto engine = QBVextor200Engine::withDriver(&host, loop);
    engine->start_engine(2000, true);
    engine->execute();
    for (const auto& a : c.answers) engine->process_rx_packet(uptimeNs(loop), a);
    if (c.answers.empty()) loop.advance(12000ms);
    EXPECT_EQ(engine->state(), c.state);
    EXPECT_EQ(host.sent.size(), c.requestsSent);
    for (const auto& s : host.sent) EXPECT_EQ(s, kProtocolRequest);
  }
}

TEST_F(VextorEngineTest, SilentProtocolCheckResendsAtDoublingTimeouts) {
  advance(1999ms);
  EXPECT_EQ(host_.sent.size(), 1u);
  advance(1ms);
  EXPECT_EQ(host_.sent.size(), 2u);
  advance(3999ms);
  EXPECT_EQ(host_.sent.size(), 2u);
  advance(1ms);
  EXPECT_EQ(host_.sent.size(), 3u);
  advance(5999ms);
  EXPECT_FALSE(engine_->is_enumeration_completed());
  advance(1ms);
  EXPECT_TRUE(engine_->is_protocol_not_supported());
}

TEST_F(VextorEngineTest, OldDeviceAnswersRootQueryNotPresentAndEchoesRequests) {
  engine_->query(0);  // pending while the check runs
  receive(kOldProtocol);
  EXPECT_EQ(host_.presences, (std::vector<Presence>{{2, 0, 0}}));
  engine_->query(0);
  engine_->query(0x2121);
  engine_->send(request(0x2121, 1, {}));
  EXPECT_EQ(host_.presences.back(), (Presence{2, 0x2121, 0}));
  ASSERT_EQ(host_.reports.size(), 1u);
  EXPECT_EQ(host_.reports[0].status, kStatusNotSupported);
  EXPECT_EQ(host_.presences.size(), 3u);
}

TEST_F(VextorEngineTest, QueryAndRequestRoundTrip) {
  supportedWith(0x2121, 7);
  engine_->send(request(0x2121, 1, {0x05}));
  engine_->execute();
  EXPECT_EQ(host_.sent.back(), (Bytes{0x10, 0xFF, 0x07, 0x14, 0x05, 0x00, 0x00}));
  receive({0x11, 0xFF, 0x07, 0x14, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(host_.reports.size(), 1u);
  const auto& answer = host_.reports[0];
  EXPECT_EQ(answer.status, kStatusAnswer);
  EXPECT_EQ(answer.featureId, 0x2121);
  EXPECT_EQ(answer.function, 1);
  EXPECT_EQ(answer.count, 16);
  EXPECT_EQ(answer.payload[0], 0x01);
  EXPECT_EQ(answer.payload[1], 0x02);
  EXPECT_EQ(answer.time, now());
  // An error answer of the device.
  engine_->send(request(0x2121, 2, {}));
  engine_->execute();
  receive({0x10, 0xFF, 0xFF, 0x07, 0x24, 0x02, 0x00});
  EXPECT_EQ(host_.reports.back().status, kStatusError);
  EXPECT_EQ(host_.reports.back().function, 2);
  EXPECT_EQ(host_.reports.back().payload[0], 0x02);
}

TEST_F(VextorEngineTest, LookupEdgeCases) {
  receive(kProtocol20);
  EXPECT_TRUE(engine_->query(0x1B04));
  EXPECT_FALSE(engine_->query(0x1B04));  // in flight: no second request
  engine_->execute();
  engine_->execute();
  EXPECT_EQ(host_.sent.size(), 2u);
  receive({0x10, 0xFF, 0x00, 0x05, 0x00, 0x00, 0x00});  // absent
  EXPECT_EQ(host_.presences.back(), (Presence{2, 0x1B04, 0}));
  engine_->send(request(0x4444, 0, {}));  // never looked up
  EXPECT_EQ(host_.reports.back().status, kStatusUnknownFeature);
  engine_->send(request(0, 0, {}));
  EXPECT_EQ(host_.reports.back().status, kStatusError);
  // A notification of a feature the engine does not know is not passed on.
  const size_t before = host_.reports.size();
  receive({0x11, 0xFF, 0x09, 0x00, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(host_.reports.size(), before);
}

TEST_F(VextorEngineTest, NotificationsAndOtherSoftwareAnswersArePassedOn) {
  supportedWith(0x1D4B, 4);
  receive({0x11, 0xFF, 0x04, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  receive({0x11, 0xFF, 0x04, 0x13, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  receive({0x11, 0x02, 0x04, 0x00, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // other device index
  ASSERT_EQ(host_.reports.size(), 2u);
  EXPECT_EQ(host_.reports[0].status, kStatusNotification);
  EXPECT_EQ(host_.reports[1].status, kStatusOtherSoftware);
  EXPECT_EQ(host_.reports[1].function, 1);
}

TEST_F(VextorEngineTest, UnansweredRequestTimesOutThenFilterDiscardsLateCopies) {
  supportedWith(0x2121, 7);
  engine_->send(request(0x2121, 1, {}));
  engine_->execute();
  EXPECT_EQ(host_.sent.size(), 3u);
  advance(2000ms);
  EXPECT_EQ(host_.sent.size(), 4u);
  advance(4000ms);
  EXPECT_EQ(host_.sent.size(), 5u);
  advance(5999ms);
  EXPECT_TRUE(host_.reports.empty());
  advance(1ms);
  ASSERT_EQ(host_.reports.size(), 1u);
  EXPECT_EQ(host_.reports[0].status, kStatusTimedOut);
  EXPECT_EQ(host_.reports[0].function, 1);
  EXPECT_EQ(engine_->timeoutMs(), 12000u);
  // The next request: its time-out is the learned one, and three packets are discarded.
  engine_->send(request(0x2121, 1, {}));
  engine_->execute();
  const Bytes answer = {0x10, 0xFF, 0x07, 0x14, 0x01, 0x00, 0x00};
  for (int i = 0; i < 3; ++i) receive(answer);
  EXPECT_EQ(host_.reports.size(), 1u);
  receive(answer);
  EXPECT_EQ(host_.reports.size(), 2u);
  EXPECT_EQ(host_.reports.back().status, kStatusAnswer);
}

TEST_F(VextorEngineTest, AnswerAfterOneResendFiltersItsDuplicate) {
  supportedWith(0x2121, 7);
  engine_->send(request(0x2121, 1, {}));
  engine_->execute();
  advance(2000ms);
  advance(500ms);
  const Bytes answer = {0x10, 0xFF, 0x07, 0x14, 0x01, 0x00, 0x00};
  receive(answer);
  EXPECT_EQ(host_.reports.size(), 1u);
  EXPECT_EQ(engine_->timeoutMs(), 4000u);  // the doubled time-out already covers 2500 ms
  engine_->send(request(0x2121, 1, {}));
  engine_->execute();
  receive(answer);  // the late copy of the first answer
  EXPECT_EQ(host_.reports.size(), 1u);
  receive(answer);
  EXPECT_EQ(host_.reports.size(), 2u);
}

TEST_F(VextorEngineTest, ThirtiethCleanRoundTripSetsTimeout) {
  struct Case {
    std::vector<int> rttsMs;
    uint64_t timeout;
    uint64_t window;
  };
  std::vector<int> spread;
  for (int i = 0; i < 30; ++i) spread.push_back(i % 2 ? 300 : 100);  // mean 200, deviation 101
  const std::vector<Case> cases = {{std::vector<int>(30, 50), 200, 400}, {spread, 402, 604}};
  for (const auto& c : cases) {
    RecordingHost host;
    runloop::ManualRunLoop loop;
    auto engine = QBVextor200Engine::withDriver(&host, loop);
    engine->start_engine(2000, true);
    engine->execute();
    loop.advance(std::chrono::milliseconds(c.rttsMs[0]));
    engine->process_rx_packet(uptimeNs(loop), kProtocol20);
    for (size_t i = 1; i < c.rttsMs.size(); ++i) {
      engine->query(static_cast<uint16_t>(0x1000 + i));
      engine->execute();
      loop.advance(std::chrono::milliseconds(c.rttsMs[i]));
      engine->process_rx_packet(uptimeNs(loop), Bytes{0x10, 0xFF, 0x00, 0x05, 0x00, 0x00, 0x00});
      if (i + 1 < c.rttsMs.size()) {
        EXPECT_EQ(engine->timeoutMs(), 2000u);
      }
    }
    EXPECT_EQ(engine->timeoutMs(), c.timeout);
    EXPECT_EQ(engine->filterWindowMs(), c.window);
  }
}

TEST_F(VextorEngineTest, RestartQueryAfterFailure) {
  receive(kOldProtocol);
  engine_->query(0xFFFF);
  EXPECT_EQ(host_.presences.back(), (Presence{2, 0xFFFF, 1}));
  engine_->execute();
  EXPECT_EQ(host_.sent.back(), kProtocolRequest);
  EXPECT_EQ(host_.sent.size(), 2u);
  receive(kProtocol20);
  EXPECT_TRUE(engine_->is_protocol_supported());
  engine_->query(0xFFFF);
  EXPECT_EQ(host_.presences.back(), (Presence{2, 0xFFFF, 0}));
}

TEST(VextorEngineTaskTest, TasksMoveThroughTheirStates) {
  runloop::ManualRunLoop loop;
  RecordingHost host;
  testing::RecordingLog log;
  auto engine = QBVextor200Engine::withDriver(&host, loop, log);
  engine->start_engine(2000, true);
  auto packet = [&](const Bytes& p) { engine->process_rx_packet(uptimeNs(loop), p); };
  LLVextor20FeatureStruct request;
  request.status = kStatusRequest;
  request.featureId = 0x1B04;
  request.function = 1;
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* tasks;
  };
  const std::vector<Step> steps = {
      {"started", [&] { engine->execute(); }, "main=Checking protocol=AwaitingAnswer"},
      {"another start", [&] { engine->execute(); }, "main=Checking protocol=AwaitingAnswer"},
      {"a stray packet", [&] { packet({0x10, 0xFF, 0x03, 0x00, 0, 0, 0}); }, "main=Checking protocol=AwaitingAnswer"},
      {"first time-out", [&] { loop.advance(2000ms); }, "main=Checking protocol=AwaitingAnswer"},
      {"protocol 2.0", [&] { packet(kProtocol20); }, "main=Serving notify=Listening"},
      {"a lookup", [&] { engine->query(0x1B04), engine->execute(); }, "main=Serving request=AwaitingAnswer"},
      {"a notification meanwhile", [&] { packet({0x10, 0xFF, 0x04, 0x00, 1, 2, 3}); },
       "main=Serving request=AwaitingAnswer"},
      {"its answer", [&] { packet({0x10, 0xFF, 0x00, 0x05, 0x04, 0, 0}); }, "main=Serving notify=Listening"},
      {"a request", [&] { engine->send(request), engine->execute(); }, "main=Serving request=AwaitingAnswer"},
      {"two resends", [&] { loop.advance(4000ms + 8000ms); }, "main=Serving request=AwaitingAnswer"},
      {"given up", [&] { loop.advance(12000ms); }, "main=Serving notify=Listening"},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(engine->describeTasks(), step.tasks) << step.what;
  }
  EXPECT_EQ(host.reports.back().status, kStatusTimedOut);
  EXPECT_TRUE(log.lines.empty());

  auto old = QBVextor200Engine::withDriver(&host, loop, log);
  old->start_engine(2000, true);
  old->execute();
  old->process_rx_packet(uptimeNs(loop), kOldProtocol);
  EXPECT_EQ(old->describeTasks(), "main=ended");
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace corvdrv
