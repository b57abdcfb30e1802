// Change host (0x1814) and hosts information (0x1815) against the simulated device's host
// slots over the HID layer.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature1814ChangeHost.h"
#include "CrossPlatform/vurov/Source/Feature1815HostsInfos.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/HostFeatures.h"

namespace vurov::testing {
namespace {

class HostFeaturesTest : public FeatureRig {
 protected:
  std::shared_ptr<sim::Guarded<sim::HostSlots>> hosts = std::make_shared<sim::Guarded<sim::HostSlots>>();
  void serveHosts(uint8_t reportId = 0x11) {
    hosts->change([](sim::HostSlots& h) {
      h.slots.resize(3);
      h.current = 1;
      h.flags = 0x05;
      h.capabilityMask = 0x8001;
      h.slots[0] = {1, 2, 1, "corvane-desk", 40, 1, 13, 0x0102, 0x0304, 0};
      h.slots[1] = {1, 5, 2, "a laptop with a long name", 40, 2, 11, 0, 0, 7};
    });
    deviceWith({sim::changeHostFeature(hosts), sim::hostsInfosFeature(hosts)}, reportId);
  }
};

class CookieChanges : public Recorder<IIFeature1814ChangeHost::CookieChange> {
 public:
  void onCookieChange(std::shared_ptr<IDevice> device, short host, short cookie) override {
    log.add((device ? "device " : "none ") + std::to_string(host) + " " + std::to_string(cookie));
  }
};

TEST_F(HostFeaturesTest, ChangeHostInfoSwitchAndCookies) {
  serveHosts();
  auto change = featureOf<IFeature1814ChangeHost>(0x1814);
  ASSERT_TRUE(change);
  short count = 0, current = 0, flags = 0;
  ASSERT_TRUE(change->GetHostInfo(&count, &current, &flags));
  EXPECT_EQ((std::vector<short>{count, current, flags}), (std::vector<short>{3, 1, 5}));

  CookieChanges events;
  events.listenTo(change);
  const size_t from = mark();
  ASSERT_TRUE(change->SetCookie(2, 0x107));  // the low byte goes out
  EXPECT_FALSE(change->SetCookie(9, 1));     // no slot 9: nothing published
  EXPECT_EQ(events.log.waitFor(1), std::vector<std::string>{"device 2 263"});

  short cookies[16] = {};
  short capacity = 16;
  ASSERT_TRUE(change->GetCookies(&capacity, cookies));
  EXPECT_EQ(capacity, 16);  // a long answer: sixteen cookie bytes, three slots' and padding
  EXPECT_EQ((std::vector<short>{cookies[0], cookies[1], cookies[2]}), (std::vector<short>{0, 7, 7}));
  short small = 8;
  EXPECT_FALSE(change->GetCookies(&small, cookies));
  EXPECT_EQ(small, 8);
  short none = 0;
  const size_t beforeNone = mark();
  EXPECT_FALSE(change->GetCookies(&none, cookies));
  EXPECT_TRUE(requests(beforeNone).empty());

  ASSERT_TRUE(change->SetCurrentHost(2, true));
  ASSERT_TRUE(change->SetCurrentHost(0, false));
  EXPECT_TRUE(eventually([&] { return hosts->get().switches.size() == 2; }));
  EXPECT_EQ(hosts->get().switches, (std::vector<uint8_t>{2, 0}));
  EXPECT_EQ(requests(from), (std::vector<std::string>{"3 0207", "3 0901", "2 ", "2 ", "1 02", "1 "}));
}

TEST_F(HostFeaturesTest, ShortHostInfoIsCompletedAndADeviceNotificationIsNoCookieChange) {
  serveHosts(0x10);
  auto change = featureOf<IFeature1814ChangeHost>(0x1814);
  ASSERT_TRUE(change);
  short cookies[16] = {};
  short capacity = 16;
  ASSERT_TRUE(change->GetCookies(&capacity, cookies));
  EXPECT_EQ(capacity, 3);  // a short answer carries three cookies
  CookieChanges events;
  events.listenTo(change);
  notify(0x1814, 0, {1, 2, 3});
  ASSERT_TRUE(change->SetCookie(0, 1));
  EXPECT_EQ(events.log.waitFor(1), std::vector<std::string>{"device 0 1"});
}

TEST_F(HostFeaturesTest, HostsInformationGetters) {
  serveHosts();
  auto infos = featureOf<IFeature1815HostsInfos>(0x1815);
  ASSERT_TRUE(infos);
  int mask = 0;
  short count = 0, current = 0;
  ASSERT_TRUE(infos->GetFeatureInfos(&mask, &count, &current));
  EXPECT_EQ(mask, -32767);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(current, 1);
  short index = -1, status = -1, bus = -1, pages = -1, length = -1, maxLength = -1;
  ASSERT_TRUE(infos->GetHostInfos(1, &index, &status, &bus, &pages, &length, &maxLength));
  EXPECT_EQ((std::vector<short>{index, status, bus, pages, length, maxLength}),
            (std::vector<short>{1, 1, 5, 2, 25, 40}));
  std::vector<Byte> page;
  ASSERT_TRUE(infos->GetHostDescriptor(0, 1, &page));
  ASSERT_EQ(page.size(), 16u);
  EXPECT_EQ(page[0], 0);
  EXPECT_EQ(page[1], 1);
  short os = 0;
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_TRUE(infos->GetHostOSVersion(0, &index, &os, &major, &minor, &patch));
  EXPECT_EQ((std::vector<unsigned>{static_cast<unsigned>(os), major, minor, patch}),
            (std::vector<unsigned>{1, 13, 0x0102, 0x0304}));
  ASSERT_TRUE(infos->SetHostOSVersion(2, 3, 14, 0x0506, 0x0708));
  EXPECT_EQ(hosts->get().slots[2].osPatch, 0x0708);
  ASSERT_TRUE(infos->MoveHost(0, 2));
  EXPECT_EQ(hosts->get().slots[2].name, "corvane-desk");
  ASSERT_TRUE(infos->DeleteHost(2));
  EXPECT_EQ(hosts->get().slots[2].status, 0);
}

TEST_F(HostFeaturesTest, WholeNameIsReadInChunksAndCached) {
  serveHosts();
  auto infos = featureOf<IFeature1815HostsInfos>(0x1815);
  ASSERT_TRUE(infos);
  const size_t from = mark();
  std::string name = "old";
  ASSERT_TRUE(infos->GetHostFriendlyName(1, &name, true)) << errstring();
  EXPECT_EQ(name, "a laptop with a long name");
  EXPECT_EQ(requests(from), (std::vector<std::string>{"1 01", "3 01", "3 010E"}));
  const size_t cached = mark();
  ASSERT_TRUE(infos->GetHostFriendlyName(1, &name, true));
  EXPECT_TRUE(requests(cached).empty());
  // The name changes on the device: only a read without the cache sees it.
  hosts->change([](sim::HostSlots& h) { h.slots[1].name = "renamed"; });
  ASSERT_TRUE(infos->GetHostFriendlyName(1, &name, true));
  EXPECT_EQ(name, "a laptop with a long name");
  ASSERT_TRUE(infos->GetHostFriendlyName(1, &name, false));
  EXPECT_EQ(name, "renamed");
  // An empty name is a name too, and cached.
  hosts->change([](sim::HostSlots& h) { h.slots[2].status = 1; });
  ASSERT_TRUE(infos->GetHostFriendlyName(2, &name, true));
  EXPECT_EQ(name, "");
  const size_t empty = mark();
  ASSERT_TRUE(infos->GetHostFriendlyName(2, nullptr, true));
  EXPECT_TRUE(requests(empty).empty());
  for (short host : {20, -1}) {
    const size_t refused = mark();
    clear_last_error();
    EXPECT_FALSE(infos->GetHostFriendlyName(host, &name, true));
    EXPECT_EQ(errcode, ErrorCode::Success);
    EXPECT_TRUE(requests(refused).empty());
  }
}

TEST_F(HostFeaturesTest, NameWrittenInChunksOfFourteen) {
  serveHosts();
  auto infos = featureOf<IFeature1815HostsInfos>(0x1815);
  ASSERT_TRUE(infos);
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  const size_t from = mark();
  ASSERT_TRUE(infos->SetHostFriendlyName(2, 0, std::vector<Byte>(twenty.begin(), twenty.end())));
  EXPECT_EQ(requests(from, true), std::vector<std::string>{"11 4 0200" + hexText({'A', 'B', 'C', 'D', 'E', 'F', 'G',
                                                                               'H', 'I', 'J', 'K', 'L', 'M', 'N'})});
  EXPECT_EQ(hosts->get().slots[2].name, "ABCDEFGHIJKLMN");
  const size_t before = mark();
  EXPECT_FALSE(infos->SetHostFriendlyName(2, 0, {}));
  EXPECT_EQ(errcode, ErrorCode::Vxr20InvalidArgument);
  EXPECT_TRUE(requests(before).empty());
}

TEST_F(HostFeaturesTest, ShortAnswersAndBrokenNamesFailWithoutTouchingTheName) {
  serveHosts(0x10);
  auto infos = featureOf<IFeature1815HostsInfos>(0x1815);
  ASSERT_TRUE(infos);
  std::vector<Byte> page{9};
  EXPECT_FALSE(infos->GetHostDescriptor(0, 0, &page));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  EXPECT_EQ(page, std::vector<Byte>{9});
  EXPECT_FALSE(infos->GetHostInfos(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  std::string name = "old";
  EXPECT_FALSE(infos->GetHostFriendlyName(0, &name, true));
  EXPECT_EQ(name, "old");
}

TEST_F(HostFeaturesTest, NameLongerThanTheDevicesMaximumIsRefused) {
  serveHosts();
  // The device claims a longer name than its own maximum (and than it serves).
  auto feature = sim::hostsInfosFeature(hosts);
  auto info = feature.functions[1];
  feature.functions[1] = [info](const sim::FunctionCall& c) -> sim::Answer {
    auto answer = info(c);
    std::get<sim::Bytes>(answer)[4] = 200;
    return answer;
  };
  deviceWith({feature});
  auto infos = featureOf<IFeature1815HostsInfos>(0x1815);
  ASSERT_TRUE(infos);
  std::string name = "old";
  EXPECT_FALSE(infos->GetHostFriendlyName(0, &name, true));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseInvalid);
  EXPECT_EQ(name, "old");
}

}  // namespace
}  // namespace vurov::testing
