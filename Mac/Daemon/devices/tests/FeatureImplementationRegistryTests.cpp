// The registry of feature-implementation classes and the settings cache of the cached
// implementations.

#include <gtest/gtest.h>

#include <algorithm>

#include "Mac/Daemon/features/QBCachedFeatureImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace {

// The required operations with empty bodies, over either base.
template <class Base>
class WithEmptyOperations : public Base {
 public:
  void onDeviceRemoved() override {}
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void onConnected(bool) override {}
  void onDisconnected() override {}
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override { return std::nullopt; }
};

// An implementation whose class accepts a device when the test says so.
template <int Id, bool Accepts>
class TestImplementation : public WithEmptyOperations<QBFeatureImplementationProtocol> {
 public:
  static constexpr int kFeatureID = Id;
  // Counts constructions, so a test can show that a refused request made no object at all and did
  // not merely drop one.
  explicit TestImplementation(QBDravikDevice& device) : device(device) { ++made(); }
  static bool isFeatureSupportedForDravikDevice(QBDravikDevice&) { return Accepts; }
  // Each pair of template arguments has a count of its own. It lasts for the whole process and is
  // never reset, so a test compares it with a value read before the call.
  static int& made() {
    static int count = 0;
    return count;
  }
  int featureID() const override { return Id; }
  const char* className() const override { return "TestImplementation"; }

  QBDravikDevice& device;
};

// The tests build their ids from this one: 0x7A02 for the rejecting class, 0x7A03 for an id they
// register nothing under, and 0x7A01 + 0x100 = 0x7B01 as the own id of the replacing class.
constexpr int kSpareId = 0x7A01;
using Accepting = TestImplementation<kSpareId, true>;
using Other = TestImplementation<kSpareId, true>;
using Rejecting = TestImplementation<kSpareId + 1, false>;

class Registry : public ::testing::Test {
 protected:
  // Both ids are taken out after each test, though no test registers both, so unregistering an id
  // without a class has to be harmless.
  void TearDown() override {
    registry.unregisterFeature(kSpareId);
    registry.unregisterFeature(kSpareId + 1);
  }
  // The test's table, which its device objects make their implementations from.
  agent_testing::TestObjectExtras withRegistry(agent_testing::TestObjectExtras extras = {}) {
    // Just the address goes into the extras, so the registry has to outlive the device objects
    // wired with them.
    extras.featureClasses = &registry;
    return extras;
  }
  // The order of the members matters: the device's initializer uses the registry and the settings
  // store, so both come before it, and destruction in reverse order lets go of the device first.
  QBFeatureImplementationFactory registry;
  const agent_testing::TemporarySettingsStore settings;
  QBDravikDevice::Pointer device =
      QBDravikDevice::initWithPidUnitId(0x4082, 7, agent_testing::testWiring(*settings, withRegistry()));
};

// The first and third rows name the registered id and differ in the device object alone; the
// second has a device object but the id 0x7A03, which has no class.
TEST_F(Registry, RefusesWithoutDeviceObjectClassOrAcceptance) {
  registry.registerFeatureImplementationClassForFeature(QBFeatureImplementationClass::of<Rejecting>("Rejecting"),
                                                        kSpareId + 1);
  struct Case {
    const char* what;
    int id;
    QBDravikDevice* device;
  } cases[] = {
      {"no device object", kSpareId + 1, nullptr},
      {"no class under the id", kSpareId + 2, device.get()},
      {"a class that rejects the device", kSpareId + 1, device.get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each row because the count is shared; an unchanged count shows that the
    // refusal came before any construction.
    const int before = Rejecting::made();
    EXPECT_EQ(registry.newFeatureImplementationWithDeviceWithDravikDevice(c.id, nullptr, c.device), nullptr);
    EXPECT_EQ(Rejecting::made(), before);
  }
}

// The second class reports 0x7B01 but is registered under 0x7A01. The id given at registration
// therefore decides where a class is found, and the reported id tells which of the two records
// made the object.
TEST_F(Registry, ASecondRegistrationReplacesTheFirst) {
  registry.registerFeatureImplementationClassForFeature(QBFeatureImplementationClass::of<Accepting>("First"),
                                                        kSpareId);
  registry.registerFeatureImplementationClassForFeature(
      QBFeatureImplementationClass::of<TestImplementation<kSpareId + 0x100, true>>("Second"), kSpareId);
  auto made = registry.newFeatureImplementationWithDeviceWithDravikDevice(kSpareId, nullptr, device.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->featureID(), kSpareId + 0x100);
  // A replaced record must leave its id in the list once; a registration that merely added a
  // second record would give 2 here.
  const auto ids = registry.implementedFeatureIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kSpareId), 1);
}

TEST_F(Registry, AcceptedClassIsMadeForTheDeviceObject) {
  registry.registerFeatureImplementationClassForFeature(QBFeatureImplementationClass::of<Accepting>("Accepting"),
                                                        kSpareId);
  auto made = registry.newFeatureImplementationWithDeviceWithDravikDevice(kSpareId, nullptr, device.get());
  ASSERT_NE(made, nullptr);
  // Addresses are compared, so the implementation must refer to the very object passed in. The
  // cast is unchecked and relies on Accepting being the only class registered under this id.
  EXPECT_EQ(&static_cast<Accepting&>(*made).device, device.get());
}

// A class made from more than its device object: its record has no maker of its own.
class HandedOnly : public WithEmptyOperations<QBFeatureImplementationProtocol> {
 public:
  static constexpr int kFeatureID = kSpareId;
  // The constructor needs a second argument that a maker given just the device object could not
  // supply. This flag marks that, so the class can be registered without a maker.
  static constexpr bool kMadeOnlyByAHandedMaker = true;
  HandedOnly(QBDravikDevice& device, int given) : device(device), given(given) {}
  static bool isFeatureSupportedForDravikDevice(QBDravikDevice&) { return true; }
  int featureID() const override { return kFeatureID; }
  const char* className() const override { return "HandedOnly"; }

  QBDravikDevice& device;
  int given;
};

TEST_F(Registry, AClassWithoutAMakerOfItsOwnIsMadeOnlyByAHandedOne) {
  registry.registerFeatureImplementationClassForFeature(QBFeatureImplementationClass::of<HandedOnly>("HandedOnly"),
                                                        kSpareId);
  // HandedOnly accepts every device, so the null comes from the lack of a maker and not from a
  // refusal.
  EXPECT_EQ(registry.newFeatureImplementationWithDeviceWithDravikDevice(kSpareId, nullptr, device.get()), nullptr);
  // The factory hands the maker the device's services only; the 7 comes from the maker itself, and
  // finding it in the object shows that this maker ran.
  const QBFeatureImplementationClass::Maker handed = [](FeatureDeviceServices& object) {
    return std::make_shared<HandedOnly>(object.deviceObject(), 7);
  };
  auto made = registry.newFeatureImplementationWithDeviceWithDravikDevice(kSpareId, nullptr, device.get(), &handed);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(&static_cast<HandedOnly&>(*made).device, device.get());
  EXPECT_EQ(static_cast<HandedOnly&>(*made).given, 7);
}

// A device object makes its implementations with the makers its wiring hands, in place of
// the classes' own, and hands each maker its own table of running actions.
TEST_F(Registry, TheDeviceObjectMakesTheClassWithTheMakerItsWiringHands) {
  registry.registerFeatureImplementationClassForFeature(QBFeatureImplementationClass::of<HandedOnly>("HandedOnly"),
                                                        kSpareId);
  agent_testing::TestObjectExtras extras;
  const RunningActionTable* handedTable = nullptr;
  // The maker notes the address of the table it is given. It writes through a reference to a local
  // of the test, so that local must still exist whenever the device object makes its
  // implementations.
  extras.implementationMakers[kSpareId] = [&handedTable](FeatureDeviceServices& object, RunningActionTable& table) {
    handedTable = &table;
    return std::make_shared<HandedOnly>(object.deviceObject(), 11);
  };
  const agent_testing::TemporarySettingsStore store;
  auto wired = QBDravikDevice::initWithPidUnitId(0x4082, 8, agent_testing::testWiring(*store, withRegistry(extras)));
  // Both device objects share the registry, but only the wiring of unit 8 holds a maker for the
  // id; unit 7 is the counter-check.
  wired->obtainFeatures();
  device->obtainFeatures();
  auto* made = dynamic_cast<HandedOnly*>(wired->getFeatureImplementationForFeatureID(kSpareId));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->given, 11);
  // The same address means that the implementation works on the device object's own table, not on
  // a copy whose changes the device would miss.
  EXPECT_EQ(handedTable, &wired->runningActions());
  // No HandedOnly for unit 7: a handed maker belongs to the device object wired with it and does
  // not spread through the shared registry.
  EXPECT_EQ(dynamic_cast<HandedOnly*>(device->getFeatureImplementationForFeatureID(kSpareId)), nullptr);
}

// Fills in only what the base leaves open, so the comparison and the cache under test are those of
// QBCachedFeatureImplementation.
class CachedImplementation : public WithEmptyOperations<QBCachedFeatureImplementation> {
 public:
  int featureID() const override { return kSpareId; }
  const char* className() const override { return "CachedImplementation"; }
};

TEST(CachedFeatureImplementation, WritesOnlyWhenTheKeysChanged) {
  const plist::Dictionary on{{"backlight", true}, {"level", 3}, {"other", 1}};
  const plist::Dictionary otherChanged{{"backlight", true}, {"level", 3}, {"other", 2}};
  const plist::Dictionary levelChanged{{"backlight", true}, {"level", 4}};
  const plist::Dictionary levelMissing{{"backlight", true}};
  const std::vector<std::string> keys{"backlight", "level"};
  enum Op { Check, Reset };
  // The rows are one sequence over one object: each result depends on the cache the rows before it
  // left. After level 3 is stored, the row without a level needs a write but stores nothing, so
  // level 3 again needs none. Moving or removing a row changes what later rows mean.
  struct Step {
    const char* what;
    Op op;
    std::vector<std::string> keys;
    const plist::Dictionary* settings;
    bool expected;
  } steps[] = {
      {"an empty key list needs a write the first time", Check, {}, &on, true},
      {"and none afterwards (an empty cache was stored)", Check, {}, &on, false},
      {"new keys with values differ from the cache", Check, keys, &on, true},
      {"the same values need no write", Check, keys, &on, false},
      {"a key outside the list changing needs none", Check, keys, &otherChanged, false},
      {"a missing key needs a write", Check, keys, &levelMissing, true},
      {"and leaves the cache alone", Check, keys, &on, false},
      {"a changed value needs a write", Check, keys, &levelChanged, true},
      {"after which it is the cache", Check, keys, &levelChanged, false},
      {"reset", Reset, {}, nullptr, false},
      {"after a reset the same values need a write", Check, keys, &levelChanged, true},
  };
  CachedImplementation implementation;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // A reset row has no settings, so it must leave the loop before the dereference below.
    if (step.op == Reset) {
      implementation.resetCachedProperties();
      EXPECT_FALSE(implementation.cachedProperties());
      continue;
    }
    EXPECT_EQ(implementation.needSetupDeviceForKeysInDictionary(step.keys, *step.settings), step.expected);
  }
}

TEST(CachedFeatureImplementation, CacheIsACopyOfTheSettings) {
  plist::Dictionary settings{{"level", plist::Dictionary{{"value", 1}}}};
  CachedImplementation implementation;
  ASSERT_TRUE(implementation.needSetupDeviceForKeysInDictionary({"level"}, settings));
  // Changes the nested dictionary in place, from 1 to 2. A cache that shared it would change
  // along, compare equal and report that no write is needed.
  settings.get("level")->asDict()->set("value", 2);
  EXPECT_TRUE(implementation.needSetupDeviceForKeysInDictionary({"level"}, settings));
}

}  // namespace
