// The tasks a control offers, pressed through the running agent with the data the agent
// stored for them: corv-sim-receiver serves the model from its own process, CorvMgrDaemon
// (private buses, its own HOME) stores the model's defaults and sets the control up, the
// test presses it through the simulator's standard input and reads what the task did: the
// synthetic input in the JSON log chosen by CORV_INJECT_LOG, the device's settings over the
// agent's bus as the settings window reads them, the simulated device's remapping, or the
// agent's own account of a task that its session cannot carry out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/File.h"
#include "Platform/plist/Value.h"

namespace agent::testing {
namespace {

std::string hexKey(unsigned id) {
  char key[16];
  std::snprintf(key, sizeof key, "0x%02x", id);
  return key;
}

class OfferedTasksProcessTest : public SimulatedMouseAgentTest {
 protected:
  // The model alone in the receiver's slot 0.
  void serve(std::uint32_t model, const char* name) {
    model_ = model;
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    char argument[64];
    std::snprintf(argument, sizeof argument, "0:0x%X:%s", model, name);
    receiver = std::make_unique<ControlledReceiver>(folder, std::vector<std::string>{"--model", argument});
    ASSERT_TRUE(receiver->ready());
  }
  // The agent, until it has set the model up and lists it.
  void startAgent(const std::string& log = "agent.log") {
    agent.reset();
    agent =
        std::make_unique<AgentProcess>(home, session->address(), system->address(), log, (home / "devices").string());
    ASSERT_TRUE(agent->waitForLog("QBDravikDevice::onConnected ...End"));
    ipc::DaemonAccessClient client(session->address());
    for (const plist::Dictionary& d : client.getDeviceInfoList())
      if (static_cast<std::uint32_t>(d.getInteger("productId")) == model_)
        unit_ = static_cast<std::uint32_t>(d.getInteger("unitId"));
    ASSERT_NE(unit_, 0u) << "the agent lists no such mouse\n" << agent->log();
  }
  // The model in the receiver and the agent with its defaults, the control diverted.
  void startWith(std::uint32_t model, const char* name, unsigned control) {
    ASSERT_NO_FATAL_FAILURE(serve(model, name));
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ASSERT_TRUE(receiver->waitUntilDiverted(control)) << agent->log();
  }

  plist::Value settings() const {
    return plist::Value(ipc::DaemonAccessClient(session->address()).getDeviceSettingsUnitId(model_, unit_));
  }
  // Where the agent keeps the model's settings.
  std::filesystem::path settingsFile() const {
    char file[64];
    std::snprintf(file, sizeof file, ".config/corvane/com.corvane.manager.setting.%08x.plist", model_);
    return home / file;
  }
  // The task of the control as the agent keeps it.
  std::optional<std::int64_t> storedTask(unsigned control) const {
    const plist::Value all = settings();
    const plist::Value* preferences = all.get("controlIDPreferences");
    const plist::Value* entry = preferences ? preferences->get(hexKey(control)) : nullptr;
    const plist::Value* task = entry ? entry->get("currentAssignment") : nullptr;
    return task ? task->readInteger() : std::nullopt;
  }
  std::optional<std::int64_t> integerSetting(const char* key) const {
    const plist::Value all = settings();
    const plist::Value* value = all.get(key);
    return value ? value->readInteger() : std::nullopt;
  }
  std::optional<bool> boolSetting(const char* key) const {
    const plist::Value all = settings();
    const plist::Value* value = all.get(key);
    if (!value) return std::nullopt;
    if (auto b = value->asBool()) return *b;
    if (auto n = value->readInteger()) return *n != 0;
    return std::nullopt;
  }

  void press(unsigned control) {
    char line[32];
    std::snprintf(line, sizeof line, "press 0 %X", control);
    ASSERT_TRUE(receiver->command(line));
  }
  void release(unsigned control) {
    char line[32];
    std::snprintf(line, sizeof line, "release 0 %X", control);
    ASSERT_TRUE(receiver->command(line));
  }
  void click(unsigned control) {
    ASSERT_NO_FATAL_FAILURE(press(control));
    ASSERT_NO_FATAL_FAILURE(release(control));
  }

  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;

 private:
  std::uint32_t model_ = 0;
  std::uint32_t unit_ = 0;
};

constexpr const char* kIgnored = "no assignment data available! Ignoring.";
constexpr const char* kWithoutDefault = "-- no default assignment data for task";

// What a task's press does, as the test sees it.
enum class Work {
  kInjects,           // the synthetic input carries `expected`, pressed and let go
  kInjectsWhileHeld,  // held down, the synthetic input carries `expected`
  kWritesSettings,    // the device's settings take `settings`
  kRemaps,            // the device remaps the control to `target`, the agent leaves it undiverted
  // The agent carries the task out as far as this session lets it and says why it goes no
  // further (`expected`, a line of its log): the test's session has no desktop to take a
  // desktop's command, the model has no high-resolution wheel, or the stored default leaves
  // the choice of a program, file or page to the user.
  kAccounts,
  kInjectsNothing,  // the task runs (`expected`: its runner's line) and its default, no key
                    // chosen yet, types nothing
  kDoesNothing,     // "none"
};

struct OfferedTask {
  std::int32_t task;
  Work work;
  const char* expected = nullptr;
  std::vector<std::pair<const char*, std::int64_t>> settings = {};
  unsigned target = 0;
};

// The Back button of the mouse whose buttons offer the whole list, each task with what its
// stored default makes it do.
const OfferedTask kBackButtonTasks[] = {
    {606, Work::kInjects, "BTN_LEFT"},  // advanced click: a plain left click
    {158, Work::kAccounts, "AppExpose: not available on this desktop"},
    {153, Work::kInjects, "KEY_BACK"},
    {111, Work::kInjects, "KEY_BRIGHTNESSDOWN"},
    {112, Work::kInjects, "KEY_BRIGHTNESSUP"},
    {605, Work::kInjects, "BTN_LEFT"},  // click: the left button
    {602, Work::kAccounts, "MoveToLeftSpace: not available on this desktop"},
    {603, Work::kAccounts, "MoveToRightSpace: not available on this desktop"},
    {61, Work::kInjects, "KEY_FORWARD"},
    {73, Work::kInjectsNothing, "taskID = 73,"},  // keystroke: none recorded yet
    {0, Work::kDoesNothing},
    {110, Work::kAccounts, "Launchpad: not available on this desktop"},
    {160, Work::kAccounts, "LookUp: not available on this desktop"},
    {58, Work::kRemaps, nullptr, {}, 0x52},  // the device's own middle button
    {150, Work::kAccounts, "MissionControl: not available on this desktop"},
    {604, Work::kInjectsNothing, "taskID = 604,"},  // modifiers: none chosen yet
    {601, Work::kWritesSettings, nullptr, {{"DPISwitchToggle", 1}, {"DPISwitchAlternateValue", 50}}},
    {3, Work::kInjects, "KEY_MUTE"},
    {5, Work::kInjects, "KEY_NEXTSONG"},
    {607, Work::kAccounts, "[QBOpenApplicationAction] -- no application assigned"},
    {69, Work::kAccounts, "[QBOpenFileAction] -- refusing to open \"\""},
    {70, Work::kAccounts, "[QBOpenFolderAction] -- refusing to open \"\""},
    {71, Work::kAccounts, "[QBOpenWebpageAction] -- no address assigned"},
    {4, Work::kInjects, "KEY_PLAYPAUSE"},
    {6, Work::kInjects, "KEY_PREVIOUSSONG"},
    {155, Work::kAccounts, "screen capture: not available on this desktop"},
    {63, Work::kInjectsWhileHeld, "REL_HWHEEL"},
    {64, Work::kInjectsWhileHeld, "REL_HWHEEL"},
    {45, Work::kInjects, "KEY_LEFTMETA"},  // the desktop's search: its key
    {2001, Work::kAccounts, "SearchWindow: not available on this desktop"},
    {67, Work::kAccounts, "ShowDesktop: not available on this desktop"},
    {159, Work::kAccounts, "SmartZoom: not available on this desktop"},
    {1, Work::kInjects, "KEY_VOLUMEUP"},
    {2, Work::kInjects, "KEY_VOLUMEDOWN"},
    {50, Work::kAccounts, "the device has no wheel to zoom with"},
    {157, Work::kRemaps, nullptr, {}, 0xC4},  // the device's own wheel-mode button
};

// Each task the Back button's list offers, chosen in the settings the agent stored for the
// mouse (its default data left as stored) and pressed on a fresh start, does its work.
TEST_F(OfferedTasksProcessTest, EachOfferedTaskDoesItsWorkFromItsStoredDefault) {
  constexpr unsigned kBack = 0x53;
  ASSERT_NO_FATAL_FAILURE(startWith(0x6B012, "Offering Mouse", kBack));
  const plist::Value defaults = settings();
  const plist::Value* back =
      defaults.get("controlIDPreferences") ? defaults.get("controlIDPreferences")->get("0x53") : nullptr;
  ASSERT_TRUE(back && back->get("assignments") && back->get("assignments")->asDict()) << defaults.describe();
  std::set<std::int32_t> offered, tabled;
  for (const auto& entry : *back->get("assignments")->asDict())
    offered.insert(static_cast<std::int32_t>(std::stoul(entry.key, nullptr, 16)));
  for (const OfferedTask& row : kBackButtonTasks) tabled.insert(row.task);
  EXPECT_EQ(tabled, offered) << "the table names each offered task";
  EXPECT_EQ(tabled.size(), std::size(kBackButtonTasks)) << "the table names each task once";
  EXPECT_EQ(agent->log().find(kWithoutDefault), std::string::npos) << agent->log();
  agent.reset();

  for (const OfferedTask& row : kBackButtonTasks) {
    SCOPED_TRACE("task " + std::to_string(row.task));
    // The stored defaults with the task chosen, on a mouse that has forgotten the last set-up.
    plist::Value chosen = defaults;
    chosen.get("controlIDPreferences")->get("0x53")->asDict()->set("currentAssignment", row.task);
    ASSERT_TRUE(plist::writePropertyListFile(settingsFile(), chosen).ok());
    ASSERT_TRUE(receiver->command("forget 0"));
    const std::string tag = std::to_string(row.task);
    useInjectLog(home / ("inject-" + tag + ".jsonl"));
    ASSERT_NO_FATAL_FAILURE(startAgent("agent-" + tag + ".log"));
    ASSERT_EQ(storedTask(kBack), row.task);

    const auto injected = [&] { return readLines(injectLog); };
    // Whether the synthetic input carries the code (with `value`, when given).
    const auto injects = [&](const char* code, const char* value = nullptr) {
      const std::string text =
          std::string("\"code\":\"") + code + "\"" + (value ? std::string(",\"value\":") + value : "");
      const auto lines = injected();
      return std::any_of(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    switch (row.work) {
      case Work::kInjects:
        ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
        ASSERT_NO_FATAL_FAILURE(click(kBack));
        EXPECT_TRUE(eventually([&] { return injects(row.expected, "1") && injects(row.expected, "0"); }))
            << "pressed and let go\n"
            << ::testing::PrintToString(injected()) << agent->log();
        break;
      case Work::kInjectsWhileHeld:
        ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
        ASSERT_NO_FATAL_FAILURE(press(kBack));
        EXPECT_TRUE(eventually([&] { return injects(row.expected); })) << agent->log();
        ASSERT_NO_FATAL_FAILURE(release(kBack));
        break;
      case Work::kWritesSettings:
        ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
        ASSERT_NO_FATAL_FAILURE(click(kBack));
        for (const auto& [key, value] : row.settings)
          EXPECT_TRUE(eventually([&] { return integerSetting(key) == value; })) << key << "\n" << settings().describe();
        EXPECT_TRUE(injected().empty());
        break;
      case Work::kRemaps: {
        char answer[32];
        std::snprintf(answer, sizeof answer, "%04X", row.target);
        EXPECT_TRUE(eventually([&] { return receiver->remap(kBack) == static_cast<int>(row.target); }))
            << "remapped to " << answer << "\n"
            << agent->log();
        EXPECT_EQ(receiver->reporting(kBack) & 0x01, 0) << "a remapped control is the device's own";
        break;
      }
      case Work::kAccounts:
        ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
        ASSERT_NO_FATAL_FAILURE(click(kBack));
        EXPECT_TRUE(agent->waitForLog(row.expected));
        EXPECT_TRUE(injected().empty());
        break;
      case Work::kInjectsNothing:
        ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
        ASSERT_NO_FATAL_FAILURE(click(kBack));
        EXPECT_TRUE(agent->waitForLog(row.expected));
        EXPECT_TRUE(injected().empty()) << ::testing::PrintToString(injected());
        break;
      case Work::kDoesNothing:
        ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent->log();
        ASSERT_NO_FATAL_FAILURE(click(kBack));
        break;
    }
    EXPECT_EQ(agent->log().find(kIgnored), std::string::npos) << agent->log();
    agent.reset();
    // Whatever the press was to do came before the agent went: nothing else came of it.
    if (row.work != Work::kInjects && row.work != Work::kInjectsWhileHeld) {
      EXPECT_TRUE(injected().empty()) << ::testing::PrintToString(injected());
    }
  }
}

// The DPI button of the mouse whose default is the precision mode: each press flips the
// pointer-speed toggle, marking the switch as the precision mode's.
TEST_F(OfferedTasksProcessTest, ThePrecisionModeButtonFlipsTheToggleFromItsStoredDefault) {
  constexpr unsigned kDpiButton = 0xED;
  ASSERT_NO_FATAL_FAILURE(startWith(0x6B01D, "Precision Mouse", kDpiButton));
  ASSERT_EQ(storedTask(kDpiButton), 196) << settings().describe();
  EXPECT_EQ(agent->log().find(kWithoutDefault), std::string::npos) << agent->log();
  const std::int64_t before = integerSetting("DPISwitchToggle").value_or(0);
  for (const std::int64_t toggle : {before == 0 ? std::int64_t{1} : std::int64_t{0}, before}) {
    SCOPED_TRACE(toggle);
    ASSERT_NO_FATAL_FAILURE(click(kDpiButton));
    EXPECT_TRUE(eventually([&] { return integerSetting("DPISwitchToggle") == toggle; }))
        << settings().describe() << agent->log();
    EXPECT_EQ(boolSetting("DPISwitchPrecisionMode"), true);
    EXPECT_EQ(integerSetting("DPILastSwitchControlID"), kDpiButton);
  }
  EXPECT_EQ(agent->log().find(kIgnored), std::string::npos) << agent->log();
}

// The wheel-mode button of the mouse whose agent carries out the wheel-mode toggle itself:
// a press stores the wheel mode it chose (no change, 0, on a wheel whose mode the simulated
// mouse does not report) and sets the device up again.
TEST_F(OfferedTasksProcessTest, TheWheelModeButtonStoresTheChosenModeFromItsStoredDefault) {
  constexpr unsigned kWheelModeButton = 0xC4;
  ASSERT_NO_FATAL_FAILURE(startWith(0x6B025, "Wheel Mouse", kWheelModeButton));
  ASSERT_EQ(storedTask(kWheelModeButton), 157) << settings().describe();
  ASSERT_EQ(integerSetting("pivexButtonWheelMode"), std::nullopt) << settings().describe();
  ASSERT_NO_FATAL_FAILURE(click(kWheelModeButton));
  EXPECT_TRUE(eventually([&] { return integerSetting("pivexButtonWheelMode") == 0; }))
      << settings().describe() << agent->log();
  EXPECT_EQ(agent->log().find(kIgnored), std::string::npos) << agent->log();
}

}  // namespace
}  // namespace agent::testing
