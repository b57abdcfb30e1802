// Every method of the agent's bus that changes what it stores, called as the settings window
// calls it on the running agent with the simulated mouse: the change is in its file when the
// agent is killed right after the answer; with the settings folder on a full file system,
// each call is answered with an error, and once there is room again a change lands.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/app/tests/LeavingCaller.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/MethodServer.h"

namespace agent::testing {
namespace {

constexpr std::uint32_t kMouseUnitId = 0x5C408200;  // 0x5C, the product id, slot 0
constexpr std::uint32_t kGlobal = 0xFFFF;
constexpr const char* kWriteFailed = "org.freedesktop.DBus.Error.IOError";

// The stored files, read back from disk.
struct Stored {
  plist::Dictionary global;
  plist::Dictionary mouse;
  plist::Dictionary logSettings;
};

const plist::Dictionary* profileData(const plist::Dictionary& mouse) {
  const plist::Dictionary* profiles = mouse.getDict("profiles");
  return profiles ? profiles->getDict("profileData") : nullptr;
}

// A method that changes what the agent stores: how the window calls it, and whether the
// files read back hold the change; `needsProfile`: what it changes is a profile the test
// adds first.
struct StoringCall {
  const char* method;
  const char* interface = kDaemonAccessInterface;
  std::function<void(sdbus::Message&, const std::string& application)> arguments;
  std::function<bool(const Stored&, const std::string& application)> kept;
  bool needsProfile = false;
  // What becomes of a change whose write failed once there is room again.
  enum class AfterRoom {
    kLands,         // the store keeps it and writes it with the next change
    kChangedLater,  // a later call of the table changes the same setting again
    kAskedAgain,    // the log settings: the call wrote them itself, the caller asks again
  } afterRoom = AfterRoom::kLands;
};

void addProfileArguments(sdbus::Message& m, const std::string& application) {
  m << kMouseModelId << kMouseUnitId << std::string("Corv Editor") << std::string("corv-editor") << application;
}

const std::vector<StoringCall>& storingCalls() {
  static const std::vector<StoringCall> calls = {
      {"setDeviceSettingsUnitIdSettings", kDaemonAccessInterface,
       [](sdbus::Message& m, const std::string&) {
         m << kGlobal << kGlobal;
         ipc::writeDictionary(m, plist::Dictionary{{"lowBatteryOsd", false}});
       },
       [](const Stored& s, const std::string&) { return !s.global.getBool("lowBatteryOsd", true); }},
      // The same method for the mouse's settings.
      {"setDeviceSettingsUnitIdSettings", kDaemonAccessInterface,
       [](sdbus::Message& m, const std::string&) {
         m << kMouseModelId << kMouseUnitId;
         ipc::writeDictionary(m, plist::Dictionary{{"corvTestMark", 11}});
       },
       [](const Stored& s, const std::string&) { return s.mouse.getInteger("corvTestMark") == 11; }, false,
       StoringCall::AfterRoom::kChangedLater},
      {"setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup", kDaemonAccessInterface,
       [](sdbus::Message& m, const std::string&) {
         m << kMouseModelId << kMouseUnitId;
         ipc::writeDictionary(m, plist::Dictionary{{"corvTestMark", 12}});
         m << std::string() << std::string();
       },
       [](const Stored& s, const std::string&) { return s.mouse.getInteger("corvTestMark") == 12; }, false,
       StoringCall::AfterRoom::kChangedLater},
      {"setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext", kDaemonAccessInterface,
       [](sdbus::Message& m, const std::string&) {
         m << kMouseModelId << kMouseUnitId;
         ipc::writeDictionary(m, plist::Dictionary{{"corvTestMark", 13}});
         m << std::string() << std::string() << std::int32_t(0);
       },
       [](const Stored& s, const std::string&) { return s.mouse.getInteger("corvTestMark") == 13; }},
      {"addProfileForPidUnitIdWithNameWithBundleIdWithAppPath", kDaemonAccessInterface, addProfileArguments,
       [](const Stored& s, const std::string& application) {
         const plist::Dictionary* data = profileData(s.mouse);
         return data && data->contains(application);
       },
       false, StoringCall::AfterRoom::kChangedLater},
      {"removeProfileForPidUnitIdWithAppPath", kDaemonAccessInterface,
       [](sdbus::Message& m, const std::string& application) { m << kMouseModelId << kMouseUnitId << application; },
       // Profiles on: the profile was added before.
       [](const Stored& s, const std::string& application) {
         const plist::Dictionary* data = profileData(s.mouse);
         return data && !data->contains(application) && s.mouse.getBool("profilesEnabled");
       },
       true},
      {"setAutomaticallySignout", kDaemonAccessInterface, [](sdbus::Message& m, const std::string&) { m << true; },
       [](const Stored& s, const std::string&) { return s.global.getBool("sso.automatic.signout"); }},
      {"resetNotificationEntryForKey", kDaemonAccessInterface,
       [](sdbus::Message& m, const std::string&) { m << std::string("corvTestNoticeShown"); },
       [](const Stored& s, const std::string&) {
         return s.global.contains("corvTestNoticeShown") && !s.global.getBool("corvTestNoticeShown", true);
       }},
      {"removeRestartRequiredNotification", kDaemonAccessInterface, [](sdbus::Message&, const std::string&) {},
       [](const Stored& s, const std::string&) { return s.global.getBool("systemHasRestarted"); }},
      {"enableLoggingWithOptions", kDaemonAccessInterface,
       [](sdbus::Message& m, const std::string&) { m << true << std::uint32_t(0); },
       [](const Stored& s, const std::string&) { return s.logSettings.getBool("com.corvane.tarsel.logging"); }, false,
       StoringCall::AfterRoom::kAskedAgain},
      {"setupDaemonStartedCounter", kDaemonAccessNewSoftwareInterface, [](sdbus::Message&, const std::string&) {},
       // The agent's start counted once.
       [](const Stored& s, const std::string&) {
         const plist::Value* counter = s.global.get("CampingnNotificationDaemonStartedCounterKey");
         return counter && counter->asReal().value_or(0) == 2.0;
       }},
  };
  return calls;
}

class StoredChangesProcessTest : public SimulatedMouseAgentTest {
 protected:
  struct Run {
    std::unique_ptr<corv::testing::TempDir> home = std::make_unique<corv::testing::TempDir>();
    std::unique_ptr<ControlledReceiver> receiver;
    std::unique_ptr<AgentProcess> agent;
    std::filesystem::path settingsFolder() const { return *home / ".config/corvane"; }
    // An application a profile is made for.
    std::string application() const { return (*home / "apps/corv-editor").string(); }
  };

  // A receiver with the mouse and an agent with a fresh HOME, started through the launcher
  // `launcher` gives for the run (none by default).
  Run start(const std::function<std::vector<std::string>(const Run&)>& launcher = {}) {
    Run run;
    const auto folder = *run.home / "devices";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(*run.home / "apps");
    std::ofstream(run.application()) << "#!/bin/sh\n";
    run.receiver = std::make_unique<ControlledReceiver>(folder);
    EXPECT_TRUE(run.receiver->ready());
    run.agent =
        std::make_unique<AgentProcess>(*run.home, session->address(), system->address(), "agent.log", folder.string(),
                                       3, launcher ? launcher(run) : std::vector<std::string>{});
    return run;
  }

  // Waits until the agent serves the mouse and its connection pass is over.
  bool waitForMouse(const Run& run) { return waitForServedMouse(session->address(), *run.agent, kMouseUnitId); }

  // Calls the method as the window does, waiting for its answer: empty, or the error's name.
  std::string call(const StoringCall& storing, const Run& run) {
    try {
      ipc::DaemonAccessClient client(session->address());
      client.call(
          storing.interface, storing.method, [&](sdbus::Message& m) { storing.arguments(m, run.application()); },
          [](sdbus::Message&) {});
      return {};
    } catch (const sdbus::Error& e) {
      return e.getName().empty() ? "an error" : e.getName();
    }
  }
  // Writes both files at once, so that a write of either queued at the spacing's pace
  // right after would wait for the spacing.
  std::string writeBothFiles(const Run& run) {
    for (const std::uint32_t product : {kGlobal, kMouseModelId}) {
      const std::string error = call({"setDeviceSettingsUnitIdSettings", kDaemonAccessInterface,
                                      [product](sdbus::Message& m, const std::string&) {
                                        m << product << (product == kGlobal ? kGlobal : kMouseUnitId);
                                        ipc::writeDictionary(m, plist::Dictionary{{"corvTestWritten", true}});
                                      },
                                      nullptr},
                                     run);
      if (!error.empty()) return error;
    }
    return {};
  }
  std::string addProfile(const Run& run) {
    return call(
        {"addProfileForPidUnitIdWithNameWithBundleIdWithAppPath", kDaemonAccessInterface, addProfileArguments, nullptr},
        run);
  }

  static Stored readBack(const std::filesystem::path& folder) {
    Stored stored;
    stored.global = QBSettingsManager::loadPesistentDictionary(folder / "com.corvane.manager.setting.ffff.plist")
                        .value_or(plist::Dictionary{});
    char mouse[64];
    std::snprintf(mouse, sizeof mouse, "com.corvane.manager.setting.%08x.plist", kMouseModelId);
    stored.mouse = QBSettingsManager::loadPesistentDictionary(folder / mouse).value_or(plist::Dictionary{});
    stored.logSettings =
        QBSettingsManager::loadPesistentDictionary(folder / "com.corvane.xlog.plist").value_or(plist::Dictionary{});
    return stored;
  }
};

// Each method's change is in its file when the agent is killed at once, or a millisecond,
// after the answer, also right after another write of the file.
TEST_F(StoredChangesProcessTest, EveryStoredChangeOutlivesAKillRightAfterItsAnswer) {
  for (const StoringCall& storing : storingCalls()) {
    for (const auto pause : {0ms, 1ms}) {
      SCOPED_TRACE(std::string(storing.method) + " killed " + std::to_string(pause.count()) + " ms after");
      Run run = start();
      ASSERT_TRUE(waitForMouse(run));
      if (storing.needsProfile) {
        ASSERT_EQ(addProfile(run), "") << run.agent->log();
      }
      ASSERT_EQ(writeBothFiles(run), "") << run.agent->log();
      ASSERT_EQ(call(storing, run), "") << run.agent->log();
      if (pause > 0ms) std::this_thread::sleep_for(pause);
      run.agent->signal(SIGKILL);
      ASSERT_EQ(run.agent->wait(), 128 + SIGKILL);
      EXPECT_TRUE(storing.kept(readBack(run.settingsFolder()), run.application())) << run.agent->log();
    }
  }
}

// A one-way call (no answer wanted) is stored as an answered one is, also right after
// another write of its file: a call answered after it, of another file, finds it on disk.
TEST_F(StoredChangesProcessTest, AOneWayChangeIsStoredAsAnAnsweredOneIs) {
  Run run = start();
  ASSERT_TRUE(waitForMouse(run));
  ASSERT_EQ(writeBothFiles(run), "") << run.agent->log();
  setGlobalSettingsAndLeave(session->address(), plist::Dictionary{{"lowBatteryOsd", false}});
  ASSERT_EQ(call(storingCalls()[1], run), "") << run.agent->log();
  run.agent->signal(SIGKILL);
  ASSERT_EQ(run.agent->wait(), 128 + SIGKILL);
  const Stored stored = readBack(run.settingsFolder());
  EXPECT_FALSE(stored.global.getBool("lowBatteryOsd", true)) << run.agent->log();
  EXPECT_EQ(stored.mouse.getInteger("corvTestMark"), 11);
}

// Fills the file system of `folder` to its last byte; the filler's path.
std::filesystem::path fill(const std::filesystem::path& folder) {
  const auto filler = folder / "filler";
  std::FILE* file = std::fopen(filler.c_str(), "wb");
  if (!file) return filler;
  std::setvbuf(file, nullptr, _IONBF, 0);
  const std::vector<char> block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
  }
  for (char byte = 'x'; std::fwrite(&byte, 1, 1, file) == 1;) {
  }
  std::fclose(file);
  return filler;
}

// The small-disk launcher's exit status for a folder of its own with nothing started in it:
// 0, or 100 where the machine refuses (its reason in `why`).
int smallDiskProbe(std::string* why) {
  corv::testing::TempDir folder;
  const std::string out = (folder / "probe.out").string();
  const std::vector<std::string> command{
      "/bin/sh", "-c", "exec \"$0\" \"$1\" 64k /bin/true 2>\"$2\"", CORV_SMALL_DISK, (folder / "disk").string(), out};
  std::vector<char*> argv;
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  corv::testing::spawnTied(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  std::ifstream in(out);
  std::getline(in, *why);
  return WEXITSTATUS(status);
}

// The settings folder on a file system with no room left: every method is answered with an
// error, and what it changed is not on disk; with room again, the next changes are answered
// once they are written, and the earlier ones the store kept meanwhile land with them.
TEST_F(StoredChangesProcessTest, OnAFullDiskEveryChangeIsAnsweredWithAnErrorAndLandsOnceThereIsRoom) {
  std::string why;
  const int probe = smallDiskProbe(&why);
  if (probe == 100) GTEST_SKIP() << "this machine lets this user make no small file system of its own: " << why;
  ASSERT_EQ(probe, 0) << why;

  Run run = start([](const Run& r) {
    return std::vector<std::string>{CORV_SMALL_DISK, r.settingsFolder().string(), "4m"};
  });
  ASSERT_TRUE(waitForMouse(run));
  // The folder as the agent sees it, in its mount namespace.
  const auto folder = std::filesystem::path("/proc/" + std::to_string(run.agent->pid()) + "/root") /
                      run.settingsFolder().relative_path();
  ASSERT_TRUE(std::filesystem::exists(folder / "com.corvane.manager.setting.ffff.plist")) << run.agent->log();
  const auto filler = fill(folder);

  for (const StoringCall& storing : storingCalls()) {
    SCOPED_TRACE(storing.method);
    if (storing.needsProfile) addProfile(run);
    EXPECT_EQ(call(storing, run), kWriteFailed) << run.agent->log();
    if (!storing.needsProfile) {
      EXPECT_FALSE(storing.kept(readBack(folder), run.application()));
    }
  }

  std::filesystem::remove(filler);
  StoringCall global = storingCalls()[0], mouse = storingCalls()[1];
  global.arguments = [](sdbus::Message& m, const std::string&) {
    m << kGlobal << kGlobal;
    ipc::writeDictionary(m, plist::Dictionary{{"corvTestRoomAgain", true}});
  };
  mouse.arguments = [](sdbus::Message& m, const std::string&) {
    m << kMouseModelId << kMouseUnitId;
    ipc::writeDictionary(m, plist::Dictionary{{"corvTestRoomAgain", true}});
  };
  EXPECT_EQ(call(global, run), "") << run.agent->log();
  EXPECT_EQ(call(mouse, run), "") << run.agent->log();
  const Stored stored = readBack(folder);
  run.agent->signal(SIGKILL);
  ASSERT_EQ(run.agent->wait(), 128 + SIGKILL);
  EXPECT_TRUE(stored.global.getBool("corvTestRoomAgain"));
  EXPECT_TRUE(stored.mouse.getBool("corvTestRoomAgain"));
  for (const StoringCall& storing : storingCalls()) {
    if (storing.afterRoom == StoringCall::AfterRoom::kLands) {
      EXPECT_TRUE(storing.kept(stored, run.application())) << storing.method << " did not land";
    }
  }
}

}  // namespace
}  // namespace agent::testing
