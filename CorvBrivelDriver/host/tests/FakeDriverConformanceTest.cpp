// The fake driver is the agent's model of the driver host: one client script, run against
// both, gets the same answers (success or not, outputs) and the same records (type and
// payload; the time stamps are each side's own).

#include <gtest/gtest.h>

#include "CorvBrivelDriver/layouts/FeatureStruct.h"
#include "Mac/Driver/FakeDriver.h"
#include "CorvBrivelDriver/host/tests/HostRig.h"

namespace driverhost::testing {
namespace {

using sim::legacy::BluetoothModel;

// One call of the script. A non-empty `structure` makes it a struct call, and `scalars` and
// `outputs` are then not used; otherwise it goes out as a scalar call, even with no scalars, as
// "close" does.
struct Step {
  const char* what;
  uint32_t selector;
  std::vector<uint64_t> scalars;
  std::vector<uint8_t> structure;
  size_t outputs = 0;
};

// The payload must fit `request.payload`, as the copy goes by the vector's length alone. For
// {0x5A, 0xA5} `count` is 2 and the two bytes fill the start of the payload.
std::vector<uint8_t> featureRequest(uint16_t featureId, uint8_t function, std::vector<uint8_t> payload) {
  corvdrv::LLVextor20FeatureStruct request;
  request.status = corvdrv::kStatusRequest;
  request.featureId = featureId;
  request.function = function;
  request.count = static_cast<uint8_t>(payload.size());
  std::copy(payload.begin(), payload.end(), request.payload);
  const auto bytes = corvdrv::featureStructBytes(request);
  return {bytes.begin(), bytes.end()};
}

// The agent's own calls, in the order it makes them on a touch-capable mouse.
const std::vector<Step>& script() {
  // Static, so the returned reference stays valid and both runs and the comparison index the same
  // steps.
  static const std::vector<Step> steps = {
      {"version", 0, {}, {}, 1},
      {"open, seizing", 1, {1}, {}},
      {"root feature", 5, {0x0000}, {}},
      {"a present feature", 5, {0x1000}, {}},
      {"an absent feature", 5, {0x1234}, {}},
      {"a request to a present feature", 6, {}, featureRequest(0x1000, 1, {0x5A, 0xA5})},
      {"pointer resolution", 7, {800 * 65536}, {}},
      {"wheel resolution", 10, {16 * 65536}, {}},
      {"mouse button", 15, {1, 1}, {}},
      {"mouse button up", 15, {1, 0}, {}},
      {"mouse wheel", 19, {1, 0, 0, 0}, {}},
      {"touch mode", 26, {3}, {}},
      {"disable mouse buttons", 27, {2, 0}, {}},
      {"wheel on", 28, {0}, {}},
      {"swap buttons", 29, {1}, {}},
      {"invert wheel", 30, {1}, {}},
      {"speed multiplier", 32, {65536}, {}},
      {"a selector beyond the table", 33, {}, {}},
      {"close", 2, {}, {}},
  };
  return steps;
}

// What one side gave back. `answers` has one entry for each step answered, in script order, so its
// index is also the step's index.
struct Outcome {
  std::vector<std::pair<bool, std::vector<uint64_t>>> answers;  // success, outputs
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> records;  // type, payload
};

// The records are asked for once the service is open, as the agent does.
Outcome run(driverclient::Connection& connection, const std::function<void()>& settle) {
  Outcome outcome;
  // The callback adds one record each time it is called with a full one. A failure or another
  // number of scalars is dropped, which also keeps the copy into `words` within its bounds.
  auto askForRecords = [&] {
    connection.callAsync(31, [&](int result, std::span<const uint64_t> scalars) {
      if (result != driverclient::kSuccess || scalars.size() != driverclient::kRecordScalars) return;
      std::array<uint64_t, driverclient::kRecordScalars> words{};
      std::copy(scalars.begin(), scalars.end(), words.begin());
      const auto record = driverclient::recordFromScalars(words);
      const auto payload = driverclient::recordPayload(record);
      outcome.records.emplace_back(driverclient::recordType(record),
                                   std::vector<uint8_t>(payload.begin(), payload.end()));
    });
  };
  for (const auto& step : script()) {
    if (!step.structure.empty()) {
      // The result is the call's return value, so this answer is stored before `settle` runs and
      // has no outputs to compare.
      outcome.answers.emplace_back(connection.callStruct(step.selector, step.structure) == driverclient::kSuccess,
                                   std::vector<uint64_t>{});
    } else {
      // The answer is stored only when the reply's callback runs. A reply that never comes leaves
      // `answers` one short.
      connection.sendScalar(step.selector, step.scalars, step.outputs, [&](int result, std::span<const uint64_t> out) {
        outcome.answers.emplace_back(result == driverclient::kSuccess, std::vector<uint64_t>(out.begin(), out.end()));
      });
    }
    // Letting each reply arrive before the next step is sent keeps the answers in script order.
    settle();
    // Selector 1 is the open step. Asking here, before the root feature query, has the callback in
    // place for the records of every later step.
    if (step.selector == 1) askForRecords();
  }
  return outcome;
}

TEST(FakeDriverConformanceTest, TheFakeDriverAnswersTheAgentsScriptAsTheHostDoes) {
  HostRig rig;
  const HidNode node = rig.startWith(BluetoothModel::TouchMouseB);
  AgentSide host = rig.connect(node);
  ASSERT_TRUE(host.connection);
  const Outcome hosted = run(*host.connection, [&] { rig.settle(); });

  // The fake runs on a loop of its own, so its `settle` turns this loop and not the rig's.
  runloop::ManualRunLoop loop;
  auto fake = std::make_shared<driverclient::FakeDriver>(
      loop, sim::legacy::vextorModel(BluetoothModel::TouchMouseB), driverclient::FakeDriver::Script{});
  auto connection = fake->open();
  ASSERT_TRUE(connection);
  const Outcome modelled = run(*connection, [&] { loop.runUntilIdle(); });

  // Fatal checks, because the loop below reads an answer for every step and a missing one would
  // put it out of range.
  ASSERT_EQ(hosted.answers.size(), script().size());
  ASSERT_EQ(modelled.answers.size(), script().size());
  for (size_t i = 0; i < script().size(); ++i) {
    SCOPED_TRACE(script()[i].what);
    EXPECT_EQ(hosted.answers[i], modelled.answers[i]);
  }
  // Records of the Vextor 2.0 exchange: presence answers and the feature's answer.
  auto vextorRecords = [](const Outcome& o) {
    // Records of other types are left out of the comparison, so the two sides may differ in those.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
    for (const auto& r : o.records)
      if (r.first == 51 || r.first == 52) out.push_back(r);
    return out;
  };
  const auto hostRecords = vextorRecords(hosted);
  const auto fakeRecords = vextorRecords(modelled);
  ASSERT_EQ(hostRecords.size(), fakeRecords.size());
  for (size_t i = 0; i < hostRecords.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hostRecords[i].first, fakeRecords[i].first);
    // Takes its bytes by value, so blanking them leaves the stored record as it was. In type 51
    // bytes 0 to 7 become zero and the comparison starts to matter at byte 8; type 52 is compared
    // whole.
    auto payload = [](std::vector<uint8_t> p, uint32_t type) {
      if (type == 51) std::fill(p.begin(), p.begin() + 8, 0);  // the answer's own time stamp
      return p;
    };
    EXPECT_EQ(payload(hostRecords[i].second, hostRecords[i].first), payload(fakeRecords[i].second, fakeRecords[i].first));
  }
}

}  // namespace
}  // namespace driverhost::testing
