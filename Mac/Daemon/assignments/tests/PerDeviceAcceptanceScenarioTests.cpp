// Per-device classes on device objects of simulated devices: which classes a device gets
// (by the special-keys feature, its visibility and the model id), what they publish, and
// their share of the device object's default settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "Mac/Daemon/assignments/tests/PerDeviceWiring.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/assignments/tests/PerDeviceTestSupport.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Simulator/GesturesFeature.h"
#include "Simulator/DivertedControlsFeature.h"
#include "Simulator/SupportedModels.h"

namespace {

class PerDeviceAcceptanceScenario : public agent_testing::AgentDeviceRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withPerDeviceClasses(agent_testing::gestureWiring());
  }
  PerDeviceAcceptanceScenario() : AgentDeviceRig("per-device-acceptance") {}

  // A device of firmware model `modelId` with the special-keys feature (hidden or not) or
  // without it.
  enum Gestures { kNoGestures, kGestures, kHiddenGestures };
  static Model device(std::uint32_t modelId, bool specialKeys, bool hidden, Gestures gestures = kNoGestures) {
    Model model;
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.transport = static_cast<std::uint16_t>(modelId >> 16);
    identity.pid1 = static_cast<std::uint16_t>(modelId & 0xFFFF);
    model.firmware = std::make_shared<sim::FirmwareInfoState>(identity);
    model.device->addFeature(sim::firmwareInfoFeature(model.firmware));
    if (specialKeys) {
      sim::VextorFeature keys = sim::specialKeysFeature(std::make_shared<sim::SpecialKeysState>(
          std::vector<sim::SpecialKeyControl>{{0x0052, 0x003A, 0x31, 0, 1, 0x03, 0}}));
      if (hidden) keys.type |= 0x40;
      model.device->addFeature(keys);
    }
    if (gestures != kNoGestures) {
      sim::VextorFeature feature = sim::gesturesFeature(std::make_shared<sim::Guarded<sim::GesturesState>>());
      if (gestures == kHiddenGestures) feature.type |= 0x40;
      model.device->addFeature(feature);
    }
    return model;
  }

  // Attaches a supported model's simulated device under a path and product id of its own;
  // a model without a transport in its id is its product id.
  std::shared_ptr<QBDravikDevice> arrive(const sim::ModelDevice& model, std::uint32_t modelId) {
    const std::uint16_t pid = modelId <= 0xFFFF ? static_cast<std::uint16_t>(modelId) : nextPid++;
    char path[32];
    std::snprintf(path, sizeof path, "/sim/usb-%04x", pid);
    Model served;
    served.device = model.device;
    served.firmware = model.firmware;
    auto library = attachAndArrive(path, pid, served);
    if (!library) return nullptr;
    return QBDravikDevice::initWithDevicePtr(library, wiring());
  }
  std::uint16_t nextPid = 0x5000;

  static bool hasClass(const QBDravikDevice& object, int pseudoId) {
    const auto ids = pseudoIds(object);
    return std::find(ids.begin(), ids.end(), pseudoId) != ids.end();
  }

  static std::vector<int> pseudoIds(const QBDravikDevice& object) {
    std::vector<int> ids;
    for (const auto& implementation : object.featureImplementations())
      if (implementation->featureID() >= 0x6502 && implementation->featureID() <= 0x6545)
        ids.push_back(implementation->featureID());
    return ids;
  }
};

TEST_F(PerDeviceAcceptanceScenario, ClassesAcceptTheirModelWithAVisibleSpecialKeysFeature) {
  startAsTheAgentDoes();
  const struct {
    const char* what;
    std::uint16_t usbPid;
    std::uint32_t modelId;
    bool specialKeys;
    bool hidden;
    std::vector<int> expected;
    Gestures gestures = kNoGestures;
  } cases[] = {
      {"list mouse and its plain-mouse class", 0x4090, 0x6B025, true, false, {0x653A, 0x653C}},
      {"list mouse with hidden special keys", 0x4091, 0x6B025, true, true, {0x653A}},
      {"list mouse without special keys", 0x4092, 0x6B025, false, false, {0x653A}},
      {"gesture-button mouse", 0x4093, 0x6B01B, true, false, {0x6514}},
      {"a model no class serves", 0x4094, 0x6B0FF, true, false, {}},
      {"a middle-button mouse gets its own model's class", 0x4095, 0x44057, true, false, {0x650C}},
      {"the second middle-button model", 0x409D, 0x44058, true, false, {0x650D}},
      {"a plain mouse by model id alone", 0x409E, 0x6B01D, false, false, {0x653E}},
      {"a derived model gets its own class only", 0x4096, 0x1B016, true, false, {0x6506}},
      {"the base of that model", 0x4097, 0x44050, true, false, {0x6504}},
      {"special keys and gestures on one model", 0x4098, 0x6B019, true, false, {0x6515, 0x6534}, kGestures},
      {"hidden gestures", 0x4099, 0x6B019, true, false, {0x6515}, kHiddenGestures},
      {"gestures alone on the second thumb-wheel model", 0x409A, 0x6B017, false, false, {0x6534}, kGestures},
      {"that model without gestures gets its buttons class only", 0x409B, 0x6B017, true, false, {0x6519}},
      {"that model with both features", 0x409C, 0x6B017, true, false, {0x6519, 0x6534}, kGestures},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model model = device(c.modelId, c.specialKeys, c.hidden, c.gestures);
    char path[32];
    std::snprintf(path, sizeof path, "/sim/usb-%04x", c.usbPid);
    auto library = attachAndArrive(path, c.usbPid, model);
    ASSERT_TRUE(library);
    auto object = QBDravikDevice::initWithDevicePtr(library, wiring());
    EXPECT_EQ(object->modelId(), c.modelId);
    EXPECT_EQ(pseudoIds(*object), c.expected);
  }
}

TEST_F(PerDeviceAcceptanceScenario, ButtonsAndThumbWheelClassesMergeIntoOneDefaults) {
  startAsTheAgentDoes();
  Model model = device(0x6B019, true, false, kGestures);
  auto library = attachAndArrive("/sim/usb-1", 0x4098, model);
  ASSERT_TRUE(library);
  auto object = QBDravikDevice::initWithDevicePtr(library, wiring());
  const plist::Dictionary defaults = object->defaultDeviceSettings(nullptr);
  EXPECT_EQ(defaults.getInteger("thumbwheelSensitivity"), 50);
  const plist::Dictionary* preferences = defaults.getDict("controlIDPreferences");
  ASSERT_TRUE(preferences);
  EXPECT_EQ(preferences->getDict("0xff01")->getString("name"), "ThumbWheel");
  EXPECT_EQ(preferences->getDict("0xc4")->getInteger("currentAssignment"), 157);
  EXPECT_EQ(defaults.getDict("settingsGroups")->getDict("Fn")->getDict("settings")->getDict(
                "controlIDPreferences")->getDict("0xff01")->getInteger("currentAssignment"), 305);
}

TEST_F(PerDeviceAcceptanceScenario, ListMouseDivertsItsMiddleAndPivexTasksAndAddsItsDefaults) {
  startAsTheAgentDoes();
  Model model = device(0x6B025, true, false);
  auto library = attachAndArrive("/sim/usb-1", 0x4090, model);
  ASSERT_TRUE(library);
  auto object = QBDravikDevice::initWithDevicePtr(library, wiring());
  ASSERT_NE(object->getFeatureImplementationForFeatureID(0x653C), nullptr);

  const plist::Dictionary* taskTypes = object->deviceProperties().getDict("buttonTaskAssignments");
  ASSERT_TRUE(taskTypes);
  EXPECT_EQ(*taskTypes->get("0x3a"), plist::Value::dict({{"type", "divert"}}));
  EXPECT_EQ(*taskTypes->get("0x9d"), plist::Value::dict({{"type", "divert"}}));

  const plist::Dictionary defaults = object->defaultDeviceSettings(nullptr);
  EXPECT_FALSE(defaults.getBool("profilesEnabled", true));
  EXPECT_TRUE(defaults.getBool("virtualHorizontalScroll"));
  const plist::Dictionary* preferences = defaults.getDict("controlIDPreferences");
  ASSERT_TRUE(preferences);
  EXPECT_EQ(preferences->getDict("0xc4")->getString("assignmentList"), "6b025_PivexButtonAssignmentList");
  EXPECT_EQ(preferences->getDict("0x27d4")->getString("name"), "PivexButton");
  EXPECT_EQ(defaults.getDict("ControlIDToGestureSettingsControlID")->getInteger("0xd7"), 20303);
}

using Scenario = PerDeviceAcceptanceScenario;

// Each supported model's simulated device gets exactly the classes registered for its
// model id (every feature they need is on the device), a pointing device the generic
// mouse class as well, and the dial keyboard its dial's settings class.
TEST_F(Scenario, EverySupportedModelGetsItsClassesOnItsSimulatedDevice) {
  startAsTheAgentDoes();
  for (const auto& model : sim::supportedModels()) {
    char what[32];
    std::snprintf(what, sizeof what, "model 0x%X", model.modelId);
    SCOPED_TRACE(what);
    std::vector<int> expected;
    for (const auto* row : assignments::registeredPerDeviceClasses())
      if (row->acceptsModel(model.modelId)) expected.push_back(row->pseudoId);
    if (model.deviceType == sim::kDeviceTypeMouse) expected.push_back(0x6502);
    if (model.deviceType == sim::kDeviceTypeTrackball) expected.push_back(0x6503);
    if (model.features & sim::kModelDial) expected.push_back(0x651E);  // the dial's settings, by its dial
    std::sort(expected.begin(), expected.end());
    ASSERT_FALSE(expected.empty());

    auto object = arrive(sim::modelDevice(model), model.modelId);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->modelId(), model.modelId);
    std::vector<int> ids = pseudoIds(*object);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, expected);
  }
}

// The generic mouse class goes by the type the name-and-type feature reports, never by the
// model or the special-keys feature.
TEST_F(Scenario, GenericMouseClassGoesByTheReportedDeviceType) {
  startAsTheAgentDoes();
  const struct {
    const char* what;
    std::uint32_t modelId;
    std::uint8_t type;
    sim::ModelDeviceOptions options;
    bool genericMouse;
    bool modelClass;
  } cases[] = {
      {"a mouse", 0x44057, sim::kDeviceTypeMouse, {}, true, true},
      {"a mouse with hidden special keys", 0x44057, sim::kDeviceTypeMouse, {.specialKeysHidden = true}, true, false},
      {"a trackball of a mouse's model", 0x44057, sim::kDeviceTypeTrackball, {}, false, true},
      {"a mouse without the name-and-type feature", 0x44057, sim::kDeviceTypeMouse, {.withoutNameAndType = true},
       false, true},
      {"a keyboard", 0x6B359, sim::kDeviceTypeKeyboard, {}, false, true},
      {"a mouse of a model no class serves", 0x6B0FE, sim::kDeviceTypeMouse, {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SupportedModel model{c.modelId, c.type, {0x52}};
    auto object = arrive(sim::modelDevice(model, c.options), c.modelId);
    ASSERT_TRUE(object);
    EXPECT_EQ(hasClass(*object, 0x6502), c.genericMouse);
    const bool anyModelClass = pseudoIds(*object).size() > (c.genericMouse ? 1u : 0u);
    EXPECT_EQ(anyModelClass, c.modelClass);
  }
}

// The left/right swap on a simulated mouse and trackball: written as both remaps, only
// when the value changed, again after a connection whose settings were not kept, and
// again when the device refused it.
TEST_F(Scenario, SecondaryClickSwapsTheButtonsOnTheDevice) {
  startAsTheAgentDoes();
  for (std::uint32_t model : {0x44057u, 0x6B0F5u}) {
    SCOPED_TRACE(::testing::Message() << "model 0x" << std::hex << model);
    sim::ModelDevice mouse = sim::modelDevice(*sim::supportedModel(model));
    std::atomic<bool> refuse = false;
    mouse.device->setRequestHook([&](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
      const uint8_t keys = mouse.device->indexOf(sim::kFeatureSpecialKeys);
      if (refuse && request.size() > 3 && request[2] == keys && (request[3] >> 4) == 3)
        return mouse.device->makeError(request, sim::vextor::Error::HwError);
      return std::nullopt;
    });
    auto object = arrive(mouse, model);
    ASSERT_TRUE(object);
    EXPECT_TRUE(hasClass(*object, model == 0x44057 ? 0x6502 : 0x6503));
    object->onConnected(false);
    auto setRequests = [&] { return mouse.keys->setRequests().size(); };
    auto remaps = [&] {
      return std::pair<unsigned, unsigned>{mouse.keys->reporting(0x50).remap, mouse.keys->reporting(0x51).remap};
    };
    // A setup runs as one of the device's passes: until it has ended.
    auto setup = [&](int value) {
      object->setupDevicePidDictContext({}, plist::Dictionary{{"secondaryClickValue", value}}, 1);
      ASSERT_TRUE(runMainUntil([] { return true; }));
    };

    setup(4);
    EXPECT_EQ(remaps(), (std::pair<unsigned, unsigned>{0x51, 0x50}));
    const auto afterSwap = setRequests();
    setup(4);
    EXPECT_EQ(setRequests(), afterSwap);  // unchanged: nothing written

    setup(5);
    EXPECT_EQ(remaps(), (std::pair<unsigned, unsigned>{0x50, 0x51}));

    object->onConnected(true);  // settings kept: the cache stays
    ASSERT_TRUE(runMainUntil([] { return true; }));
    const auto kept = setRequests();
    setup(5);
    EXPECT_EQ(setRequests(), kept);
    object->onConnected(false);  // not kept: written again
    setup(5);
    EXPECT_GT(setRequests(), kept);

    refuse = true;
    setup(4);
    EXPECT_EQ(remaps(), (std::pair<unsigned, unsigned>{0x50, 0x51}));
    refuse = false;
    setup(4);  // the refused value counts as not applied
    EXPECT_EQ(remaps(), (std::pair<unsigned, unsigned>{0x51, 0x50}));
    mouse.device->setRequestHook({});
  }
}

// Fn and the Fn left click held together on the touch keyboard open the settings window,
// once for every key report that holds both, through the window's desktop entry.
TEST_F(Scenario, FnWithTheFnLeftClickOpensTheSettingsWindowOncePerKeyReport) {
  assignments::testing::DesktopLaunchScope desktop(mainLoop);
  desktop.installSettingsWindow();
  featureServices = desktop.featureServices;
  startAsTheAgentDoes();
  sim::ModelDevice keyboard = sim::modelDevice(*sim::supportedModel(0x6B353));
  auto object = arrive(keyboard, 0x6B353);
  ASSERT_TRUE(object);
  ASSERT_TRUE(hasClass(*object, 0x6521));
  object->onConnected(false);
  mainLoop.runUntilIdle();
  // The keys report to the agent once diverted, as the key settings do for agent tasks.
  auto* keys = dynamic_cast<QB1B04FeatureImplementation*>(object->getFeatureImplementationForFeatureID(0x1B04));
  ASSERT_TRUE(keys && keys->specialKeys());
  for (std::uint32_t control : {0x34u, 0xB7u})
    ASSERT_TRUE(keys->specialKeys()->configuration().setCtrlIdReporting(control, 0x03, 0x00));

  auto send = [&](const std::vector<sim::SpecialKeysState::Notification>& notifications) {
    for (const auto& report : sim::specialKeysReports(*keyboard.device, notifications)) simulated.back()->send(report);
  };
  auto launchesReach = [&](std::size_t count) {
    return runMainUntil([&] { return desktop.launcher->launches.size() >= count; });
  };
  send(keyboard.keys->press(0x34));  // Fn alone
  send(keyboard.keys->press(0xB7));  // Fn and the Fn left click
  ASSERT_TRUE(launchesReach(1));
  send(keyboard.keys->release(0xB7));
  send(keyboard.keys->release(0x34));
  send(keyboard.keys->press(0xB7));  // the Fn left click alone
  send(keyboard.keys->press(0x34));  // both again
  ASSERT_TRUE(launchesReach(2));
  mainLoop.runUntilIdle();
  const std::vector<std::string> launch{assignments::testing::DesktopLaunchScope::kSettingsWindowProgram,
                                        "--initiator", "fn+lmb"};
  EXPECT_EQ(desktop.launcher->launches, (std::vector<std::vector<std::string>>{launch, launch}));
}

// The keyboards that take their keys' default actions from the device: a connection
// without retained settings configures them (diverting the keys whose task the agent
// runs), one with retained settings configures nothing.
TEST_F(Scenario, KeyboardConfiguresItsKeysForTheirDefaultActionsWhenSettingsWereLost) {
  startAsTheAgentDoes();
  auto keys = std::make_shared<sim::SpecialKeysState>(std::vector<sim::SpecialKeyControl>{
      {0x000A, 10, 0x31, 0, 1, 0x03, 0},     // the calculator key, a task the agent runs
      {0x00C7, 0xFFF0, 0x31, 0, 1, 0x03, 0}, // a task without an action
  });
  Model model;
  sim::FirmwareIdentity identity = sim::typicalFirmware();
  identity.transport = 0;
  identity.pid1 = 0xB33C;
  model.firmware = std::make_shared<sim::FirmwareInfoState>(identity);
  model.device->addFeature(sim::firmwareInfoFeature(model.firmware));
  model.device->addFeature(sim::specialKeysFeature(keys));
  auto library = attachAndArrive("/sim/usb-b33c", 0xB33C, model);
  ASSERT_TRUE(library);
  auto object = QBDravikDevice::initWithDevicePtr(library, wiring());
  ASSERT_TRUE(object);
  ASSERT_TRUE(hasClass(*object, 0x6509));
  object->onConnected(true);
  keys->reset();
  auto* keyboard = object->getFeatureImplementationForFeatureID(0x6509);
  keyboard->onConnected(true);
  EXPECT_TRUE(keys->setRequests().empty());
  keyboard->onConnected(false);
  EXPECT_TRUE(keys->reporting(0x0A).reporting & sim::special_keys::kDiverted);
  EXPECT_FALSE(keys->reporting(0xC7).reporting & sim::special_keys::kDiverted);
  keys->reset();
  keyboard->onConnected(false);  // every such connection again
  EXPECT_TRUE(keys->reporting(0x0A).reporting & sim::special_keys::kDiverted);
}

// The thumbwheel and touch-surface classes accept a model only with its thumbwheel resp.
// gesture feature, whatever its special keys; the buttons' classes of the same models stay.
TEST_F(Scenario, ThumbwheelAndTouchSurfaceClassesNeedTheirFeature) {
  startAsTheAgentDoes();
  const struct {
    std::uint32_t modelId;
    unsigned features;
    int featureClass;
    int buttonsClass;
  } cases[] = {
      {0x6B023, sim::kModelThumbwheel, 0x6531, 0x6524},
      {0x6B023, 0, 0x6531, 0x6524},
      {0x2B028, sim::kModelThumbwheel, 0x6532, 0x6525},
      {0x2B028, 0, 0x6532, 0x6525},
      {0x6B353, sim::kModelGestures, 0x6536, 0x6521},
      {0x6B353, 0, 0x6536, 0x6521},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.modelId << " features " << c.features);
    sim::SupportedModel model = *sim::supportedModel(c.modelId);
    model.features = c.features;
    auto object = arrive(sim::modelDevice(model), c.modelId);
    ASSERT_TRUE(object);
    EXPECT_EQ(hasClass(*object, c.featureClass), c.features != 0);
    EXPECT_TRUE(hasClass(*object, c.buttonsClass));
  }
}

}  // namespace
