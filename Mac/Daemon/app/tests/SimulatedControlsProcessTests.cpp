// The simulator's controls that the settings window's pages show, through the running
// agent: corv-sim-receiver serves the model from its own process, CorvMgrDaemon (private
// buses, its own HOME) sets the device up, and the test turns and presses through the
// simulator's standard input. The dial keyboard's dial turn reaches the agent's dial
// feature; the travel mouse's thumbwheel turn scrolls the agent's pointer sideways; the
// touch keyboard's top-row and navigation keys are all diverted by the agent without a
// refused write, and its settings list the keyboard's own controls. The dial keyboard's
// dial gets its tasks from the global plug-in package the agent ships, and a touch, turn,
// press or press-and-turn of it runs the task of that action.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/Value.h"
#include "Simulator/PairedDeviceModel.h"
#include "generated/CorvTreePaths.h"

namespace agent::testing {
namespace {

class SimulatedControlsProcessTest : public SimulatedMouseAgentTest {
 protected:
  // The agent with the model alone in the receiver's slot 0.
  void startWith(const std::string& model) {
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(folder, std::vector<std::string>{"--model", "0:" + model});
    ASSERT_TRUE(receiver->ready());
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder.string());
  }
  // The agent with the dial keyboard alone, set up; `unit` its unit id as the agent lists it.
  void startDialKeyboard(std::uint32_t& unit) {
    ASSERT_NO_FATAL_FAILURE(startWith("0x6B350:Dial Keyboard"));
    ASSERT_TRUE(eventually([&] { return agent->log().find("QBDravikDevice::onConnected ...End") != std::string::npos; }))
        << agent->log();
    ipc::DaemonAccessClient client(session->address());
    for (const plist::Dictionary& d : client.getDeviceInfoList())
      if (d.getInteger("productId") == 0x6B350) unit = static_cast<std::uint32_t>(d.getInteger("unitId"));
    ASSERT_NE(unit, 0u) << "the agent lists no dial keyboard";
  }
  // The lines of the injection log that carry `code`.
  std::vector<std::string> linesWith(const std::string& code) const {
    std::vector<std::string> found;
    for (const std::string& line : readLines(injectLog))
      if (line.find("\"code\":\"" + code + "\"") != std::string::npos) found.push_back(line);
    return found;
  }

  static std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
  // The agent's line as the dial keyboard is set up again after a change of its settings.
  static constexpr const char* kSetupAfterChange = "QB1B04_Dev6518Implementation::setupDevice context: 2";
  // The agent's line as the dial tells the session of the user's activity (no screen saver
  // here).
  static constexpr const char* kDialActivity = "took no user activity for Mirelle Vantor";

  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
};

// A turn of the dial keyboard's dial reaches the agent's dial feature, which tells the
// session of the user's activity.
TEST_F(SimulatedControlsProcessTest, ADialTurnReachesTheAgentsDial) {
  ASSERT_NO_FATAL_FAILURE(startWith("0x6B350:Dial Keyboard"));
  ASSERT_TRUE(eventually([&] { return agent->log().find("QBDravikDevice::onConnected ...End") != std::string::npos; }))
      << agent->log();
  EXPECT_EQ(countOf(agent->log(), kDialActivity), 0u);
  ASSERT_TRUE(receiver->turnDial(5));
  EXPECT_TRUE(eventually([&] { return countOf(agent->log(), kDialActivity) == 1; })) << agent->log();
}

// The dial keyboard's own dial settings on a fresh profile come from the global plug-in
// package the agent ships: each action's default task, its offered tasks with the short
// list recommended and "none" last, and a mapping of each task to the package's name for it.
TEST_F(SimulatedControlsProcessTest, TheDialsTasksComeFromTheShippedGlobalPackage) {
  constexpr const char* kGlobal = "95a7c72d-86dd-4e81-90f5-7e7c9cb2c472";
  const std::filesystem::path manifests =
      std::filesystem::path(CORV_SOURCE_DIR) / "Mac/Daemon/Resources/Plugins" / kGlobal / "Manifest";
  const auto defaults = nlohmann::json::parse(std::ifstream(manifests / "defaults_6b350.json"));
  const auto tools = nlohmann::json::parse(std::ifstream(manifests / "tools_6b350.json"));
  std::map<std::string, std::int64_t> ids;
  for (const auto& task : tools["tasks"]) ids[task["name"].get<std::string>()] = task["mac_id"].get<std::int64_t>();
  auto key = [](std::int64_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(id));
    return std::string(text);
  };

  std::uint32_t unit = 0;
  ASSERT_NO_FATAL_FAILURE(startDialKeyboard(unit));
  ipc::DaemonAccessClient client(session->address());
  const plist::Dictionary settings = client.getDeviceSettingsUnitId(0x6B350, unit);
  const plist::Dictionary* dial = settings.getDict("0x4600");
  ASSERT_NE(dial, nullptr) << plist::Value(settings).describe();
  const plist::Dictionary* mappings = dial->getDict("taskMappings");
  ASSERT_NE(mappings, nullptr);
  for (const char* action : {"rotate", "press", "pressandrotate"}) {
    SCOPED_TRACE(action);
    const auto& manifest = defaults["vantor"][action];
    const plist::Dictionary* events = dial->getDict("events");
    const plist::Dictionary* event = events ? events->getDict(action) : nullptr;
    ASSERT_NE(event, nullptr) << plist::Value(*dial).describe();
    EXPECT_EQ(event->getInteger("currentAssignment", -1), ids.at(manifest["default_task"].get<std::string>()));
    const plist::Dictionary* assignments = event->getDict("assignments");
    ASSERT_NE(assignments, nullptr);
    EXPECT_EQ(assignments->size(), manifest["tasks"].size());
    for (const auto& task : manifest["tasks"]) {
      const std::string name = task.get<std::string>();
      const plist::Dictionary* entry = assignments->getDict(key(ids.at(name)));
      ASSERT_NE(entry, nullptr) << name;
      const bool recommended = std::find(manifest["short_list"].begin(), manifest["short_list"].end(), task) !=
                               manifest["short_list"].end();
      EXPECT_EQ(entry->getBool("default", false), name == manifest["default_task"].get<std::string>()) << name;
      EXPECT_EQ(entry->getInteger("recommendedPriority", 0), recommended ? 1 : 0) << name;
      EXPECT_EQ(entry->getBool("last", false), name == "none") << name;
      EXPECT_EQ(mappings->getString(key(ids.at(name))), std::string(kGlobal) + ":" + name);
    }
  }
  EXPECT_EQ(agent->log().find("information missing from manifest"), std::string::npos) << agent->log();
}

// What a person does with the dial keyboard's dial runs the task of that dial action: the
// task the shipped global package gives a fresh keyboard, then a task chosen instead (the
// keyboard's settings written back whole, as the settings window writes them). Each gesture
// is the simulator's dial reports as a hand makes them: a touch, then turns or a press, then
// the lift; its result is what the task injects.
TEST_F(SimulatedControlsProcessTest, EachDialActionRunsItsDefaultOrChosenTask) {
  // The hand's reports of each action (the first turn after a touch only begins the turn;
  // a press-and-turn is a press held while turning).
  const std::map<std::string, std::vector<std::string>> gestures{
      {"rotate", {"touch 0 1", "dial 0 12", "dial 0 12", "dial 0 12", "touch 0 3"}},
      {"press", {"touch 0 1", "dialpress 0 1", "dialpress 0 5", "touch 0 3"}},
      {"pressandrotate", {"touch 0 1", "dialpress 0 1", "dial 0 12", "dial 0 12", "dialpress 0 5", "touch 0 3"}},
  };
  struct Case {
    const char* action;
    std::int64_t chosenTask;  // 0: the shipped default
    const char* code;         // what the task injects
    const char* otherCode;    // what the other task of the action would inject
  };
  const Case cases[] = {
      {"rotate", 0, "KEY_VOLUMEUP", "REL_HWHEEL"},            // volume control
      {"press", 0, "KEY_PLAYPAUSE", "KEY_MUTE"},              // play / pause
      {"pressandrotate", 0, "REL_WHEEL", "KEY_BRIGHTNESSUP"}, // zoom: the wheel with Control held
      {"rotate", 405, "REL_HWHEEL", "KEY_VOLUMEUP"},          // horizontal scrolling
      {"press", 3, "KEY_MUTE", "KEY_PLAYPAUSE"},              // mute
      {"pressandrotate", 306, "KEY_BRIGHTNESSUP", "REL_WHEEL"}, // brightness control
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.chosenTask ? " with task " + std::to_string(c.chosenTask) : " by default"));
    // Each gesture begins on a dial at rest: a fresh agent and receiver (the settings stay).
    agent.reset();
    receiver.reset();
    std::uint32_t unit = 0;
    ASSERT_NO_FATAL_FAILURE(startDialKeyboard(unit));
    ipc::DaemonAccessClient client(session->address());
    const auto storedTask = [&] {
      const plist::Value now(client.getDeviceSettingsUnitId(0x6B350, unit));
      const plist::Value* task = now.get("0x4600");
      for (const char* key : {"events", c.action, "currentAssignment"}) task = task ? task->get(key) : nullptr;
      return task ? task->readInteger() : std::nullopt;
    };
    if (c.chosenTask) {
      plist::Value all(client.getDeviceSettingsUnitId(0x6B350, unit));
      plist::Value* event = all.get("0x4600");
      for (const char* key : {"events", c.action}) event = event ? event->get(key) : nullptr;
      ASSERT_TRUE(event && event->isDict()) << all.describe();
      event->asDict()->set("currentAssignment", plist::Value(c.chosenTask));
      // The keyboard is set up again with the change (its keys' part logs it) before the hand
      // moves, as a person's hand comes after the click.
      const std::size_t setups = countOf(agent->log(), kSetupAfterChange);
      client.setDeviceSettingsUnitIdSettings(0x6B350, unit, *all.asDict());
      ASSERT_TRUE(eventually([&] { return storedTask() == c.chosenTask; })) << "the agent keeps the chosen task";
      ASSERT_TRUE(eventually([&] { return countOf(agent->log(), kSetupAfterChange) > setups; }))
          << "waited for the keyboard's setup with the change\n" << agent->log();
    }
    const std::size_t before = readLines(injectLog).size();
    for (const std::string& report : gestures.at(c.action)) {
      if (report.rfind("dial 0 ", 0) == 0)
        ASSERT_TRUE(receiver->turnDial(std::stoi(report.substr(7)))) << report;
      else
        ASSERT_TRUE(receiver->command(report)) << report;
    }
    const auto injected = [&] {
      const std::vector<std::string> lines = readLines(injectLog);
      return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())),
                                      lines.end());
    };
    const auto injects = [&](const char* code) {
      const std::vector<std::string> lines = injected();
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(std::string("\"code\":\"") + code) != std::string::npos;
      });
    };
    const auto described = [&] {
      std::string text;
      for (const std::string& line : injected()) text += line + "\n";
      return text;
    };
    EXPECT_TRUE(eventually([&] { return injects(c.code); }))
        << "waited for " << c.code << "; injected:\n" << described() << agent->log();
    EXPECT_FALSE(injects(c.otherCode)) << described();
  }
}

// A turn of the travel mouse's thumbwheel, which the agent diverts for its default task
// (horizontal scrolling), scrolls the agent's synthetic pointer sideways and not up or down;
// a turn the other way (on a fresh start) scrolls the other way.
TEST_F(SimulatedControlsProcessTest, AThumbwheelTurnScrollsSideways) {
  std::vector<int> directions;
  std::size_t before = 0;
  for (const int counts : {40, -40}) {
    agent.reset();
    receiver.reset();
    ASSERT_NO_FATAL_FAILURE(startWith("0x2B028:Thumbwheel Mouse"));
    ASSERT_TRUE(receiver->waitUntilThumbwheelDiverted()) << agent->log();
    EXPECT_EQ(linesWith("REL_HWHEEL").size(), before) << "nothing scrolls before the turn";
    ASSERT_TRUE(receiver->turnThumbwheel(counts));
    // The sum of the sideways scroll since the turn.
    const auto scrolled = [&] {
      int sum = 0;
      const std::vector<std::string> lines = linesWith("REL_HWHEEL");
      for (std::size_t i = before; i < lines.size(); ++i)
        if (const auto at = lines[i].find("\"value\":"); at != std::string::npos) sum += std::stoi(lines[i].substr(at + 8));
      return sum;
    };
    EXPECT_TRUE(eventually([&] { return scrolled() != 0; })) << counts << "\n" << agent->log();
    directions.push_back(scrolled() > 0 ? 1 : scrolled() < 0 ? -1 : 0);
    EXPECT_TRUE(linesWith("REL_WHEEL").empty()) << "a sideways turn scrolls nothing up or down";
    agent.reset();
    before = linesWith("REL_HWHEEL").size();
  }
  ASSERT_EQ(directions.size(), 2u);
  EXPECT_NE(directions[0], 0);
  EXPECT_EQ(directions[1], -directions[0]) << "the turns the other way scroll the other way";
}

TEST_F(SimulatedControlsProcessTest, TheTouchKeyboardsKeysAreAllDivertedWithoutARefusal) {
  ASSERT_NO_FATAL_FAILURE(startWith("0x6B353:Touch Keyboard"));
  // The top row (the Launchpad key first), Insert, Home, Back, Switch and Search, as their
  // default tasks divert them; the app-switch key the agent remaps to the device's own
  // switch key rather than diverting it.
  for (unsigned control : {0xD6u, 0xC7u, 0xC8u, 0xE4u, 0xE5u, 0xE6u, 0xE7u, 0xE8u, 0xE9u, 0xBEu, 0xD5u, 0xBDu, 0xD4u})
    EXPECT_TRUE(receiver->waitUntilDiverted(control)) << std::hex << control << "\n" << agent->log();
  EXPECT_GE(receiver->writes(0xBA), 1) << "the app-switch key is set up too";
  EXPECT_EQ(agent->log().find("SetCtrlIdReporting(control"), std::string::npos) << agent->log();
  // The settings window reads the keyboard's own controls in its settings.
  // (It stores them once the keys' setup pass has run to its end.)
  std::vector<std::int64_t> listed;
  ipc::DaemonAccessClient client(session->address());
  EXPECT_TRUE(eventually([&] {
    return client.getDeviceSettingsUnitId(0x6B353, sim::pairedDeviceUnitId(0, 0xB353)).getArray("controlIDs") != nullptr;
  })) << agent->log();
  const plist::Dictionary settings = client.getDeviceSettingsUnitId(0x6B353, sim::pairedDeviceUnitId(0, 0xB353));
  if (const plist::Array* ids = settings.getArray("controlIDs"))
    for (const plist::Value& id : *ids) listed.push_back(id.readInteger().value_or(-1));
  std::vector<std::int64_t> table;
  for (std::uint16_t id : sim::supportedModel(0x6B353)->controls) table.push_back(id);
  std::sort(listed.begin(), listed.end());
  std::sort(table.begin(), table.end());
  EXPECT_EQ(listed, table);
}

}  // namespace
}  // namespace agent::testing
