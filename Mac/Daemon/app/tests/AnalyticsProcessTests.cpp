// The agent's usage events through the running agent: CorvMgrDaemon on private buses, its
// user opted in, a stand-in upload client (CORV_ULSCLIENT) that writes every line of the
// analytics pipe to a file, and corv-sim-receiver serving a mouse. The lines are compared
// whole.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CORVAnalytics/CORVAnalyticsSettings.h"
#include "CORVAnalytics/OptInFiles.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DBusNotificationCenter.h"

namespace agent::testing {
namespace {

// The hexadecimal MD5 of a text and the Base64 of that text: the serial checksum and the
// unit hash of a unit id.
std::string md5Hex(const std::string& text) {
  unsigned char digest[16];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string out;
  char two[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    out += two;
  }
  return out;
}
std::string base64(const std::string& text) {
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  out.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                      reinterpret_cast<const unsigned char*>(text.data()),
                                                      static_cast<int>(text.size()))));
  return out;
}

class AnalyticsProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    pipeLog = home / "pipe.log";
    ::setenv("CORV_ULSCLIENT", CORV_STAND_IN_CLIENT, 1);
    ::setenv("CORV_TEST_CHILD_LOG", pipeLog.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("CORV_ULSCLIENT");
    ::unsetenv("CORV_TEST_CHILD_LOG");
    SimulatedMouseAgentTest::TearDown();
  }
  void optIn(bool optIn) {
    corv::CORVAnalyticsSettings settings;
    settings.groupId = corv::CORVAnalyticsBuildGroupID();
    settings.configHome = home / ".config";
    ASSERT_TRUE(corv::writeSuiteDefaultsOptIn(*corv::CORVAnalyticsSuiteDefaultsPath(settings), optIn));
  }
  // The settings window's notice that the user's choice changed in the opt-in file, told
  // until the upload client's pipe ends (the agent may not be listening yet when it is
  // first posted; a repeat changes nothing once it has followed); the pipe's lines.
  std::vector<std::string> tellAgentTheChoiceChangedUntilThePipeEnds() {
    ipc::DBusNotificationCenter::Options options;
    options.address = session->address();
    ipc::DBusNotificationCenter settingsWindow(options);
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      settingsWindow.post("CORVAnalyticsSyncSuite::" + std::string(corv::CORVAnalyticsBuildGroupID()),
                          "com.corvane.manager.settings", {});
      for (int i = 0; i < 10; ++i) {
        const std::vector<std::string> lines = pipeLines();
        if (std::find(lines.begin(), lines.end(), ".EOF") != lines.end()) return lines;
        std::this_thread::sleep_for(20ms);
      }
    }
    return pipeLines();
  }
  // The pipe's lines without the stand-in's own "started" lines.
  std::vector<std::string> pipeLines() {
    std::vector<std::string> lines = readLines(pipeLog);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("started ", 0) == 0; }),
                lines.end());
    return lines;
  }
  std::vector<std::string> waitForPipeLine(const std::string& fragment) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      const std::vector<std::string> lines = pipeLines();
      if (std::any_of(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(fragment) != std::string::npos; }))
        return lines;
      std::this_thread::sleep_for(20ms);
    }
    return pipeLines();
  }
  std::unique_ptr<ControlledReceiver> startMouse(
      const std::vector<std::string>& devices = ControlledReceiver::mouseInSlot0()) {
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    auto receiver = std::make_unique<ControlledReceiver>(folder, devices);
    EXPECT_TRUE(receiver->ready());
    agentProcess = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log",
                                                  folder.string());
    return receiver;
  }

  std::filesystem::path pipeLog;
  std::unique_ptr<AgentProcess> agentProcess;
};

// The simulator's mouse in slot 0: its unit id and extended model id.
constexpr std::uint32_t kMouseUnitId = 0x5C000000u | 0x4082u << 8;
constexpr int kMouseExtendedModelId = 0x2A;

TEST_F(AnalyticsProcessTest, AnArrivingMouseIsOneArrivalLineAndOptingOutEndsThePipe) {
  ASSERT_NO_FATAL_FAILURE(optIn(true));
  auto receiver = startMouse();
  const std::string serial = md5Hex(std::to_string(kMouseUnitId));
  const std::string arrival =
      "{\"app\":\"CorvMgrDaemon\",\"major\":\"10\",\"minor\":\"26\",\"build\":\"0\",\"evcat\":\"device\","
      "\"evname\":\"arrival\",\"evdata\":\"24082\",\"evdata2\":\"24082," + base64(serial) +
      "\",\"evstatus\":\"tavrin\",\"evgroup\":\"\",\"evextra\":\"{\\\"devices\\\":\\\"\\\",\\\"ext_id\\\":" +
      std::to_string(kMouseExtendedModelId) +
      ",\\\"hopline\\\":{},\\\"receiver\\\":\\\"sim:receiver:0\\\",\\\"serialid\\\":\\\"" + serial +
      "\\\"}\"}";
  // The mouse is read after the agent's start: its arrival may come after the open event.
  waitForPipeLine("\"evname\":\"open\"");
  std::vector<std::string> lines = waitForPipeLine("\"evname\":\"arrival\"");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), arrival), 1) << agentProcess->log();

  // The settings window opts the user out: the agent follows its sync notification and
  // ends the client; the quit event of its termination then goes nowhere.
  ASSERT_NO_FATAL_FAILURE(optIn(false));
  lines = tellAgentTheChoiceChangedUntilThePipeEnds();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), ".EOF") << agentProcess->log();
  agentProcess->signal(SIGTERM);
  EXPECT_EQ(agentProcess->wait(), 0) << agentProcess->log();
  EXPECT_EQ(pipeLines(), lines);
}

// The click records of the one device in the user's event cache (Null when none).
plist::Value cachedClicks(const std::filesystem::path& home) {
  auto cache = plist::readPropertyListFile(home / ".local/share/corvane/com.corvane.Brivel.eventCache.plist");
  if (!cache.ok() || !cache.value().isDict()) return plist::Value();
  for (const auto& [device, entry] : *cache.value().asDict()) {
    (void)device;
    if (const plist::Dictionary* sections = entry.asDict())
      if (const plist::Value* clicks = sections->get("MouseClick Events")) return *clicks;
  }
  return plist::Value();
}

TEST_F(AnalyticsProcessTest, ClicksOfAMouseOnTheClickListAreCountedAndDroppedUnsentWhenTheUserOptsOut) {
  // A mouse of a model whose clicks are counted, its Back button diverted for a keystroke.
  constexpr std::uint32_t kCountedModel = 0x2B028;
  char file[64];
  std::snprintf(file, sizeof file, ".config/corvane/com.corvane.manager.setting.%08x.plist", kCountedModel);
  ASSERT_TRUE(plist::writePropertyListFile(home / file,
                                           plist::Dictionary{{"controlIDPreferences",
                                                              plist::Dictionary{{"0x53", backTypesCtrlShiftT()}}}})
                  .ok());
  ASSERT_NO_FATAL_FAILURE(optIn(true));
  auto receiver = startMouse({"--device", "0:0xB028:Sim Mouse"});
  ASSERT_TRUE(receiver->waitUntilDiverted(0x53)) << agentProcess->log();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(receiver->command("press 0 53"));
    ASSERT_TRUE(receiver->command("release 0 53"));
  }
  // The device reports its clicks; the counter keeps them in the user's event cache until
  // the day is over.
  plist::Value clicks;
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
    clicks = cachedClicks(home.path());
    const plist::Array* records = clicks.asArray();
    if (records && records->size() == 1 && (*records)[0].asDict() &&
        (*records)[0].asDict()->get("clicks") && (*records)[0].asDict()->get("clicks")->asInt64() == 2)
      break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(clicks.asArray() && clicks.asArray()->size() == 1) << clicks.describe() << agentProcess->log();
  const plist::Dictionary& record = *(*clicks.asArray())[0].asDict();
  EXPECT_EQ(record.get("control_id")->asInt64(), 0x53);
  EXPECT_EQ(record.get("task_id")->asInt64(), 73);
  EXPECT_EQ(record.get("clicks")->asInt64(), 2);

  // Turning analytics off drops the counts with their cache section, unsent.
  ASSERT_NO_FATAL_FAILURE(optIn(false));
  const std::vector<std::string> lines = tellAgentTheChoiceChangedUntilThePipeEnds();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), ".EOF") << agentProcess->log();
  for (const std::string& line : lines) EXPECT_EQ(line.find("mouse_button_click"), std::string::npos) << line;
  EXPECT_TRUE(cachedClicks(home.path()).isNull()) << cachedClicks(home.path()).describe();
  agentProcess->signal(SIGTERM);
  EXPECT_EQ(agentProcess->wait(), 0) << agentProcess->log();
}

TEST_F(AnalyticsProcessTest, AGestureOfTheGestureButtonIsOneGestureLineOfItsOwnGroup) {
  // A gesture mouse whose gesture button navigates between windows and desktops.
  constexpr std::uint32_t kGestureModel = 0x2B02D;
  char file[64];
  std::snprintf(file, sizeof file, ".config/corvane/com.corvane.manager.setting.%08x.plist", kGestureModel);
  ASSERT_TRUE(plist::writePropertyListFile(
                  home / file,
                  plist::Dictionary{
                      {"controlIDPreferences",
                       plist::Dictionary{{"0xc3", plist::Dictionary{{"currentAssignment", 156}, {"name", "Gesture"}}},
                                         {"0x1c3", plist::Dictionary{{"currentAssignment", 400}, {"name", "Gesture task"}}}}},
                      {"ControlIDToGestureSettingsControlID", plist::Dictionary{{"0xc3", "0x1c3"}}}})
                  .ok());
  ASSERT_NO_FATAL_FAILURE(optIn(true));
  auto receiver = startMouse({"--model", "0:0x2B02D"});
  ASSERT_TRUE(receiver->waitUntilReporting(0xC3, 0x11)) << "diverted with raw movement\n" << agentProcess->log();
  // Held and moved upwards: the overview. One write, so that the movements come well
  // within the gesture's gap between two motions.
  ASSERT_TRUE(receiver->command("press 0 c3\nmove 0 0 -60\nmove 0 0 -60\nmove 0 0 -60\nrelease 0 c3"));
  const std::vector<std::string> lines = waitForPipeLine("\"evcat\":\"mgr\"");
  const auto gesture = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("\"evcat\":\"mgr\"") != std::string::npos; });
  ASSERT_NE(gesture, lines.end()) << agentProcess->log();
  const std::string head =
      "{\"app\":\"CorvMgrDaemon\",\"major\":\"10\",\"minor\":\"26\",\"build\":\"0\",\"evcat\":\"mgr\","
      "\"evname\":\"gesture\",\"evdata\":\"WindowsNavigationGesture\",\"evdata2\":\"\",\"evstatus\":\"\","
      "\"evgroup\":\"";
  ASSERT_EQ(gesture->rfind(head, 0), 0u) << *gesture;
  const std::string group = gesture->substr(head.size(), 36);
  EXPECT_EQ(*gesture, head + group + "\",\"evextra\":\"\"}");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("\"evcat\":\"mgr\"") != std::string::npos; }),
            1);
  agentProcess->signal(SIGTERM);
  EXPECT_EQ(agentProcess->wait(), 0) << agentProcess->log();
}

TEST_F(AnalyticsProcessTest, NothingReachesThePipeOfAUserWhoOptedOut) {
  ASSERT_NO_FATAL_FAILURE(optIn(false));
  auto receiver = startMouse();
  ASSERT_TRUE(agentProcess->waitForLog("reason 'QBDaemonNotifNewDeviceArrived'")) << agentProcess->log();
  agentProcess->signal(SIGTERM);
  EXPECT_EQ(agentProcess->wait(), 0) << agentProcess->log();
  EXPECT_FALSE(std::filesystem::exists(pipeLog)) << "the upload client was started";
}

}  // namespace
}  // namespace agent::testing
