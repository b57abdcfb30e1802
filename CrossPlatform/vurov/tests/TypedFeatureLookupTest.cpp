// The typed feature lookup: its two forms over a device whose lookup by type answers what
// the test says, with the cast lines and error statuses each case must give.
#include <gtest/gtest.h>

#include <optional>

#include "CrossPlatform/vurov/Source/Feature0001FeatureSet.h"
#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "CrossPlatform/vurov/Source/TypedFeatureLookup.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"

namespace vurov {
namespace {

// A device whose lookup by type completes at once with a set object or failure.
class AnsweringDevice : public IFeatureTypeLookup {
 public:
  future<std::shared_ptr<IFeature>> feature_by_type_async(std::type_index type) override {
    asked = type;
    if (failure) return make_exceptional_future<std::shared_ptr<IFeature>>(*failure);
    return make_ready_future(answer);
  }
  std::shared_ptr<IFeature> answer;
  std::optional<VurovException> failure;
  std::optional<std::type_index> asked;
};

std::shared_ptr<IFeature> firmware_info_feature() {
  return Feature::create_feature(0x0003, 3, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20)->as_ifeature();
}

TEST(TypedFeatureLookupTest, FoundFeatureSharesOwnershipWithTheDevice) {
  AnsweringDevice device;
  device.answer = firmware_info_feature();
  auto typed = feature_async<IFeature0003FirmwareInfo>(device).get();
  ASSERT_TRUE(typed);
  EXPECT_EQ(*device.asked, std::type_index(typeid(IFeature0003FirmwareInfo)));
  EXPECT_EQ(dynamic_cast<IFeature*>(typed.get()), device.answer.get());
  EXPECT_EQ(device.answer.use_count(), 2);

  errcode = ErrorCode::NoResponse;
  auto waited = feature<IFeature0003FirmwareInfo>(device);
  EXPECT_TRUE(waited);
  EXPECT_EQ(errcode, ErrorCode::Success);
}

TEST(TypedFeatureLookupTest, FailedLookupPassesThroughWithoutCastLine) {
  for (ErrorCode code : {ErrorCode::FeatureNotPresent, ErrorCode::NotVxr20}) {
    AnsweringDevice device;
    device.failure = VurovException(code);
    testing::TraceRecorder trace;
    auto future_form = feature_async<IFeature0001FeatureSet>(device);
    try {
      future_form.get();
      ADD_FAILURE() << "no failure";
    } catch (const VurovException& e) {
      EXPECT_EQ(e.status().code(), code);
    }
    EXPECT_EQ(feature<IFeature0003FirmwareInfo>(device), nullptr);
    EXPECT_EQ(errcode, code);
    EXPECT_EQ(trace.count("cannot cast"), 0);
  }
}

TEST(TypedFeatureLookupTest, FeatureOfAnotherClassLogsOneLineAndFails) {
  AnsweringDevice device;
  device.answer = firmware_info_feature();
  {
    testing::TraceRecorder trace;
    try {
      feature_async<IFeature0001FeatureSet>(device).get();
      ADD_FAILURE() << "no failure";
    } catch (const VurovException& e) {
      EXPECT_EQ(e.status().code(), ErrorCode::Failure);
      EXPECT_STREQ(e.status().str(), "cannot cast feature to proper type");
    }
    const IFeature& object = *device.answer;
    EXPECT_EQ(trace.count(std::string("cannot cast feature type ") + typeid(object).name() + " to " +
                          typeid(IFeature0001FeatureSet).name()),
              1);
  }
  testing::TraceRecorder trace;
  EXPECT_EQ(feature<IFeature0001FeatureSet>(device), nullptr);
  EXPECT_EQ(errcode, ErrorCode::Failure);
  EXPECT_STREQ(errcode_str, "cannot cast feature to proper type");
  EXPECT_EQ(errcode_sys, 0u);
  EXPECT_EQ(trace.count("cannot cast feature type"), 1);
}

TEST(TypedFeatureLookupTest, NullFeatureFailsTheFutureButNotTheWaitingForm) {
  AnsweringDevice device;
  testing::TraceRecorder trace;
  EXPECT_THROW(feature_async<IFeature0003FirmwareInfo>(device).get(), VurovExceptionFailure);
  EXPECT_EQ(trace.count(std::string("cannot cast null feature to ") + typeid(IFeature0003FirmwareInfo).name()), 1);

  EXPECT_EQ(feature<IFeature0003FirmwareInfo>(device), nullptr);
  EXPECT_EQ(errcode, ErrorCode::Success);
  EXPECT_EQ(trace.count("cannot cast null feature"), 1);
}

}  // namespace
}  // namespace vurov
