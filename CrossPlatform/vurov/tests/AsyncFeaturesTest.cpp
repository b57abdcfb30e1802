// The least of features 0x0020 and 0x1D4B that the device's operations need: the cookie
// requests on the wire, and wireless-status reports turned into events.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/Feature0020ConfigChange.h"
#include "CrossPlatform/vurov/Source/Feature1D4BWirelessStatus.h"
#include "CrossPlatform/vurov/Source/VextorReport.h"
#include "CrossPlatform/vurov/tests/ModelDevice.h"
#include "Simulator/ConfigChangeFeature.h"

namespace vurov {
namespace {

using Bytes = std::vector<Byte>;

// Each call is waited for with get() before the next one, so the requests go out as read, write,
// read, and sent[0] to sent[2] can be checked by position.
TEST(ConfigChangeFeature, CookieIsReadAndWrittenHighByteFirstAndNeverCached) {
  auto model = std::make_shared<sim::VextorDevice>();
  auto store = std::make_shared<sim::CookieStore>();
  const Byte index = model->addFeature(sim::configChangeFeature(store));
  auto dev = std::make_shared<testing::ModelDevice>(model, FeatureProtocol::Vxr20);
  auto feature = std::dynamic_pointer_cast<IFeature0020ConfigChange>(
      Feature::create_feature(0x0020, index, dev, FeatureProtocol::Vxr20));
  ASSERT_TRUE(feature);

  EXPECT_EQ(feature->GetCookie().get().cookie, 0);
  feature->SetComplete(0xBE1F).get();
  EXPECT_EQ(store->writes(), (std::vector<uint16_t>{0xBE1F}));
  EXPECT_EQ(feature->GetCookie().get().cookie, 0xBE1F);

  const auto sent = dev->sent();
  ASSERT_EQ(sent.size(), 3u);
  // 0xBE1F travels as 0xBE and then 0x1F. The upper four bits of command byte 3 tell the write (1)
  // from the read (0).
  EXPECT_EQ(vextor::payload_of(sent[1].command).at(0), 0xBE);
  EXPECT_EQ(vextor::payload_of(sent[1].command).at(1), 0x1F);
  EXPECT_EQ(sent[1].command[3] >> 4, 1);
  EXPECT_EQ(sent[0].command[3] >> 4, 0);
  for (const auto& s : sent) EXPECT_EQ(s.cached, Cached::No);
  // Three requests counted by the model show that the second read reached the device too.
  EXPECT_EQ(dev->modelRequests(), 3u);
}

class RecordingSubscriber : public Subscriber<IIFeature1D4BWirelessStatus::Report> {
 public:
  void onWirelessStatusEvent(bool reconnect, bool config_needed, bool powerswitch) override {
    events.emplace_back(reconnect, config_needed, powerswitch);
  }
  std::vector<std::tuple<bool, bool, bool>> events;
};

TEST(WirelessStatusFeature, ReportsBecomeEventsWithFlagsFromTheFirstThreeBytes) {
  // The feature is made without a device, which is enough here because the reports are handed
  // straight to processFeatureReport.
  auto feature = std::dynamic_pointer_cast<Feature1D4BWirelessStatus>(
      Feature::create_feature(0x1D4B, 5, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20));
  ASSERT_TRUE(feature);
  RecordingSubscriber subscriber;
  std::shared_ptr<Producer<IIFeature1D4BWirelessStatus::Report>> producer = feature;
  subscriber.subscribe(producer, safe_executor(immediate().get_executor_impl()));
  // A second entry for the same subscriber would double the events and break the size check of 1
  // below.
  subscriber.subscribe(producer, safe_executor(immediate().get_executor_impl()));  // once only

  // A flag is set by the value 1 and not by just any nonzero byte, so {2, 2, 2} gives three false
  // flags. Bytes after the third are ignored, as the 9 shows.
  struct Case {
    Bytes payload;
    std::tuple<bool, bool, bool> event;
  } cases[] = {
      {{1, 0, 0}, {true, false, false}},
      {{0, 1, 0, 9}, {false, true, false}},
      {{0, 0, 1}, {false, false, true}},
      {{2, 2, 2}, {false, false, false}},
  };
  for (const auto& c : cases) {
    subscriber.events.clear();
    feature->processFeatureReport(0, c.payload);
    ASSERT_EQ(subscriber.events.size(), 1u);
    EXPECT_EQ(subscriber.events[0], c.event);
  }

  subscriber.events.clear();
  clear_last_error();
  // Two bytes are one short of the three flags. The error is cleared first so that the code seen
  // here comes from this report.
  feature->processFeatureReport(0, {1, 1});
  EXPECT_TRUE(subscriber.events.empty());
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
}

}  // namespace
}  // namespace vurov
