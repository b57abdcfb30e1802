// The request engine end to end against a simulated device: the bytes on the wire, one
// request in flight, the retry, close-handles and quarantine timelines (short time-outs),
// software-id switching, the receiver echo, fast disconnects, the shutdown's cancellation
// and teardown.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

#include <sys/sem.h>

#include <thread>

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/NamedMutex.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/SerialLane.h"
#include "CrossPlatform/vurov/tests/EngineTestHost.h"

namespace vurov {
namespace {

using Bytes = std::vector<Byte>;
using testing::EngineTestHost;

// Root GetFeature for the feature set (0x0001), with the engine's software id.
Bytes getFeature(uint8_t swid) { return {0x10, 0xFF, 0x00, static_cast<Byte>(0x00 | swid), 0x00, 0x01}; }
bool isPing(const Bytes& w) { return w.size() == 7 && w[2] == 0x00 && (w[3] >> 4) == 1; }

class RequestEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = std::make_shared<sim::VextorDevice>();
    host_ = std::make_unique<EngineTestHost>(model_);
    engine_ = host_->makeEngine(0xB);
  }
  void TearDown() override {
    host_->attach(nullptr);
    host_->settle();
    engine_.reset();
    host_.reset();
  }

  ErrorCode outcome(future<Bytes> answer) {
    clear_last_error();
    get_and_catch(std::move(answer));
    return errcode;
  }

  std::shared_ptr<sim::VextorDevice> model_;
  std::unique_ptr<EngineTestHost> host_;
  std::unique_ptr<DeviceRequestEngine> engine_;
};

TEST_F(RequestEngineTest, AnswersARequestWithTheWholeResponse) {
  const Bytes response = engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None).get();
  ASSERT_EQ(response.size(), 20u);
  EXPECT_EQ(Bytes(response.begin(), response.begin() + 7), (Bytes{0x11, 0xFF, 0x00, 0x0B, 0x01, 0x00, 0x00}));
  EXPECT_EQ(host_->writes(), std::vector<Bytes>{getFeature(0xB)});
}

// However the host's write ends (at once or later, from another thread; done or failed),
// the request takes its outcome: the answer after a write that succeeded, the write's own
// code after one that failed, never a hang.
TEST_F(RequestEngineTest, TheWritesEndDecidesTheRequestsOutcome) {
  using End = EngineTestHost::WriteEnd;
  struct Case {
    const char* name;
    End end;
    std::optional<ErrorCode> failure;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"at once", End::AtOnce, std::nullopt, ErrorCode::Success},
      {"later", End::Later, std::nullopt, ErrorCode::Success},
      {"failed at once", End::AtOnce, ErrorCode::NotConnected, ErrorCode::NotConnected},
      {"failed later", End::Later, ErrorCode::NotConnected, ErrorCode::NotConnected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_->setWriteOutcome(c.end, c.failure);
    auto answer = engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None);
    clear_last_error();
    const Bytes response = get_and_catch(std::move(answer));
    EXPECT_EQ(errcode, c.expected);
    if (c.expected == ErrorCode::Success) {
      ASSERT_EQ(response.size(), 20u);
      EXPECT_EQ(Bytes(response.begin(), response.begin() + 5), (Bytes{0x11, 0xFF, 0x00, 0x0B, 0x01}));
    } else {
      EXPECT_TRUE(response.empty());
    }
  }
}

// A device executor that refuses the write (its lane pool stopped) fails the request with
// the executor's error instead of leaving the write thread waiting.
TEST_F(RequestEngineTest, AWriteTheDeviceExecutorRefusesFailsTheRequest) {
  host_->attach(nullptr);
  engine_.reset();
  job_queue pool("lane pool", job_queue_type::nonblocking, 1);
  engine_ = host_->makeEngine(
      0xB, make_serial_lane(pool, "refusing lane", std::make_shared<const std::atomic<bool>>(true)));
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)),
            ErrorCode::JobQueueStopped);
  EXPECT_TRUE(host_->writes().empty());
}

TEST_F(RequestEngineTest, PingFirstSendsTheExactPing) {
  engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::PingFirst).get();
  const auto writes = host_->writes();
  ASSERT_EQ(writes.size(), 2u);
  // The random seam gives the lowest ping value, 0x10.
  EXPECT_EQ(writes[0], (Bytes{0x10, 0xFF, 0x00, 0x1B, 0x00, 0x00, 0x10}));
  EXPECT_EQ(writes[1], getFeature(0xB));
}

TEST_F(RequestEngineTest, OneRequestInFlightWhateverTheCallers) {
  std::vector<std::thread> callers;
  std::atomic<int> ok{0};
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        if (outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)) == ErrorCode::Success) ++ok;
      }
    });
  }
  for (auto& c : callers) c.join();
  EXPECT_EQ(ok, 40);
  host_->settle();
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += "WR";
  EXPECT_EQ(host_->timeline(), expected);
}

TEST_F(RequestEngineTest, ErrorResponsesFailWithTheirCode) {
  EXPECT_EQ(outcome(engine_->send({0x10, 0xFF, 0x07, 0x0B}, Cached::No, {}, {}, 0, RequestOptions::None)),
            ErrorCode::Vxr20InvalidFeatureIndex);
  EXPECT_EQ(outcome(engine_->send({0x10, 0xFF, 0x01, 0x9B}, Cached::No, {}, {}, 0, RequestOptions::None)),
            ErrorCode::Vxr20InvalidFunctionId);
  EXPECT_EQ(engine_->config_cookie(), 0);
}

TEST_F(RequestEngineTest, CachedAnswersNeedNoTrafficAndTakeTheCurrentSoftwareId) {
  engine_->send(getFeature(0xB), Cached::Yes, {}, {}, 0, RequestOptions::None).get();
  const Bytes again = engine_->send(getFeature(0xB), Cached::Yes, {}, {}, 0, RequestOptions::None).get();
  EXPECT_EQ(again[3], 0x0B);
  EXPECT_EQ(host_->writes().size(), 1u);
  // An error response is not cached.
  outcome(engine_->send({0x10, 0xFF, 0x07, 0x0B}, Cached::Yes, {}, {}, 0, RequestOptions::None));
  outcome(engine_->send({0x10, 0xFF, 0x07, 0x0B}, Cached::Yes, {}, {}, 0, RequestOptions::None));
  EXPECT_EQ(host_->writes().size(), 3u);
}

// The texts others search logs and reports for: the time-out line, and the silent device's
// reports with the first 12 characters of its firmware text.
TEST_F(RequestEngineTest, SilenceTextsCarryTheFirmwareAndTheDocumentedNames) {
  std::vector<std::string> lines;
  std::mutex linesMutex;
  auto previous = runtime_log::set_sink([&](const runtime_log::Record& r) {
    std::lock_guard lock(linesMutex);
    lines.push_back(r.tag + ": " + r.message);
  });
  host_->setFirmwareText("RQM 041.002.00015 build");
  // The second ping is answered: the host's engine waits for an answer that comes, so the
  // device never counts as silent a third time here.
  int dropped = 0;
  host_->setAnswerFilter([&dropped](const Bytes&) { return ++dropped > 2; });  // the command and one ping
  outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None));
  engine_->set_command_timeout(20);  // nothing is answered from here on
  host_->setAnswerFilter([](const Bytes&) { return false; });
  outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None));
  runtime_log::set_sink(previous);
  const auto texts = host_->sentryTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "device pid 0xC33A after 2 no response, recovered (RQM 041.002.)"),
            texts.end())
      << ::testing::PrintToString(texts);
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "device pid 0xC33A after 2 no response, closing handles (RQM 041.002.)"),
            texts.end())
      << ::testing::PrintToString(texts);
  std::lock_guard lock(linesMutex);
  const bool timeoutLine = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("Timeout: Device::sendSynchronousCommandWithoutRetry timeout, no response after ", 0) == 0;
  });
  EXPECT_TRUE(timeoutLine);
}

TEST_F(RequestEngineTest, SilentDeviceClosesHandlesOnceThenIsQuarantined) {
  engine_->set_command_timeout(20);
  host_->setAnswerFilter([](const Bytes&) { return false; });
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::NoResponse);
  const auto writes = host_->writes();
  ASSERT_EQ(writes.size(), 3u);  // the command, then two pings
  EXPECT_EQ(writes[0], getFeature(0xB));
  EXPECT_TRUE(isPing(writes[1]));
  EXPECT_TRUE(isPing(writes[2]));
  EXPECT_EQ(host_->closes(), 1);
  EXPECT_EQ(host_->unresponsiveEvents(), 1);
  EXPECT_EQ(host_->quarantineTimers(), std::vector<uint32_t>{3600u * 1000u});
  EXPECT_TRUE(engine_->quarantined());
  EXPECT_EQ(host_->sentryTexts(), std::vector<std::string>{"device pid 0xC33A after 2 no response, closing handles"});
  // The first time-out raised the time-out once.
  EXPECT_EQ(engine_->command_timeout(), 20u);

  // Quarantined: uncached requests fail at once, nothing is written.
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::NoResponse);
  EXPECT_EQ(host_->writes().size(), 3u);
  engine_->end_quarantine();
  host_->setAnswerFilter({});
  engine_->set_command_timeout(60000);  // answered now: no time-out however loaded the machine
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::Success);
}

TEST_F(RequestEngineTest, QuarantinePeriodZeroNeverQuarantines) {
  engine_->set_command_timeout(20);
  engine_->set_retries(9, 2, 0);
  host_->setAnswerFilter([](const Bytes&) { return false; });
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::NoResponse);
  EXPECT_FALSE(engine_->quarantined());
  EXPECT_EQ(host_->unresponsiveEvents(), 0);
}

// The engine's own retry delay: (10 << attempt, at most 5120) + a random 0..499 ms, of which
// it waits the share it was made with (held to 1..100 percent).
TEST_F(RequestEngineTest, RetryDelaysAreTheShareOfTheStandardOnesTheEngineWasMadeWith) {
  struct Case {
    uint32_t percent;
    int attempt;
    uint32_t random;
    uint32_t delay;
  };
  for (const Case& c : {Case{100, 0, 0, 10}, Case{100, 9, 499, 5619}, Case{100, 12, 0, 5120}, Case{25, 3, 20, 25},
                        Case{40, 12, 90, 2084}, Case{1, 9, 480, 56}, Case{0, 9, 480, 56}, Case{250, 1, 0, 20}}) {
    DeviceRequestEngine engine(*host_, immediate(), 0xB, c.percent);
    engine.set_random([&c](uint32_t lo, uint32_t hi) {
      EXPECT_EQ(lo, 0u);
      EXPECT_EQ(hi, 499u);
      return c.random;
    });
    EXPECT_EQ(engine.retry_delay(c.attempt), c.delay) << c.percent << "% attempt " << c.attempt;
  }
}

TEST_F(RequestEngineTest, DeviceAnsweringOnlyPingsFailsAfterTenAttempts) {
  std::vector<int> delays;
  std::mutex delaysMutex;
  engine_->set_retry_delay([&](int attempt) {
    std::lock_guard lock(delaysMutex);
    delays.push_back(attempt);
    return 0u;
  });
  host_->setAnswerFilter([](const Bytes& w) { return isPing(w); });
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::PingFirst)),
            ErrorCode::NoResponse);
  int commands = 0;
  for (const auto& w : host_->writes()) commands += w == getFeature(0xB) ? 1 : 0;
  EXPECT_EQ(commands, 10);
  EXPECT_EQ(delays, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_FALSE(engine_->quarantined());
}

// A request asked for one attempt takes the outcome of that attempt, for a device that
// stays silent as for one that answers only pings: it is written once, not retried, and
// the device is neither pinged nor quarantined for it. Answered, it succeeds as any other.
TEST_F(RequestEngineTest, ARequestOfOneAttemptIsWrittenOnceWhateverTheDeviceAnswers) {
  engine_->set_command_timeout(20);
  engine_->set_retry_delay([](int) { return 0u; });
  const struct {
    const char* name;
    std::function<bool(const Bytes&)> answered;
    ErrorCode outcome;
  } cases[] = {
      {"silent", [](const Bytes&) { return false; }, ErrorCode::NoResponse},
      {"answering only pings", [](const Bytes& w) { return isPing(w); }, ErrorCode::NoResponse},
      {"answering", nullptr, ErrorCode::Success},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = host_->writes().size();
    host_->setAnswerFilter(c.answered);
    EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::NoRetry)), c.outcome);
    const auto writes = host_->writes();
    ASSERT_EQ(writes.size(), before + 1) << "retried or pinged";
    EXPECT_EQ(writes.back(), getFeature(0xB));
    EXPECT_FALSE(engine_->quarantined());
    EXPECT_EQ(host_->unresponsiveEvents(), 0);
  }
}

TEST_F(RequestEngineTest, SoftwareIdSwitchesAfterAConflict) {
  struct Row {
    uint32_t start;
    uint32_t switched;
  };
  for (const Row row : {Row{3, 15}, Row{15, 14}}) {
    host_->attach(nullptr);
    host_->settle();
    engine_.reset();
    engine_ = host_->makeEngine(row.start);
    // Another program's answer with our software id, to a request we never sent.
    host_->inject({0x11, 0xFF, 0x01, static_cast<Byte>(0x10 | row.start), 0x03});
    host_->settle();
    const size_t before = host_->writes().size();
    EXPECT_EQ(outcome(engine_->send(getFeature(static_cast<uint8_t>(row.start)), Cached::No, {}, {}, 0,
                                    RequestOptions::None)),
              ErrorCode::Success);
    const auto writes = host_->writes();
    ASSERT_EQ(writes.size(), before + 2);
    EXPECT_EQ(writes[before], (Bytes{0x10, 0xFF, 0x00, static_cast<Byte>(0x10 | row.switched), 0x00, 0x00, 0x10}));
    EXPECT_EQ(writes[before + 1], getFeature(static_cast<uint8_t>(row.switched)));
    EXPECT_EQ(engine_->swid(), row.switched);
  }
}

TEST_F(RequestEngineTest, ReceiverEchoTurnsOnTheFlushWorkaround) {
  engine_->set_command_timeout(150);
  host_->setBusType(BusType::Tavrin);
  host_->setReceiverEcho(true);
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::Success);
  EXPECT_TRUE(engine_->brb_workaround());
  EXPECT_EQ(engine_->swid(), 0xBu);  // late answers to our own failed requests are no conflict
  EXPECT_EQ(host_->sentryTexts(), std::vector<std::string>{"buffered response detected"});
  const auto writes = host_->writes();
  ASSERT_GE(writes.size(), 2u);
  // Once on, every command is followed by the flush.
  EXPECT_EQ(writes.back(), (Bytes{0x00, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00}));
  EXPECT_EQ(writes[writes.size() - 2], getFeature(0xB));
  const size_t before = writes.size();
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::Success);
  EXPECT_EQ(host_->writes().size(), before + 2);
}

TEST_F(RequestEngineTest, ReceiverEchoIsIgnoredOffTheReceiverBus) {
  engine_->set_command_timeout(30);
  host_->setReceiverEcho(true);
  outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None));
  EXPECT_FALSE(engine_->brb_workaround());
}

TEST_F(RequestEngineTest, FastDisconnectMidWaitFailsTheRequest) {
  host_->holdTimeOuts(true);  // only the disconnection ends the wait
  host_->setAnswerFilter([](const Bytes&) { return false; });
  auto pending = engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None);
  while (host_->writes().empty()) std::this_thread::yield();
  engine_->onFastDisconnect();
  EXPECT_EQ(outcome(std::move(pending)), ErrorCode::NotConnected);
  // Later uncached requests fail at once; cached ones are still queued.
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::NotConnected);
}

// The link drops while a request waits and comes back before the waiting thread looks:
// the request fails as one the disconnection cut off, never succeeds with an empty answer
// (read as zeros), and the next request takes the device's own answer.
TEST_F(RequestEngineTest, ALinkThatDropsAndReturnsMidWaitLeavesNoEmptyAnswer) {
  host_->holdTimeOuts(true);  // only the disconnection ends the wait
  auto writes = std::make_shared<std::atomic<int>>(0);
  host_->setAnswerFilter([writes](const Bytes&) { return ++*writes > 1; });  // the first write goes unanswered
  // The write is held, so the drop and the return both come before the request waits.
  host_->holdWrites(true);
  auto pending = engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None);
  host_->waitForHeldWrite();
  engine_->onFastDisconnect();
  engine_->on_connected();
  host_->holdWrites(false);
  clear_last_error();
  const Bytes cutOff = get_and_catch(std::move(pending));
  EXPECT_EQ(errcode, ErrorCode::NotConnected);
  EXPECT_TRUE(cutOff.empty());
  clear_last_error();
  const Bytes response = get_and_catch(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None));
  ASSERT_EQ(response.size(), 20u) << error_code_name(errcode);
  EXPECT_EQ(Bytes(response.begin(), response.begin() + 7), (Bytes{0x11, 0xFF, 0x00, 0x0B, 0x01, 0x00, 0x00}));
}

TEST_F(RequestEngineTest, TeardownCompletesEveryFuture) {
  host_->holdTimeOuts(true);  // only the teardown ends the wait
  host_->setAnswerFilter([](const Bytes&) { return false; });
  std::vector<future<Bytes>> pending;
  for (int i = 0; i < 4; ++i) pending.push_back(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None));
  while (host_->writes().empty()) std::this_thread::yield();
  host_->attach(nullptr);
  host_->settle();
  engine_.reset();
  std::vector<ErrorCode> codes;
  for (auto& p : pending) codes.push_back(outcome(std::move(p)));
  // Every future has an outcome (a broken promise would escape get_and_catch): the
  // teardown cuts the connection first, so the requests end as not connected, or as
  // removed when they were still queued once the write thread stopped.
  for (ErrorCode code : codes) {
    EXPECT_TRUE(code == ErrorCode::NotConnected || code == ErrorCode::DeviceRemoved) << code;
  }
  EXPECT_EQ(host_->writes().size(), 1u);
}

// The library's shutdown: what waits behind the request under way ends unwritten, and the
// request under way gets no further try. One the device left unanswered ends at once, in
// the middle of its (here hour-long) delay before the next try; one on its first try still
// takes the answer that comes, or ends cancelled when none comes. Later requests are served.
TEST_F(RequestEngineTest, TheShutdownsCancellationEndsWhatWaitsForTheDevice) {
  // Feature 0x4242 answers Busy to its first request, then its parameters.
  auto calls = std::make_shared<std::atomic<int>>(0);
  sim::VextorFeature feature{0x4242, 0, 0, {}};
  feature.functions[1] = [calls](const sim::FunctionCall& c) -> sim::Answer {
    if ((*calls)++ == 0) return sim::vextor::Error::Busy;
    return sim::Bytes{c.param(0)};
  };
  const uint8_t index = model_->addFeature(std::move(feature));
  const Bytes busyFirst{0x10, 0xFF, index, 0x1B, 0x42};
  host_->setConfig(ConfigItem::IgnoreVxr20Busy, true);  // no ping between the tries
  engine_->set_command_timeout(20);
  struct Row {
    const char* name;
    bool triedAgain;  // the device answered Busy: the request waits for its next try
    bool answered;    // on its first try, whether its answer comes after the cancellation
    ErrorCode expected;
  };
  for (const Row& row : {Row{"tried again", true, false, ErrorCode::RequestCancelled},
                         Row{"first try answered", false, true, ErrorCode::Success},
                         Row{"first try unanswered", false, false, ErrorCode::RequestCancelled}}) {
    SCOPED_TRACE(row.name);
    *calls = row.triedAgain ? 0 : 1;
    engine_->set_retry_delay([](int) { return 3600u * 1000u; });
    host_->setAnswerFilter([answered = row.triedAgain || row.answered](const Bytes&) { return answered; });
    const size_t before = host_->writes().size();
    if (!row.triedAgain) host_->holdWrites(true);
    auto underWay = engine_->send(busyFirst, Cached::No, {}, {}, 0, RequestOptions::None);
    auto queued = engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None);
    if (row.triedAgain) {
      while (*calls == 0) std::this_thread::yield();  // the Busy answer came: it waits an hour
    } else {
      host_->waitForHeldWrite();
    }
    engine_->cancel_outstanding();
    host_->holdWrites(false);
    EXPECT_EQ(outcome(std::move(underWay)), row.expected);
    EXPECT_EQ(outcome(std::move(queued)), ErrorCode::RequestCancelled);
    EXPECT_EQ(host_->writes().size(), before + 1) << "a request was written after the cancellation";

    engine_->set_retry_delay([](int) { return 0u; });
    host_->setAnswerFilter({});
    engine_->set_command_timeout(60000);  // answered now: no time-out however loaded the machine
    EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::Success);
    engine_->set_command_timeout(20);
  }
}

TEST_F(RequestEngineTest, MergedRequestsRunOnceEachAndTheSupersededOneIsCancelled) {
  // Hold the write thread in its first write while three more requests are queued.
  host_->holdWrites(true);
  auto blocker = engine_->send({0x10, 0xFF, 0x01, 0x0B}, Cached::No, {}, {}, 0, RequestOptions::None);
  host_->waitForHeldWrite();
  auto always = [](const Bytes&, const Bytes&) { return true; };
  auto a = engine_->send({0x10, 0xFF, 0x00, 0x1B, 0, 0, 0x21}, Cached::No, {}, always, 0, RequestOptions::None);
  auto a2 = engine_->send({0x10, 0xFF, 0x00, 0x1B, 0, 0, 0x22}, Cached::No, {}, always, 0, RequestOptions::None);
  auto b = engine_->send({0x10, 0xFF, 0x00, 0x1B, 0, 0, 0x23}, Cached::No, {}, always, 0, RequestOptions::None);
  host_->holdWrites(false);
  EXPECT_EQ(outcome(std::move(blocker)), ErrorCode::Success);
  EXPECT_EQ(outcome(std::move(a2)), ErrorCode::RequestCancelled);
  EXPECT_EQ(a.get()[6], 0x23);
  EXPECT_EQ(b.get()[6], 0x23);
  // The superseded request never reached the device; the kept one carried the newest bytes.
  const auto writes = host_->writes();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[1][6], 0x23);
  EXPECT_EQ(writes[2][6], 0x23);
}

TEST_F(RequestEngineTest, BusyAnswersAreRetriedWithOrWithoutAPing) {
  // Feature 0x4242 at index 2 answers Busy once, then its parameters.
  auto busyOnce = std::make_shared<int>(0);
  sim::VextorFeature feature{0x4242, 0, 0, {}};
  feature.functions[1] = [busyOnce](const sim::FunctionCall& c) -> sim::Answer {
    if ((*busyOnce)++ % 2 == 0) return sim::vextor::Error::Busy;
    return sim::Bytes{c.param(0)};
  };
  const uint8_t index = model_->addFeature(std::move(feature));
  const Bytes request{0x10, 0xFF, index, 0x1B, 0x42};
  struct Row {
    bool ignoreBusy;
    std::vector<bool> pings;  // which writes are pings
  };
  for (const Row& row : {Row{true, {false, false}}, Row{false, {false, true, false}}}) {
    host_->setConfig(ConfigItem::IgnoreVxr20Busy, row.ignoreBusy);
    const size_t before = host_->writes().size();
    EXPECT_EQ(outcome(engine_->send(request, Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::Success);
    const auto writes = host_->writes();
    std::vector<bool> pings;
    for (size_t i = before; i < writes.size(); ++i) pings.push_back(isPing(writes[i]));
    EXPECT_EQ(pings, row.pings) << "ignore busy " << row.ignoreBusy;
  }
}

TEST_F(RequestEngineTest, EmptyRequestCompletesWithoutTraffic) {
  const Bytes answer = engine_->send({}, Cached::No, {}, {}, 0, RequestOptions::None).get();
  EXPECT_TRUE(answer.empty());
  EXPECT_TRUE(host_->writes().empty());
}

TEST_F(RequestEngineTest, OtherSoftwaresPingWithValueZeroChangesNoStamp) {
  host_->inject({0x11, 0xFF, 0x00, 0x1B, 0x04, 0x02, 0x00});
  host_->inject({0x11, 0xFF, 0x05, 0x13, 0x01});
  host_->settle();
  EXPECT_EQ(host_->classifications(), (std::vector<IIDevice::ReportType>{IIDevice::ReportType::OtherSoftware,
                                                                        IIDevice::ReportType::OtherSoftware}));
  EXPECT_EQ(engine_->swid_conflicts().count(), 1);
  EXPECT_EQ(engine_->swid_conflicts().stamps()[3], 1);
  EXPECT_EQ(engine_->swid(), 0xBu);
}

TEST_F(RequestEngineTest, ReportsAreClassifiedByTheirHeader) {
  struct Row {
    Bytes report;
    IIDevice::ReportType type;
  };
  const Row rows[] = {
      {{0x10, 0x03, 0x41, 0x04, 0xA1}, IIDevice::ReportType::Notification},   // receiver notification
      {{0x11, 0x02, 0x05, 0x1B}, IIDevice::ReportType::OtherDevice},          // another device index
      {{0x11, 0xFF, 0x06, 0x00, 0x01}, IIDevice::ReportType::OtherSoftware},  // notification of no loaded feature
  };
  for (const Row& row : rows) host_->inject(row.report);
  host_->settle();
  std::vector<IIDevice::ReportType> expected;
  for (const Row& row : rows) expected.push_back(row.type);
  EXPECT_EQ(host_->classifications(), expected);
}

TEST_F(RequestEngineTest, NoReplyRequestsSucceedOnceWritten) {
  host_->setAnswerFilter([](const Bytes&) { return false; });
  engine_->sendCommandNoReply({0x10, 0xFF, 0x01, 0x1B, 0x05}).get();
  EXPECT_EQ(host_->writes().size(), 1u);
}

// With SystemCommandMutex on, each attempt holds the system-wide lock named after the
// device's path (shared with other programs); without it none is taken.
TEST_F(RequestEngineTest, SystemCommandMutexIsHeldOverEachAttempt) {
  NamedMutex observer("sim:engine", 0, false);
  if (observer.semid() < 0) GTEST_SKIP() << "no System V semaphores on this machine";
  auto value = [&] { return ::semctl(observer.semid(), 0, GETVAL); };
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    host_->setConfig(ConfigItem::SystemCommandMutex, on);
    host_->holdWrites(true);
    auto pending = engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None);
    host_->waitForHeldWrite();
    EXPECT_EQ(value(), on ? 0 : 1) << "held while the attempt writes";
    host_->holdWrites(false);
    EXPECT_EQ(outcome(std::move(pending)), ErrorCode::Success);
    EXPECT_EQ(value(), 1) << "released when the attempt ends";
  }
}

// A request that got no response has the firmware checked before the next attempt.
TEST_F(RequestEngineTest, NoResponseMakesTheFirmwareCheckDue) {
  engine_->set_retries(1, 5, 0);
  engine_->set_command_timeout(50);
  host_->setAnswerFilter([](const Bytes& w) { return isPing(w); });
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::NoResponse);
  EXPECT_GE(host_->firmwareChecksRequested(), 1);
}

// A device that answers a request sent without waiting for its reply: the late answer
// carries our software id but is ours, so no switch and no ping follow.
TEST_F(RequestEngineTest, AnAnswerToANoReplyRequestIsNoConflict) {
  EXPECT_EQ(outcome(engine_->sendCommandNoReply(getFeature(0xB)).then([](future<void> f) { f.get(); return Bytes{}; },
                                                                      "as bytes")),
            ErrorCode::Success);
  host_->settle();
  EXPECT_EQ(outcome(engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None)), ErrorCode::Success);
  EXPECT_EQ(host_->writes().size(), 2u) << "no ping in between";
  EXPECT_EQ(engine_->swid(), 0xBu);
}

// An attempt that went unanswered asks for the connection to be verified before the next
// write, unless the device connected again while it waited: that connect is newer news.
TEST_F(RequestEngineTest, UnansweredRequestAsksForVerificationUnlessAConnectCameMeanwhile) {
  engine_->set_retries(0, 0, 0);
  host_->setAnswerFilter([](const Bytes&) { return false; });
  for (const bool connectMeanwhile : {false, true}) {
    SCOPED_TRACE(connectMeanwhile ? "connect while waiting" : "no connect");
    const size_t writesBefore = host_->writes().size();
    host_->holdTimeOuts(true);  // the wait lasts until the connect came
    auto pending = engine_->send(getFeature(0xB), Cached::No, {}, {}, 0, RequestOptions::None);
    while (host_->writes().size() == writesBefore) std::this_thread::yield();
    if (connectMeanwhile) engine_->on_connected();
    host_->holdTimeOuts(false);
    EXPECT_EQ(outcome(std::move(pending)), ErrorCode::NoResponse);
    EXPECT_EQ(engine_->take_need_verify_connect(), !connectMeanwhile);
  }
}

}  // namespace
}  // namespace vurov
