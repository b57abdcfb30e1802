// The agent's cross-computer implementation of a mouse over a simulated device: which
// devices take part, the settings window's commands, the configuration in the device
// settings and its notices, the status item's state, the USB-charging notice, the host
// switch and its timer, and the pointer of an arriving mouse.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "Platform/net/Adapters.h"
#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Mac/Daemon/features/BuiltInFeatureClasses.h"
#include "Mac/Daemon/travex/TravexFeatureClasses.h"
#include "Mac/Daemon/travex/QBPDeviceImplementation.h"
#include "Mac/Daemon/travex/QBPDeviceServices.h"
#include "Mac/Daemon/travex/TravexAgentKeys.h"
#include "Mac/Daemon/travex/TravexDeviceMac.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/plist/File.h"
#include "Platform/pointer/PointerControl.h"
#include "Platform/secrets/SecretStore.h"
#include "Simulator/HostFeatures.h"
#include "Simulator/IdentityFeatures.h"
#include "testing/agent/TemporarySettingsStore.h"

namespace {

using namespace std::chrono_literals;
using namespace travex_keys;
using corvane::travex::TravexDeviceConfiguration;

constexpr std::uint16_t kSupportedPid = 0xB028;  // model 0x2B028 over USB
constexpr std::uint16_t kOtherPid = 0x4082;

class RecordingTravexServices : public QBPDeviceServices {
 public:
  ipc::NotificationCenter* distributedNotifications() override { return &center; }
  ipc::InProcessNotificationCenter center;
};

class TravexImplementationScenario : public agent_testing::FeatureScenarioRig {
 protected:
  TravexImplementationScenario() : FeatureScenarioRig("travex-agent") {}
  // The cross-computer implementations are made with the test's services, as the agent
  // wires them, from the features' classes and the cross-computer mice's.
  agent_testing::TestObjectExtras objectExtras() const override {
    agent_testing::TestObjectExtras extras;
    extras.featureClasses = &travexClasses;
    extras.implementationMakers[QBPDeviceImplementation::kFeatureID] = QBPDeviceImplementation::maker(travexServices);
    return extras;
  }

  const QBFeatureImplementationFactory travexClasses{builtInFeatureClasses(), travexFeatureClasses()};

  void SetUp() override {
    FeatureScenarioRig::SetUp();
    services->notifications = &notices;
    scope_.emplace(context_);
    auto facade = feature;
    auto env = environment;
    env->layer = &layer;
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.tarsel", dataDir + "/tarsel");
    env->userDefaults = userDefaults.get();
    env->secretStore = &secretStore;
    env->pointer = &pointer;
    ::corvane::IoC::Register<std::shared_ptr<corvane::travex::ITravex>>(
        [facade] { return std::static_pointer_cast<corvane::travex::ITravex>(facade); }, ::corvane::IoC::SingleInstance);
    ::corvane::IoC::Register<std::shared_ptr<corvane::travex::TravexHostEnvironment>>(
        [env] { return env; }, ::corvane::IoC::SingleInstance);
    settingsStore().updateGlobalSettings(plist::Dictionary{{kGlobalHostId, "0a1b2c3d_desk-a"}});
    observers.push_back(featureServices->deviceNotifications().addObserver(
        kStatusItemUpdateNotification,
        [this](const std::string&, QBDravikDevice*, const plist::Dictionary& info) { statusUpdates.push_back(info); }));
    observers.push_back(featureServices->deviceNotifications().addObserver(
        kStatusItemShowHideNotification, [this](const std::string&, QBDravikDevice*, const plist::Dictionary& info) {
          showHide.push_back(info.getBool(kStatusItemShowHideNotificationKey));
        }));
  }

  void TearDown() override {
    for (auto id : observers) featureServices->deviceNotifications().removeObserver(id);
    // The rig lets go of the connected object before the library shuts down.
    FeatureScenarioRig::TearDown();
    // The implementations hold the facade, whose peers use this computer's layer.
    away.reset();
    feature.reset();
    ::corvane::IoC::Close();
    scope_.reset();
  }

  // A supported mouse: change host with three slots (this computer on slot 1), device
  // type and hosts information; `hidden` hides change host from software.
  Model mouseModel(bool hidden = false) {
    hosts->change([](sim::HostSlots& h) {
      h.slots.resize(3);
      h.current = 1;
    });
    sim::VextorFeature changeHost = sim::changeHostFeature(hosts);
    if (hidden) changeHost.type |= 0x40;
    return makeModel(kSupportedPid, {changeHost, sim::hostsInfosFeature(hosts),
                                     sim::deviceNameTypeFeature("Corvane Sim Mouse", 3)});
  }

  QBPDeviceImplementation* connectMouse() {
    connected = connect(mouseModel(), "/sim/usb-1", kSupportedPid);
    if (!connected) return nullptr;
    auto* impl = implementation<QBPDeviceImplementation>(connected);
    if (!impl) return nullptr;
    // This computer's slot is found at the connection after the agent's defaults were stored.
    store(connected->modelId(), connected->unitId(), plist::Dictionary{{"pairedHostIndex", -1}});
    connected->onDisconnected();
    connected->onConnected(false);
    // The setups the connection asks for run as the device's passes: until they have ended.
    if (!runMainUntil([] { return true; })) return nullptr;
    return impl;
  }

  // The device settings of the connected mouse as stored.
  plist::Dictionary stored() const {
    return settingsStore()
        .accessSettingsByDevicePidUnitId(connected->modelId(), connected->unitId())
        .value_or(plist::Dictionary{});
  }

  // The device notifications of `type` posted for the settings window, in order.
  std::vector<plist::Dictionary> deviceNotifications(int type) const {
    std::vector<plist::Dictionary> found;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "notification %d ", type);
    // Each notification's data is kept in order among the notifications alone.
    std::size_t data = 0;
    for (const std::string& call : agent->calls) {
      if (call.rfind("notification ", 0) != 0 || call.find(" velmora ") != std::string::npos) continue;
      if (call.rfind(prefix, 0) == 0) found.push_back(agent->notificationData.at(data));
      ++data;
    }
    return found;
  }

  ::corvane::IoC::Context context_;
  std::optional<::corvane::IoC::ContextScope> scope_;
  corvane::orsolo::HostContext layer{corvane::orsolo::SystemSeconds, std::make_shared<net::FakeAdapters>(),
                                     corvane::orsolo::UdpDatagramsOn};
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  secrets::MemorySecretStore secretStore;
  pointing::ScriptedPointerControl pointer;
  std::shared_ptr<corvane::travex::testing::ScriptedSystemInfo> systemInfo =
      std::make_shared<corvane::travex::testing::ScriptedSystemInfo>();
  std::shared_ptr<corvane::travex::Travex> feature =
      std::make_shared<corvane::travex::Travex>(corvane::travex::SystemMilliseconds, systemInfo, mainLoop, context_);
  std::shared_ptr<corvane::travex::TravexHostEnvironment> environment =
      std::make_shared<corvane::travex::TravexHostEnvironment>(corvane::travex::SystemMilliseconds, systemInfo,
                                                               mainLoop);
  std::shared_ptr<RecordingTravexServices> travexServices = std::make_shared<RecordingTravexServices>();
  desktop::RecordingNotifications notices;
  std::shared_ptr<sim::Guarded<sim::HostSlots>> hosts = std::make_shared<sim::Guarded<sim::HostSlots>>();
  std::vector<DeviceNotificationCenter::ObserverId> observers;
  std::vector<plist::Dictionary> statusUpdates;
  std::vector<bool> showHide;
  std::shared_ptr<QBDravikDevice> away;
};

// Which mice take part; one device per case (the library lists the first device of a
// product id).
struct SupportCase {
  const char* name;
  std::uint16_t pid;
  bool changeHost, hidden, supported;
};

class TravexSupport : public TravexImplementationScenario, public ::testing::WithParamInterface<SupportCase> {
};

TEST_P(TravexSupport, ListedModelsWithVisibleChangeHostOnly) {
  const SupportCase& c = GetParam();
  Model model = makeModel(c.pid);
  if (c.changeHost && c.pid == kSupportedPid) model = mouseModel(c.hidden);
  if (c.changeHost && c.pid != kSupportedPid) model = makeModel(c.pid, {sim::changeHostFeature(hosts)});
  auto object = connect(model, "/sim/usb-1", c.pid);
  ASSERT_TRUE(object);
  EXPECT_EQ(QBPDeviceImplementation::isFeatureSupportedForDravikDevice(*object), c.supported);
  EXPECT_EQ(implementation<QBPDeviceImplementation>(object) != nullptr, c.supported);
  object->onDeviceRemoved();
}

INSTANTIATE_TEST_SUITE_P(Models, TravexSupport,
                         ::testing::Values(SupportCase{"ListedModel", kSupportedPid, true, false, true},
                                           SupportCase{"ChangeHostHidden", kSupportedPid, true, true, false},
                                           SupportCase{"NoChangeHost", kSupportedPid, false, false, false},
                                           SupportCase{"ModelNotListed", kOtherPid, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Device objects handed no maker of the cross-computer implementation make none for a
// listed mouse: there are no services of no one's to make it over.
class TravexWithoutServices : public TravexImplementationScenario {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    agent_testing::TestObjectExtras extras;
    extras.featureClasses = &travexClasses;
    return extras;
  }
};

TEST_F(TravexWithoutServices, AListedMouseGetsNoImplementation) {
  auto object = connect(mouseModel(), "/sim/usb-1", kSupportedPid);
  ASSERT_TRUE(object);
  EXPECT_TRUE(QBPDeviceImplementation::isFeatureSupportedForDravikDevice(*object));
  EXPECT_EQ(implementation<QBPDeviceImplementation>(object), nullptr);
  object->onDeviceRemoved();
}

TEST_F(TravexImplementationScenario, IsNeverMadeWithoutServices) {
  away = QBDravikDevice::initWithPidUnitId(0x2B028, 0x5CB02800, wiring());
  EXPECT_THROW(QBPDeviceImplementation(*away, nullptr), std::invalid_argument);
  EXPECT_THROW(QBPDeviceImplementation::maker(nullptr), std::invalid_argument);
}

TEST(TravexAdministratorSwitch, IsReadFromTheGeneralSettingsOfTheStoreHanded) {
  agent_testing::TemporarySettingsStore switchedOff, untouched;
  const auto general = switchedOff->generalSettingsPath();
  std::filesystem::create_directories(general.parent_path());
  ASSERT_TRUE(plist::writePropertyListFile(general, plist::Value(plist::Dictionary{{kGeneralSilentModeEnabled, true}})));
  EXPECT_TRUE(QBPDeviceImplementation::disableTravexForAdmin(*switchedOff));
  EXPECT_FALSE(QBPDeviceImplementation::disableTravexForAdmin(*untouched));
}

TEST_F(TravexImplementationScenario, AdministratorSwitchFromTheGeneralSettings) {
  const auto general = settingsStore().generalSettingsPath();
  const auto managed = settingsStore().managedGeneralSettingsPath();
  struct Case {
    const char* name;
    std::optional<plist::Dictionary> machine, managedCopy;
    bool disabled;
  } cases[] = {
      {"no files", std::nullopt, std::nullopt, false},
      {"silent, travex not named", plist::Dictionary{{kGeneralSilentModeEnabled, true}}, std::nullopt, true},
      {"silent, travex on",
       plist::Dictionary{{kGeneralSilentModeEnabled, true}, {kGeneralTravexEnabled, true}}, std::nullopt, false},
      {"not silent", plist::Dictionary{{kGeneralSilentModeEnabled, false}}, std::nullopt, false},
      {"managed copy only", std::nullopt, plist::Dictionary{{kGeneralSilentModeEnabled, true}}, true},
      {"machine file wins over the managed copy", plist::Dictionary{},
       plist::Dictionary{{kGeneralSilentModeEnabled, true}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(general);
    std::filesystem::remove(managed);
    if (c.machine) {
      ASSERT_TRUE(plist::writePropertyListFile(general, plist::Value(*c.machine)));
    }
    if (c.managedCopy) {
      ASSERT_TRUE(plist::writePropertyListFile(managed, plist::Value(*c.managedCopy)));
    }
    EXPECT_EQ(QBPDeviceImplementation::disableTravexForAdmin(settingsStore()), c.disabled);
  }
  // Turned off by the administrator: a listed mouse gets no implementation.
  ASSERT_TRUE(plist::writePropertyListFile(general, plist::Value(plist::Dictionary{{kGeneralSilentModeEnabled, true}})));
  auto object = connect(mouseModel(), "/sim/usb-9", kSupportedPid);
  ASSERT_TRUE(object);
  EXPECT_EQ(implementation<QBPDeviceImplementation>(object), nullptr);
  object->onDeviceRemoved();
}

TEST_F(TravexImplementationScenario, FirstSynchronisationStoresTheDefaultConfigurationAndPostsIt) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  ASSERT_TRUE(impl->travexDevice());
  EXPECT_TRUE(impl->settingsSyncRequired());
  connected->setupDevicePidDictContext(settingsStore().accessGlobalSettings(), stored(), 0);
  ASSERT_TRUE(runMainUntil([] { return true; }));

  const plist::Dictionary afterSetup = stored();
  const plist::Dictionary* settings = afterSetup.getDict(kDaemonKeyTravexSettings);
  ASSERT_TRUE(settings);
  const TravexDeviceConfiguration configuration = impl->currentTravexDeviceConfiguration();
  EXPECT_EQ(configuration.device.deviceId, connected->productId());
  ASSERT_EQ(configuration.hostsinfos.size(), 3u);
  EXPECT_EQ(configuration.hostsinfos.at(1).host_id, "0a1b2c3d_desk-a");
  EXPECT_EQ(configuration.hostsinfos.at(1).status, 1u);
  EXPECT_FALSE(impl->settingsSyncRequired());
  // The settings window hears of the stored configuration.
  const auto changes = deviceNotifications(kDeviceNotificationSettingsChanged);
  ASSERT_FALSE(changes.empty());
  ASSERT_TRUE(changes.back().getDict(kDaemonKeyTravexSettings));
  EXPECT_TRUE(changes.back().getDict(kDaemonKeyTravexSettings)->isEqual(*settings))
      << CorvaneAdditions::stringWithJSONObject(plist::Value(changes.back())).value_or("?") << "\n"
      << CorvaneAdditions::stringWithJSONObject(plist::Value(*settings)).value_or("?");

  // Nothing changed and no connection since: nothing stored or posted again.
  const std::size_t before = deviceNotifications(kDeviceNotificationSettingsChanged).size();
  connected->setupDevicePidDictContext(settingsStore().accessGlobalSettings(), stored(), 0);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  EXPECT_EQ(deviceNotifications(kDeviceNotificationSettingsChanged).size(), before);
  // A connection asks for one synchronisation, which posts the same configuration once more.
  connected->onConnected(true);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  connected->setupDevicePidDictContext(settingsStore().accessGlobalSettings(), stored(), 0);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  EXPECT_EQ(deviceNotifications(kDeviceNotificationSettingsChanged).size(), before + 1);
}

// The device object answers for its model's defaults as soon as its implementations are
// made, before their postInit; a read of the settings then merges them for good. The
// cross-computer keys are among them from the implementation's making on.
TEST_F(TravexImplementationScenario, DefaultsAreWholeBeforeThePostInit) {
  away = QBDravikDevice::initWithPidUnitId(0x2B028, 0x5CB02800, wiring());
  QBPDeviceImplementation made(*away, travexServices);
  const auto defaults = made.defaultFeatureSettings(nullptr);
  ASSERT_TRUE(defaults) << "no defaults before the postInit";
  for (const char* key : {kDaemonKeyTravexSettings, kDaemonKeyTravexDiscovery, kDaemonKeyTravexDiscoveredHostsCount,
                          kDaemonKeyTravexCommand, kDaemonKeyTravexCommandParameters, kDaemonKeyTravexHasBeenSetup})
    EXPECT_TRUE(defaults->contains(key)) << key;
  EXPECT_EQ(defaults->getInteger(kDaemonKeyTravexCommand, 99), 0);
  const plist::Dictionary* configuration = defaults->getDict(kDaemonKeyTravexSettings);
  ASSERT_TRUE(configuration);
  const auto text = CorvaneAdditions::stringWithJSONObject(plist::Value(*configuration));
  ASSERT_TRUE(text);
  EXPECT_EQ(TravexDeviceConfiguration::Parse(*text).device.unitId, 0x5CB02800u);
}

// A keyboard's connection told to the mouse's implementation between its making and its
// postInit, as when the keyboard's connection pass runs while the mouse's implementations
// are made (an agent started again beside both): nothing reaches the facade before the
// adapter has joined it, and the mouse joins it as ever afterwards.
class TravexKeyboardBeforeThePostInit : public TravexImplementationScenario {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    agent_testing::TestObjectExtras extras = TravexImplementationScenario::objectExtras();
    auto make = QBPDeviceImplementation::maker(travexServices);
    extras.implementationMakers[QBPDeviceImplementation::kFeatureID] = [this, make](FeatureDeviceServices& device,
                                                                                    RunningActionTable& actions) {
      auto made = make(device, actions);
      if (keyboardBeforePostInit) {
        device.deviceNotifications().post(kDeviceConnectedNotification, nullptr, keyboardConnection);
        whileMade.peers = feature->Devices().size();
        whileMade.settingsPosted = deviceNotifications(kDeviceNotificationSettingsChanged).size();
        whileMade.told = true;
      }
      return made;
    };
    return extras;
  }

  const plist::Dictionary keyboardConnection{{"device_id", 0x2B35Bu},
                                             {"unit_id", 0x5DB35B00u},
                                             {"device_type", 0},
                                             {"host_index", 0}};
  bool keyboardBeforePostInit = false;
  mutable struct {
    bool told = false;
    std::size_t peers = 0, settingsPosted = 0;
  } whileMade;
};

TEST_F(TravexKeyboardBeforeThePostInit, ReachesNothingBeforeTheAdapterJoinsTheFacade) {
  // The mouse met before: its configuration and channel are stored.
  ASSERT_TRUE(connectMouse());
  connected->setupDevicePidDictContext(settingsStore().accessGlobalSettings(), stored(), 0);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  ASSERT_TRUE(stored().getDict(kDaemonKeyTravexSettings));
  const auto device = listedDevice(kSupportedPid);
  connected->onDeviceRemoved();
  // As an agent ended uncleanly left it: this computer's channel on the mouse stored.
  store(connected->modelId(), connected->unitId(), plist::Dictionary{{"pairedHostIndex", 1}});
  connected.reset();
  ASSERT_TRUE(feature->Devices().empty());
  const std::size_t posted = deviceNotifications(kDeviceNotificationSettingsChanged).size();

  keyboardBeforePostInit = true;
  connected = QBDravikDevice::initWithDevicePtr(device, wiring());
  ASSERT_TRUE(connected);
  ASSERT_TRUE(whileMade.told);
  EXPECT_EQ(whileMade.peers, 0u);
  EXPECT_EQ(whileMade.settingsPosted, posted);

  // Joined at its postInit, the mouse is the facade's, and a keyboard's connection now updates
  // its configuration.
  auto* impl = implementation<QBPDeviceImplementation>(connected);
  ASSERT_TRUE(impl);
  EXPECT_EQ(feature->GetDevice(impl->deviceInfo()), impl->travexDevice());
  featureServices->deviceNotifications().post(kDeviceConnectedNotification, nullptr, keyboardConnection);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  EXPECT_GT(deviceNotifications(kDeviceNotificationSettingsChanged).size(), posted);
}

TEST_F(TravexImplementationScenario, EveryCommandIsResetButNone) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  for (unsigned command : {1u, 2u, 3u, 4u, 5u, 6u, 9u}) {
    SCOPED_TRACE("command " + std::to_string(command));
    store(connected->modelId(), connected->unitId(),
          plist::Dictionary{{kDaemonKeyTravexCommand, static_cast<std::int64_t>(command)},
                            {kDaemonKeyTravexCommandParameters,
                             plist::Dictionary{{kDaemonKeyTravexCommandParameterForce, true}}}});
    const std::size_t updates = statusUpdates.size();
    connected->setupDevicePidDictContext({}, stored(), 0);
    ASSERT_TRUE(runMainUntil([] { return true; }));
    EXPECT_EQ(stored().getInteger(kDaemonKeyTravexCommand, -1), 0);
    if (command == 5) {
      // Disconnecting from every host tells the status item, without a state.
      ASSERT_GT(statusUpdates.size(), updates);
      EXPECT_FALSE(statusUpdates.back().contains(kStatusItemTravexState));
      EXPECT_EQ(statusUpdates.back().getString(kStatusItemDisconnectedHostName, "?"), "");
    }
  }
  // No command: the stored value is left as it is (a write would reach the file).
  store(connected->modelId(), connected->unitId(), plist::Dictionary{{kDaemonKeyTravexCommand, std::int64_t{0}}});
  connected->setupDevicePidDictContext({}, stored(), 0);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  EXPECT_EQ(stored().getInteger(kDaemonKeyTravexCommand, -1), 0);
  // Global settings given: the status item is shown or hidden as they say.
  connected->setupDevicePidDictContext(plist::Dictionary{{kGlobalShowTravexIconOnMenuBar, false}}, stored(), 0);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  ASSERT_FALSE(showHide.empty());
  EXPECT_FALSE(showHide.back());
}

TEST_F(TravexImplementationScenario, StatusItemStateFollowsThePairedHosts) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  auto host = [](std::uint32_t index, const std::string& id, std::uint32_t status, bool configured) {
    corvane::travex::HostInfo info = corvane::travex::testing::MakeHost(index, id, status);
    info.configured = configured;
    return info;
  };
  struct Case {
    const char* name;
    std::vector<corvane::travex::HostInfo> others;
    bool enabled;
    unsigned state;
    const char* disconnected;
  } cases[] = {
      {"this computer alone", {}, true, 0, ""},
      {"two hosts, the other configured and away", {host(0, "desk-b", 1, true)}, true, 4, "desk-b-name"},
      {"two hosts, the other not configured", {host(0, "desk-b", 1, false)}, true, 1, "desk-b-name"},
      {"two hosts, disabled", {host(0, "desk-b", 1, false)}, false, 3, "desk-b-name"},
      {"one paired host and an unpaired one", {host(0, "desk-b", 0, true)}, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TravexDeviceConfiguration configuration;
    configuration.device = impl->deviceInfo();
    configuration.global_settings.enabled = c.enabled;
    for (std::uint32_t i = 0; i < 3; ++i) configuration.hostsinfos[i] = host(i, "", 0, false);
    configuration.hostsinfos[1] = host(1, "0a1b2c3d_desk-a", 1, true);
    for (const auto& other : c.others) configuration.hostsinfos[other.host_index] = other;
    statusUpdates.clear();
    impl->onConfigurationChanged(&configuration);
    ASSERT_FALSE(statusUpdates.empty());
    EXPECT_EQ(statusUpdates.back().getInteger(kStatusItemTravexState, -1), c.state);
    EXPECT_EQ(statusUpdates.back().getString(kStatusItemDisconnectedHostName), c.disconnected);
  }
}

TEST_F(TravexImplementationScenario, DiscoveryAndHostEventsReachTheSettingsWindow) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  TravexDeviceMac& adapter = *impl->travexDevice();
  const auto device = adapter.DeviceInfo();
  // Another mouse's events are dropped.
  adapter.OnAutoDiscoveryStarted(corvane::travex::DeviceInfo(device.deviceId, device.unitId + 1, "", ""));
  EXPECT_TRUE(deviceNotifications(kDeviceNotificationSettingsChanged).empty() ||
              !deviceNotifications(kDeviceNotificationSettingsChanged).back().contains(kDaemonKeyTravexDiscovery));
  adapter.OnAutoDiscoveryStarted(device);
  EXPECT_EQ(impl->discoveryState(), kDiscoveryRunning);
  adapter.OnAutoDiscoveryUpdate(device, 1, 2);
  EXPECT_EQ(impl->discoveryState(), kDiscoveryProgress);
  // A host added while discovering: set up, no notice, no host-added notification.
  adapter.OnHostAdded(device, "0f0e0d0c_desk-b", "desk-b");
  EXPECT_TRUE(stored().getBool(kDaemonKeyTravexHasBeenSetup));
  EXPECT_TRUE(notices.delivered().empty());
  EXPECT_TRUE(deviceNotifications(kDeviceNotificationHostAdded).empty());
  adapter.OnAutoDiscoveryStopped(device, false, 1, 2);
  EXPECT_EQ(impl->discoveryState(), kDiscoveryDone);
  EXPECT_EQ(stored().getInteger(kDaemonKeyTravexDiscoveredHostsCount), 1);
  EXPECT_EQ(stored().getInteger(kDaemonKeyTravexTotalHostsCount), 2);
  const auto last = deviceNotifications(kDeviceNotificationSettingsChanged).back();
  EXPECT_TRUE(last.isEqual(plist::Dictionary{{kDaemonKeyTravexDiscovery, kDiscoveryDone},
                                             {kDaemonKeyTravexDiscoveredHostsCount, 1},
                                             {kDaemonKeyTravexTotalHostsCount, 2}}))
      << CorvaneAdditions::stringWithJSONObject(plist::Value(last)).value_or("?");

  // After discovery: the notice, gone after 15 s, and the host-added notification.
  adapter.OnHostAdded(device, "0f0e0d0c_desk-c", "desk-c");
  ASSERT_EQ(notices.delivered().size(), 1u);
  EXPECT_NE(notices.delivered()[0].second.informativeText.find("desk-c"), std::string::npos);
  const auto added = deviceNotifications(kDeviceNotificationHostAdded);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_TRUE(added[0].isEqual(plist::Dictionary{{"hostId", "0f0e0d0c_desk-c"}, {"hostName", "desk-c"}}));
  mainLoop.advance(14s);
  EXPECT_EQ(notices.delivered().size(), 1u);
  mainLoop.advance(1s);
  EXPECT_TRUE(notices.delivered().empty());

  adapter.OnHostConnected(device, "0f0e0d0c_desk-c", 2);
  adapter.OnHostDisconnected(device, "0f0e0d0c_desk-c", 2);
  const auto connections = deviceNotifications(kDeviceNotificationHostConnection);
  ASSERT_EQ(connections.size(), 2u);
  EXPECT_TRUE(connections[0].isEqual(
      plist::Dictionary{{"hostId", "0f0e0d0c_desk-c"}, {"hostIndex", 2u}, {"hostConnected", true}}));
  EXPECT_FALSE(connections[1].getBool("hostConnected", true));
}

TEST_F(TravexImplementationScenario, UsbChargingNoticeOncePerMachine) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  TravexDeviceConfiguration configuration = impl->currentTravexDeviceConfiguration();
  configuration.global_settings.enabled = true;
  impl->onConfigurationChanged(&configuration);
  const plist::Dictionary arrival{{"notificationType", 1},
                                  {"productId", connected->modelId()},
                                  {"unitId", connected->unitId()}};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::size_t updates = statusUpdates.size();
    travexServices->center.post(kDaemonDeviceNotification, "", arrival);
    mainLoop.runUntilIdle();
    ASSERT_GT(statusUpdates.size(), updates);
    EXPECT_TRUE(showHide.back());
  }
  ASSERT_EQ(notices.deliveries(), 1);
  EXPECT_EQ(notices.delivered()[0].second.userInfo.getString("NotificationName"), "usbChargingTravexDisabled");
  EXPECT_TRUE(settingsStore().accessGlobalSettings().getBool(kGlobalUSBChargingTravexDisabled));
  // Another kind of device notification shows nothing.
  travexServices->center.post(kDaemonDeviceNotification, "",
                              plist::Dictionary{{"notificationType", 2}, {"productId", connected->modelId()}});
  mainLoop.runUntilIdle();
  EXPECT_EQ(notices.deliveries(), 1);
}

// The notices' texts are the translations of the feature services' texts; a text without
// one is the English text.
TEST_F(TravexImplementationScenario, NoticeTextsAreTheTranslationsOfTheServicesTexts) {
  services->translations = {{"HostConnectedNotificationTitle", "Rechner verbunden"},
                            {"HostConnected", "%@ teilt Maus und Tastatur."},
                            {"TRAVEX_DISABLED_NOTIFICATION_TITLE", "Aus"}};
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  TravexDeviceMac& adapter = *impl->travexDevice();
  adapter.OnHostAdded(adapter.DeviceInfo(), "0f0e0d0c_desk-c", "desk-c");
  TravexDeviceConfiguration configuration = impl->currentTravexDeviceConfiguration();
  configuration.global_settings.enabled = true;
  impl->onConfigurationChanged(&configuration);
  travexServices->center.post(kDaemonDeviceNotification, "",
                              plist::Dictionary{{"notificationType", 1},
                                                {"productId", connected->modelId()},
                                                {"unitId", connected->unitId()}});
  mainLoop.runUntilIdle();
  ASSERT_EQ(notices.delivered().size(), 2u);
  const desktop::UserNotice added = notices.delivered()[0].second;
  const desktop::UserNotice charging = notices.delivered()[1].second;
  const struct {
    const char* what;
    std::string shown;
    std::string expected;
  } rows[] = {
      {"host added: title", added.title, "Rechner verbunden"},
      {"host added: text with the host", added.informativeText, "desk-c teilt Maus und Tastatur."},
      {"charging: title", charging.title, "Aus"},
      {"charging: text, not translated", charging.informativeText,
       "Your mouse is charging on its USB cable. Unplug it to move between your computers again."},
      {"charging: button, not translated", charging.otherButtonTitle, "Close"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.shown, row.expected) << row.what;
}

TEST_F(TravexImplementationScenario, SwitchTimerMakesAMouseThatStayedActiveAgain) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  TravexDeviceMac& adapter = *impl->travexDevice();
  ASSERT_TRUE(adapter.IsActive());
  ASSERT_EQ(adapter.CurrentPairedHostIndex(), 1u);

  // To another host: inactive, the command sent, active again after 0.25 s here.
  EXPECT_TRUE(adapter.SwitchToHost(2));
  EXPECT_FALSE(adapter.IsActive());
  EXPECT_TRUE(vurov::manager_testing::eventually([&] { return !hosts->get().switches.empty(); }));
  EXPECT_EQ(hosts->get().switches, std::vector<uint8_t>{2});
  mainLoop.advance(240ms);
  EXPECT_FALSE(adapter.IsActive());
  // A second switch within the time replaces the first timer.
  adapter.SwitchToHost(0);
  mainLoop.advance(20ms);
  EXPECT_FALSE(adapter.IsActive());
  mainLoop.advance(230ms);
  EXPECT_TRUE(adapter.IsActive());

  // A mouse that disconnects meanwhile stays inactive.
  adapter.SwitchToHost(2);
  connected->onDisconnected();
  mainLoop.advance(1s);
  EXPECT_FALSE(adapter.IsActive());

  // To its own channel: stays active, the command still goes out.
  connected->onConnected(true);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  ASSERT_TRUE(adapter.IsActive());
  const std::size_t sent = hosts->get().switches.size();
  adapter.SwitchToHost(1);
  EXPECT_TRUE(adapter.IsActive());
  EXPECT_TRUE(vurov::manager_testing::eventually([&] { return hosts->get().switches.size() > sent; }));
}

TEST_F(TravexImplementationScenario, ArrivingPointerMovesOnlyWhenTheMouseIsAway) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  std::vector<std::string> switched;
  auto observer = featureServices->deviceNotifications().addObserver(
      kNotificationDeviceSwitched,
      [&](const std::string& name, QBDravikDevice*, const plist::Dictionary&) { switched.push_back(name); });
  // Still connected here: refused.
  impl->travexDevice()->SetMousePointer(100, 200);
  EXPECT_TRUE(pointer.Warps().empty());
  EXPECT_TRUE(switched.empty());

  // A mouse known only by its settings (away from this computer): one warp.
  away = QBDravikDevice::initWithPidUnitId(connected->modelId(), connected->unitId(), wiring());
  QBPDeviceImplementation awayImplementation(*away, travexServices);
  awayImplementation.postInit();
  ASSERT_TRUE(awayImplementation.travexDevice());
  // Host events compare with the adapter's record of its mouse, which the facade's
  // subscription filled by asking the adapter's identity.
  const corvane::travex::DeviceInfo mouse = awayImplementation.deviceInfo();
  const std::size_t connections = deviceNotifications(kDeviceNotificationHostConnection).size();
  EXPECT_TRUE(awayImplementation.travexDevice()->HasKeptDeviceInfo());
  awayImplementation.travexDevice()->OnHostConnected(corvane::travex::DeviceInfo(mouse.deviceId, mouse.unitId + 1, "", ""),
                                                     "0f0e0d0c_desk-b", 0);
  EXPECT_EQ(deviceNotifications(kDeviceNotificationHostConnection).size(), connections) << "another mouse's event";
  awayImplementation.travexDevice()->OnHostConnected(mouse, "0f0e0d0c_desk-b", 0);
  EXPECT_EQ(deviceNotifications(kDeviceNotificationHostConnection).size(), connections + 1);
  awayImplementation.travexDevice()->SetMousePointer(640, 360);
  ASSERT_EQ(pointer.Warps().size(), 1u);
  EXPECT_EQ(pointer.Warps()[0], (pointing::Position{640, 360}));
  EXPECT_EQ(switched.size(), 1u);

  // Enabled with two paired computers while the mouse is away: this computer inactive.
  TravexDeviceConfiguration configuration;
  configuration.device = awayImplementation.deviceInfo();
  configuration.global_settings.enabled = true;
  for (std::uint32_t i = 0; i < 3; ++i) configuration.hostsinfos[i] = corvane::travex::testing::MakeHost(i, "", 0);
  configuration.hostsinfos[0] = corvane::travex::testing::MakeHost(0, "0a1b2c3d_desk-a", 1);
  configuration.hostsinfos[1] = corvane::travex::testing::MakeHost(1, "0f0e0d0c_desk-b", 1);
  configuration.hostsinfos[0].configured = configuration.hostsinfos[1].configured = false;
  statusUpdates.clear();
  awayImplementation.onConfigurationChanged(&configuration);
  ASSERT_FALSE(statusUpdates.empty());
  EXPECT_EQ(statusUpdates.back().getInteger(kStatusItemTravexState, -1), 2);
  featureServices->deviceNotifications().removeObserver(observer);
}

}  // namespace

namespace {

TEST_F(TravexImplementationScenario, TheLinkedKeyboardFollowsTheMouseToItsChannelOfTheTargetHost) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  ASSERT_TRUE(impl->travexKeyboardLink()) << "made at the connection";
  // A keyboard of this computer with change host of its own.
  auto keyboardHosts = std::make_shared<sim::Guarded<sim::HostSlots>>();
  keyboardHosts->change([](sim::HostSlots& h) { h.slots.resize(3); });
  auto keyboard = connect(makeModel(0xB35B, {sim::changeHostFeature(keyboardHosts),
                                             sim::deviceNameTypeFeature("Corvane Sim Keyboard", 0)}),
                          "/sim/usb-2", 0xB35B);
  ASSERT_TRUE(keyboard);
  // Its change host is looked up as it connects.
  keyboard->onConnected(false);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  TravexDeviceMac& adapter = *impl->travexDevice();

  // Not linked yet: the mouse goes alone.
  EXPECT_TRUE(adapter.SwitchToHost(2));
  EXPECT_TRUE(vurov::manager_testing::eventually([&] { return hosts->get().switches.size() == 1; }));
  EXPECT_FALSE(impl->switchKeyboardDeviceToHost(2));

  // Linked, and paired with host 2 on its channel 0: it goes there with the mouse.
  TravexDeviceConfiguration configuration = impl->currentTravexDeviceConfiguration();
  configuration.global_settings.linked_keyboard_device_id = keyboard->modelId();
  configuration.global_settings.linked_keyboard_unit_id = keyboard->unitId();
  configuration.hostsinfos[2].host_index = 2;
  configuration.hostsinfos[2].keyboards_device_info = {
      corvane::travex::KeyboardInfo(keyboard->modelId(), keyboard->unitId(), 0)};
  impl->onConfigurationChanged(&configuration);
  mainLoop.advance(1s);
  EXPECT_TRUE(adapter.SwitchToHost(2));
  EXPECT_TRUE(vurov::manager_testing::eventually([&] { return keyboardHosts->get().switches.size() == 1; }));
  EXPECT_EQ(keyboardHosts->get().switches, std::vector<uint8_t>{0});
  EXPECT_EQ(hosts->get().switches.size(), 2u);

  // A host the keyboard is not listed with: it stays.
  mainLoop.advance(1s);
  adapter.SwitchToHost(0);
  EXPECT_TRUE(vurov::manager_testing::eventually([&] { return hosts->get().switches.size() == 3; }));
  EXPECT_FALSE(impl->switchKeyboardDeviceToHost(0));
  EXPECT_EQ(keyboardHosts->get().switches.size(), 1u);

  // The keyboard link asks the adapter, which answers through its shared result.
  auto answer = std::make_shared<bool>(false);
  adapter.OnKeyboardHostSwitch(keyboard->modelId(), keyboard->unitId(), 1, answer);
  EXPECT_TRUE(*answer);
  adapter.OnKeyboardHostSwitch(keyboard->modelId(), keyboard->unitId(), 2, nullptr);
  EXPECT_TRUE(vurov::manager_testing::eventually([&] { return keyboardHosts->get().switches.size() == 3; }));
  EXPECT_EQ(keyboardHosts->get().switches, (std::vector<uint8_t>{0, 1, 2}));
  // A keyboard that is not here.
  adapter.OnKeyboardHostSwitch(keyboard->modelId(), keyboard->unitId() + 1, 1, answer);
  EXPECT_FALSE(*answer);
  keyboard->onDeviceRemoved();
}

}  // namespace
