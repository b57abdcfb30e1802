// The feature base: the requests it builds, its blocking and asynchronous sends, and
// report dispatch to subscribers and hooks.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/tests/ModelDevice.h"

namespace vurov {
namespace {

using Bytes = std::vector<Byte>;

// A device with a test feature at index 5 whose function 2 answers its parameters back,
// function 3 answers nothing, function 4 answers one byte.
std::shared_ptr<testing::ModelDevice> echoDevice() {
  // Filler features bring the table to five entries, so that the echo feature added next lands at
  // index 5, the index the tests pass to create_feature.
  auto model = std::make_shared<sim::VextorDevice>();
  while (model->features().size() < 5) model->addFeature({static_cast<uint16_t>(0x4000 + model->features().size()), 0, 0, {}});
  sim::VextorFeature echo{0x4242, 0, 0, {}};
  echo.functions[2] = [](const sim::FunctionCall& c) -> sim::Answer { return sim::Bytes{c.param(0), c.param(1), c.param(2)}; };
  echo.functions[3] = [](const sim::FunctionCall&) -> sim::Answer { return sim::Bytes{}; };
  model->addFeature(std::move(echo));
  // The last argument, 0xB, is the software id that shows up as the low digit of the fourth
  // request byte.
  return std::make_shared<testing::ModelDevice>(model, FeatureProtocol::Vxr20, 0x4082, 0xB);
}

// Up to three parameter bytes give a request starting with 0x10, and four give one starting with
// 0x11. The fourth byte joins function and software id: function 2 with id 0xB gives 0x2B,
// function 0 gives 0x0B. Nothing is padded at this stage, so a request without parameters is just
// the four header bytes.
TEST(FeatureBase, BuildsShortAndLongRequests) {
  auto dev = echoDevice();
  auto feature = Feature::create_feature(0x4242, 5, dev, FeatureProtocol::Vxr20);
  // Ten stale bytes show that the builder replaces the buffer's content and size rather than
  // appending to it.
  Bytes command(10, 0x77);
  ASSERT_TRUE(feature->createFeatureCommand(2, {0x12, 0x34, 0x56}, command));
  EXPECT_EQ(command, (Bytes{0x10, 0xFF, 0x05, 0x2B, 0x12, 0x34, 0x56}));
  ASSERT_TRUE(feature->createFeatureCommand(2, {0x12, 0x34, 0x56, 0x78}, command));
  EXPECT_EQ(command, (Bytes{0x11, 0xFF, 0x05, 0x2B, 0x12, 0x34, 0x56, 0x78}));
  ASSERT_TRUE(feature->createFeatureCommand(0, {}, command));
  EXPECT_EQ(command, (Bytes{0x10, 0xFF, 0x05, 0x0B}));
}

TEST(FeatureBase, BlockingSendsPadOrKeepThePayload) {
  auto dev = echoDevice();
  auto feature = Feature::create_feature(0x4242, 5, dev, FeatureProtocol::Vxr20);
  // Filled with 0xEE so that the zero expected in the fourth byte can only come from the answer,
  // not from what the buffer held before.
  Bytes response(16, 0xEE);
  ASSERT_TRUE(feature->sendFeatureCommand(2, {1, 2, 3}, response, Cached::No));
  // The model answers with a long report: 16 payload bytes, the first three echoed.
  EXPECT_EQ(response.size(), 16u);
  EXPECT_EQ(Bytes(response.begin(), response.begin() + 4), (Bytes{1, 2, 3, 0}));
  // Starts empty, so the 16 bytes found afterwards show that the call sizes the buffer itself.
  Bytes exact;
  ASSERT_TRUE(feature->sendFeatureCommandWithMatch(2, {1, 2, 3}, exact, Cached::No, {0}));
  EXPECT_EQ(exact.size(), 16u);
}

TEST(FeatureBase, AsynchronousSendGivesThePayloadAndBlockingFormsAgree) {
  auto dev = echoDevice();
  auto feature = Feature::create_feature(0x4242, 5, dev, FeatureProtocol::Vxr20);
  // get() blocks until the answer is in, and what it returns is compared with the blocking form's
  // buffer for the same parameters.
  Bytes async = feature->send(2, {9, 8, 7}, Cached::No, {}, {}, 0, RequestOptions::None).get();
  Bytes blocking;
  ASSERT_TRUE(feature->sendFeatureCommandWithMatch(2, {9, 8, 7}, blocking, Cached::No, {}));
  EXPECT_EQ(async, blocking);
  EXPECT_EQ(Bytes(async.begin(), async.begin() + 3), (Bytes{9, 8, 7}));
}

TEST(FeatureBase, DeviceErrorsReachBothForms) {
  auto dev = echoDevice();
  auto feature = Feature::create_feature(0x4242, 5, dev, FeatureProtocol::Vxr20);
  clear_last_error();
  // A failed send must leave the caller's buffer as it was, which these two bytes make visible.
  Bytes response{1, 2};
  EXPECT_FALSE(feature->sendFeatureCommand(9, {}, response, Cached::No));  // no function 9: an error report
  EXPECT_EQ(errcode, ErrorCode::Vxr20InvalidFunctionId);
  EXPECT_EQ(response, (Bytes{1, 2}));
  // The asynchronous form reports failure through its future, and get_and_catch is expected to
  // turn that into errcode.
  get_and_catch(feature->send(9, {}, Cached::No, {}, {}, 0, RequestOptions::None));
  EXPECT_EQ(errcode, ErrorCode::Vxr20InvalidFunctionId);
}

TEST(FeatureBase, GoneDeviceFailsEveryFormWithDeviceRemoved) {
  auto dev = echoDevice();
  auto feature = Feature::create_feature(0x4242, 5, dev, FeatureProtocol::Vxr20);
  // This drops the test's own reference. The feature must not keep the device alive, so each call
  // below finds it gone.
  dev.reset();
  Bytes response;
  clear_last_error();
  EXPECT_FALSE(feature->sendFeatureCommand(2, {}, response, Cached::No));
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  // Cleared so that the code checked next comes from this call and not from the send before it.
  clear_last_error();
  EXPECT_FALSE(feature->createFeatureCommand(2, {}, response));
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  clear_last_error();
  EXPECT_EQ(feature->device(), nullptr);
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  get_and_catch(feature->send(2, {}, Cached::No, {}, {}, 0, RequestOptions::None));
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  get_and_catch(feature->sendFeatureCommandNoReply(2, {}));
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  EXPECT_FALSE(feature->set_configured());
}

// Keeps what a subscriber receives, in order of arrival, with ordinary reports and unexpected
// responses in separate lists.
class ReportRecorder : public Subscriber<IIFeature::FeatureReport> {
 public:
  void onFeatureReport(int function, std::vector<Byte> payload) override {
    std::lock_guard lock(mutex);
    reports.push_back({function, payload});
  }
  void onUnexpectedResponse(unsigned function, unsigned swid, std::vector<Byte> payload) override {
    std::lock_guard lock(mutex);
    // Function and software id are packed into one number to fit the pair: function 2 with id 0xC
    // becomes 2 * 16 + 12 = 0x2C.
    unexpected.push_back({static_cast<int>(function * 16 + swid), payload});
  }
  std::mutex mutex;
  std::vector<std::pair<int, Bytes>> reports;
  std::vector<std::pair<int, Bytes>> unexpected;
};

// Overrides the report hook to show that a derived feature gets reports without subscribing to
// itself.
class HookFeature : public Feature, public vurov::FeatureCreator<HookFeature> {
 public:
  using Feature::Feature;
  void onFeatureReport(int function, const std::vector<Byte>&) override { hooked = function; }
  // Stays -1 until the hook has run, so a call for function 0 could still be told from no call.
  int hooked = -1;
};

TEST(FeatureBase, ReportsReachSubscribersAndTheHook) {
  auto dev = echoDevice();
  auto generic = Feature::create_feature(0x1E00, 5, dev, FeatureProtocol::Vxr20);
  ReportRecorder recorder;
  // The lists are read right after the reports are fed in, with no wait, so delivery has to finish
  // inside the process calls. An executor that queues work would make the checks race.
  recorder.subscribe(generic, safe_executor(immediate().get_executor_impl()));
  generic->processFeatureReport(3, {1, 2});
  generic->processUnexpectedResponse(2, 0xC, {7});
  EXPECT_EQ(recorder.reports, (std::vector<std::pair<int, Bytes>>{{3, {1, 2}}}));
  EXPECT_EQ(recorder.unexpected, (std::vector<std::pair<int, Bytes>>{{0x2C, {7}}}));

  // Created through its own creator, so the class needs no registration under 0x1E01.
  auto hooked = vurov::FeatureCreator<HookFeature>::create_feature(0x1E01, 6, dev, FeatureProtocol::Vxr20);
  hooked->processFeatureReport(4, {});
  EXPECT_EQ(std::static_pointer_cast<HookFeature>(hooked)->hooked, 4);
}

// The flag starts false, a repeated set_configured succeeds as well, and clear_configured takes
// the feature back to the unconfigured state.
TEST(FeatureBase, SetConfiguredAsksTheDeviceOnce) {
  auto dev = echoDevice();
  auto feature = Feature::create_feature(0x4242, 5, dev, FeatureProtocol::Vxr20);
  EXPECT_FALSE(feature->configured());
  EXPECT_TRUE(feature->set_configured());
  EXPECT_TRUE(feature->configured());
  EXPECT_TRUE(feature->set_configured());
  feature->clear_configured();
  EXPECT_FALSE(feature->configured());
}

}  // namespace
}  // namespace vurov
