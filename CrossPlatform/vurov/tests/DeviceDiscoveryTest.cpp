// Feature discovery of a device object against the simulator over the HID layer: the round
// trips of a first and of a cached discovery, the firmware change, a Vextor 1.0 device, and
// the lookups by id, type and index with count and enumeration.
//
// Round trips of a first discovery of one feature X (the traffic recorded below):
//   TargetSw | ping, GetFeature(0x0003) | GetEntityCount, GetFwInfo(0..a) | ping, GetFeature(X)
// = 7 + a; behind a receiver ping, GetFeature(0x1D4B) follow the firmware: 9 + a. Every
// further feature: ping, GetFeature = 2. A cached discovery with the same firmware answers
// TargetSw, GetFeature and the firmware text from the cache file; the firmware check
// flushed after it costs ping, GetEntityCount, GetFwInfo(hint) = 3 (ping, GetFwInfo = 2 for
// a version-0 firmware feature), whatever the number of features.

#include <atomic>
#include <fstream>
#include <sstream>

#include "CrossPlatform/vurov/Source/Feature0000PellarRoot.h"
#include "CrossPlatform/vurov/Source/Feature0001FeatureSet.h"
#include "CrossPlatform/vurov/Source/Feature0001PellarFeatureSet.h"
#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "CrossPlatform/vurov/Source/Feature0020ConfigChange.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/tests/DeviceTestRig.h"
#include "Simulator/ProtocolModes.h"

namespace vurov::testing {
namespace {

constexpr unsigned kSpecialKeys = 0x1B04;
constexpr unsigned kAdjustableDpi = 0x2201;
constexpr unsigned kBacklight = 0x1982;

// Counts the firmware-change announcements of a device.
class FirmwareChanges : public Subscriber<IIDevice::Connect> {
 public:
  ~FirmwareChanges() override { token.retire(); }
  void onFirmwareChanged(std::shared_ptr<IDevice>) override { waiter.locked([&] { ++count; }); }
  DeliveryToken token;
  Waiter waiter;
  int count = 0;
};

class DeviceDiscoveryTest : public DeviceRig {};

// ---- round trips -----------------------------------------------------------------------------

struct FirstDiscoveryCase {
  unsigned active;  // index of the active firmware entity
  bool tavrin;
  size_t trips;
};

class FirstDiscovery : public DeviceDiscoveryTest, public ::testing::WithParamInterface<FirstDiscoveryCase> {};

TEST_P(FirstDiscovery, TakesSevenPlusActiveEntityRoundTripsAndTwoMorePerFeature) {
  const auto c = GetParam();
  auto& m = model(firmwareActiveAt(c.active, 3),
                  {plainFeature(kSpecialKeys), plainFeature(kAdjustableDpi), sim::wirelessStatusFeature()});
  auto& sim = serve(m);
  auto d = device("sim:usb-1", c.tavrin);

  auto x = d->feature_by_id(kSpecialKeys);
  ASSERT_TRUE(x) << errstring();
  EXPECT_EQ(x->id(), static_cast<int>(kSpecialKeys));
  EXPECT_EQ(traffic(sim), c.trips);
  EXPECT_FALSE(d->fwinfo().empty());

  const size_t before = traffic(sim);
  ASSERT_TRUE(d->feature_by_id(kAdjustableDpi));
  EXPECT_EQ(traffic(sim) - before, 2u);
  // Known features cost nothing.
  ASSERT_EQ(d->feature_by_id(kSpecialKeys), x);
  EXPECT_EQ(traffic(sim) - before, 2u);
}

INSTANTIATE_TEST_SUITE_P(Entities, FirstDiscovery,
                         ::testing::Values(FirstDiscoveryCase{0, false, 7}, FirstDiscoveryCase{1, false, 8},
                                           FirstDiscoveryCase{2, false, 9}, FirstDiscoveryCase{0, true, 9},
                                           FirstDiscoveryCase{2, true, 11}));

TEST_F(DeviceDiscoveryTest, FirstDiscoveryOnUsbSendsExactlyThisTraffic) {
  auto& m = model(firmwareActiveAt(1, 2), {plainFeature(kSpecialKeys)});
  auto& sim = serve(m);
  auto d = device();
  ASSERT_TRUE(d->feature_by_id(kSpecialKeys));
  const std::string fw = std::to_string(m.firmwareIndex);
  EXPECT_EQ(wire(sim), (std::vector<std::string>{
                           "0/1 000000",      // TargetSw
                           "0/1 000010",      // ping
                           "0/0 000300",      // GetFeature(0x0003)
                           fw + "/0 000000",  // GetEntityCount
                           fw + "/1 000000",  // GetFwInfo(0): not active
                           fw + "/1 010000",  // GetFwInfo(1): active
                           "0/1 000010",      // ping
                           "0/0 1b0400",      // GetFeature(0x1B04)
                       }));
}

struct CachedCase {
  uint8_t fwVersion;
  size_t trips;
};

class CachedDiscovery : public DeviceDiscoveryTest, public ::testing::WithParamInterface<CachedCase> {};

TEST_P(CachedDiscovery, SameFirmwareCostsOnlyTheFirmwareCheck) {
  const auto c = GetParam();
  auto& m = model(firmwareActiveAt(1, 3),
                  {plainFeature(kSpecialKeys), plainFeature(kAdjustableDpi), plainFeature(kBacklight)}, c.fwVersion);
  auto& sim = serve(m);
  auto first = device();
  for (unsigned id : {kSpecialKeys, kAdjustableDpi, kBacklight}) ASSERT_TRUE(first->feature_by_id(id)) << errstring();
  const std::string text = first->fwinfo();
  first->perform_cache_write();
  release(first);

  for (size_t wanted = 1; wanted <= 3; ++wanted) {
    auto again = device();
    EXPECT_EQ(again->fwinfo(), text);  // taken over from the cache file
    const size_t before = traffic(sim);
    const unsigned ids[] = {kSpecialKeys, kAdjustableDpi, kBacklight};
    for (size_t i = 0; i < wanted; ++i) ASSERT_TRUE(again->feature_by_id(ids[i])) << errstring();
    EXPECT_EQ(traffic(sim) - before, c.trips) << wanted << " features";
    // The check reads the hinted entity only (1, the active one), at the firmware feature's index.
    const std::string fw = std::to_string(m.firmwareIndex);
    std::vector<std::string> check{"0/1 000010"};
    if (c.fwVersion != 0) check.push_back(fw + "/0 000000");
    check.push_back(fw + (c.fwVersion != 0 ? "/1 010000" : "/1 000000"));
    EXPECT_EQ(wire(sim, before), check);
    EXPECT_FALSE(again->firmware_check().requested());
    release(again);
  }
}

INSTANTIATE_TEST_SUITE_P(FirmwareFeatureVersions, CachedDiscovery,
                         ::testing::Values(CachedCase{1, 3}, CachedCase{0, 2}));

// ---- firmware change ------------------------------------------------------------------------

TEST_F(DeviceDiscoveryTest, FirmwareChangeIsDetectedOnceAndTheTablesAreLoadedAgain) {
  auto& m = model(firmwareActiveAt(0, 2), {plainFeature(kSpecialKeys)});
  auto& sim = serve(m);
  auto first = device();
  ASSERT_TRUE(first->feature_by_id(kSpecialKeys));
  first->perform_cache_write();
  release(first);

  m.firmware->swap(firmwareActiveAt(0, 2, 0x1301));
  auto d = device();
  FirmwareChanges changes;
  changes.Subscriber<IIDevice::Connect>::subscribe(
      std::static_pointer_cast<Producer<IIDevice::Connect>>(d), changes.token.executor());

  // The check behind the cached discovery finds the new firmware: the lookup fails.
  EXPECT_EQ(codeOf([&] { d->feature_by_id(kSpecialKeys); }), ErrorCode::FwVersionChanged);
  ASSERT_TRUE(changes.waiter.waitFor([&] { return changes.count == 1; }));
  EXPECT_TRUE(d->features_found().empty());
  EXPECT_EQ(d->feature_protocol(), static_cast<FeatureProtocol>(0));

  // Loaded again from the device (the cache was forgotten): the new firmware text.
  const size_t before = traffic(sim);
  ASSERT_TRUE(d->feature_by_id(kSpecialKeys)) << errstring();
  EXPECT_EQ(traffic(sim) - before, 7u);
  EXPECT_NE(d->fwinfo().find("MPM13"), std::string::npos) << d->fwinfo();
  EXPECT_EQ(changes.count, 1);
}

// ---- protocols ------------------------------------------------------------------------------

TEST_F(DeviceDiscoveryTest, Vextor10DeviceGivesNotVxr20WithNoFurtherTraffic) {
  auto& m = model(firmwareActiveAt(0, 1), {plainFeature(kSpecialKeys)});
  sim::useVextor10Only(*m.device);
  auto& sim = serve(m);
  auto d = device();
  EXPECT_EQ(codeOf([&] { d->feature_by_id(kSpecialKeys); }), ErrorCode::NotVxr20);
  EXPECT_EQ(traffic(sim), 1u);
  EXPECT_EQ(d->feature_protocol(), FeatureProtocol::Vxr10);
  EXPECT_EQ(codeOf([&] { d->feature_by_id(kSpecialKeys); }), ErrorCode::NotVxr20);
  EXPECT_EQ(codeOf([&] { feature<IFeature0020ConfigChange>(*d); }), ErrorCode::NotVxr20);
  EXPECT_EQ(codeOf([&] { d->feature_count(); }), ErrorCode::NotVxr20);
  EXPECT_EQ(codeOf([&] { d->features(); }), ErrorCode::NotVxr20);
  EXPECT_EQ(traffic(sim), 1u);
}

// A transport that carries Pellar++.
class PellarLikeDevice : public AdapterDevice {
 public:
  using AdapterDevice::AdapterDevice;
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Pellpp; }
};

TEST_F(DeviceDiscoveryTest, PellarDeviceSettlesProtocolThreeWithItsOwnRootAndFeatureSet) {
  auto& m = model(firmwareActiveAt(0, 1), {plainFeature(kSpecialKeys)});
  sim::usePellarProtocol(*m.device, 4);
  auto& sim = serve(m);
  auto d = Device::CreateDevice(manager, std::make_shared<PellarLikeDevice>(known("sim:usb-1")), 0xB);
  made.push_back(d);
  d->engine().set_random([](uint32_t lo, uint32_t) { return lo; });

  ASSERT_TRUE(d->feature_by_id(kSpecialKeys)) << errstring();
  EXPECT_EQ(d->feature_protocol(), FeatureProtocol::Pellpp);
  EXPECT_TRUE(std::dynamic_pointer_cast<Feature0000PellarRoot>(d->feature_by_index(0)));
  // The Pellar++ count includes the root: root, set, 0x0003, 0x0020, 0x1B04.
  EXPECT_EQ(d->feature_count(), 5u);
  EXPECT_TRUE(std::dynamic_pointer_cast<Feature0001PellarFeatureSet>(d->feature_by_id(0x0001)));
  // Only the root and the feature set are types of Pellar++: another type fails before any request.
  const size_t before = traffic(sim);
  EXPECT_EQ(codeOf([&] { feature<IFeature0020ConfigChange>(*d); }), ErrorCode::FeatureNotPresent);
  EXPECT_EQ(traffic(sim), before);
}

// ---- lookups --------------------------------------------------------------------------------

TEST_F(DeviceDiscoveryTest, AbsentFeatureIsConfirmedOnceAndThenFailsWithoutTraffic) {
  auto& m = model(firmwareActiveAt(0, 1));
  auto& sim = serve(m);
  auto d = device();
  EXPECT_EQ(codeOf([&] { d->feature_by_id(kSpecialKeys); }), ErrorCode::FeatureNotPresent);
  const size_t before = traffic(sim);
  EXPECT_EQ(codeOf([&] { d->feature_by_id(kSpecialKeys); }), ErrorCode::FeatureNotPresent);
  EXPECT_EQ(traffic(sim), before);
  // The root by id and by index is the same object.
  auto root = d->feature_by_id(0x0000);
  ASSERT_TRUE(root);
  EXPECT_EQ(d->feature_by_index(0), root);
  EXPECT_EQ(traffic(sim), before);
}

TEST_F(DeviceDiscoveryTest, TypedLookupGivesTheTableObjectAndConcurrentLookupsShareIt) {
  auto& m = model(firmwareActiveAt(0, 1), {plainFeature(kSpecialKeys)});
  serve(m);
  auto d = device();
  auto a = d->feature_by_id_async(kSpecialKeys);
  auto b = d->feature_by_id_async(kSpecialKeys);
  auto first = a.get();
  EXPECT_EQ(first, b.get());
  auto typed = feature<IFeature0020ConfigChange>(*d);
  ASSERT_TRUE(typed) << errstring();
  EXPECT_EQ(std::dynamic_pointer_cast<IFeature>(typed), d->feature_by_id(0x0020));
}

TEST_F(DeviceDiscoveryTest, CountAndEnumerationLoadEveryIndexOnceInOrder) {
  auto& m = model(firmwareActiveAt(0, 1),
                  {plainFeature(kSpecialKeys), plainFeature(kAdjustableDpi), plainFeature(kBacklight)});
  auto& sim = serve(m);
  auto d = device();
  // root, feature set, 0x0003, 0x0020 and three more.
  EXPECT_EQ(d->feature_count(), 7u);
  const size_t before = traffic(sim);
  const auto list = d->features();
  ASSERT_EQ(list.size(), 7u) << errstring();
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->feature_index(), i);
  EXPECT_EQ(list[4]->id(), static_cast<int>(kSpecialKeys));
  // The count loaded the root, the firmware feature (index 2) and the feature set; the
  // N = 4 indexes still unknown cost ping and GetFeatureId each (2N); the count that each
  // index load asks again is answered from the cache.
  EXPECT_EQ(traffic(sim) - before, 2u * 4u);
  EXPECT_TRUE(d->feature_tables().all_features_loaded());
  // Everything is known now: nothing more is sent, misses fail at once.
  const size_t after = traffic(sim);
  EXPECT_EQ(d->features().size(), 7u);
  EXPECT_EQ(codeOf([&] { d->feature_by_id(0x4242); }), ErrorCode::FeatureNotPresent);
  EXPECT_EQ(codeOf([&] { d->feature_by_index(9); }), ErrorCode::FeatureNotPresent);
  EXPECT_EQ(traffic(sim), after);
  EXPECT_EQ(d->features_found().size(), 7u);
}

TEST_F(DeviceDiscoveryTest, IndexBeyondTheCountFailsAfterTheCount) {
  auto& m = model(firmwareActiveAt(0, 1));
  serve(m);
  auto d = device();
  EXPECT_EQ(codeOf([&] { d->feature_by_index(12); }), ErrorCode::FeatureNotPresent);
  EXPECT_EQ(d->feature_tables().feature_count(), 4u);
}

// ---- the cache file -------------------------------------------------------------------------

TEST_F(DeviceDiscoveryTest, CacheFileHoldsTheFirmwareTextAndEveryCachedAnswer) {
  auto& m = model(firmwareActiveAt(0, 1), {plainFeature(kSpecialKeys)});
  serve(m);
  auto d = device();
  ASSERT_TRUE(d->feature_by_id(kSpecialKeys));
  d->perform_cache_write();
  std::ifstream in(d->cache_file_path());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("fw=\"" + d->fwinfo() + "\""), std::string::npos) << text.str();
  // TargetSw, GetFeature(0x0003), GetEntityCount, GetFwInfo(0), GetFeature(0x1B04).
  size_t entries = 0;
  for (size_t at = text.str().find("<command"); at != std::string::npos; at = text.str().find("<command", at + 1))
    ++entries;
  EXPECT_EQ(entries, 5u);
}

}  // namespace
}  // namespace vurov::testing
