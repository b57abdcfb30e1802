// The backup settings provider over the agent's settings store and interface server, with
// made-up device objects: records, the snapshot comparison, snapshot files and restores.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/ssoutil/src/ssoBackup.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/tests/SettingsStoreFixture.h"
#include "Mac/Daemon/app/EmptyAgentDeviceManager.h"
#include "Mac/Daemon/app/QBDaemonAPI.h"
#include "Mac/Daemon/app/tests/RecordingNeighbours.h"
#include "Mac/Daemon/backup/BackupRecordText.h"
#include "Mac/Daemon/backup/QBSSOSettingsInterface.h"
#include "Mac/Daemon/backup/tests/ImportFilterRig.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/plist/File.h"
#include "testing/RunLoopUntil.h"

namespace agent::testing {
namespace {

using corv::ssoUtil::ssoBackup;

constexpr std::uint32_t kMouse = 0x4082;
constexpr std::uint32_t kPluginMouse = 0x6B350;
constexpr std::uint32_t kLegacyKeyboard = 0xB00B;

class MadeUpDevices : public EmptyAgentDeviceManager {
 public:
  std::vector<std::shared_ptr<RestoringDevice>> known;
  std::vector<DeviceRef> devices() const override { return {known.begin(), known.end()}; }
  DeviceRef dravikDeviceFromModelIdUnitId(std::uint32_t modelId, std::uint32_t unitId) override {
    for (const auto& device : known)
      if (device->model == modelId && device->unit == unitId) return device;
    return nullptr;
  }
};

struct ProviderRig {
  ImportFilterRig filterRig;
  runloop::ManualRunLoop& loop = filterRig.loop;
  ipc::InProcessNotificationCenter& notifications = filterRig.notifications;
  std::shared_ptr<corv::testing::ScriptedDeviceClasses> classes = std::make_shared<corv::testing::ScriptedDeviceClasses>();
  AgentEvents events;
  std::unique_ptr<QBSettingsManager> settings;
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  MadeUpDevices devices;
  Journal journal = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<QBDaemonAPI> api;
  ssoBackup orchestrator{[this] {
    ssoBackup::Environment environment;
    environment.identitySources = {filterRig.folder / "root", {}, [] { return std::string("Quill Desk"); }};
    return environment;
  }()};
  std::unique_ptr<QBSSOSettingsInterface> provider;

  ProviderRig() {
    QBSettingsManager::Configuration c;
    c.settingsFolder = filterRig.folder / "settings";
    c.root = filterRig.folder / "root";
    c.bundleVersion = "10.26.0";
    c.osVersionLegacy = "120";
    c.deviceFactory = classes;
    c.postDaemonNotification = [this](int type, std::uint32_t pid, std::uint32_t unit, std::uint32_t ext,
                                      const plist::Value& data) {
      events.daemonNotification.post(type, pid, unit, ext, data.asDict());
    };
    settings = std::make_unique<QBSettingsManager>(c);
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.tarsel", filterRig.folder / "defaults");
    QBDaemonAPI::Context a(loop, notifications, *settings, *userDefaults, devices, events, recordingNeighbours(journal));
    a.bundleVersion = "10.26.0";
    a.applicationSupportFolder = filterRig.folder / "support";
    a.now = [] { return 1000.0; };
    api = std::make_unique<QBDaemonAPI>(a);

    QBSSOSettingsInterface::Context p;
    p.mainLoop = &loop;
    p.settings = settings.get();
    p.api = &events;
    p.devices = &devices;
    p.orchestrator = &orchestrator;
    p.snapshotFolder = filterRig.folder / "data/corvane";
    p.filter = filterRig.services;
    provider = std::make_unique<QBSSOSettingsInterface>(p);
  }
  ~ProviderRig() { settings->waitForPendingWrites(); }

  std::shared_ptr<RestoringDevice> connect(std::uint32_t model, std::uint32_t unit) {
    auto device = std::make_shared<RestoringDevice>();
    device->model = device->product = model;
    device->unit = unit;
    device->extended = 0x11;
    devices.known.push_back(device);
    return device;
  }
  void storeProductSettings(std::uint32_t pid, const plist::Dictionary& stored) {
    ASSERT_TRUE(plist::writePropertyListFile(settings->_build_full_file_path(pid), plist::Value(stored)));
  }
  // Runs a restore as the orchestrator does, from a request thread, with the main loop
  // turning here.
  ssoBackup::result restore(std::uint32_t pid, std::uint32_t unit, const std::string& record,
                            const std::function<void()>& whileImporting = {}) {
    auto outcome = std::make_shared<std::optional<ssoBackup::result>>();
    std::thread request([&] {
      provider->restoreBackup("REQ-7", pid, unit, record, [outcome](const ssoBackup::result& r) { *outcome = r; });
    });
    bool started = false;
    EXPECT_TRUE(corv::testing::runLoopUntil(loop, [&] {
      if (!started && whileImporting && !filterRig.installer.requests.empty()) {
        started = true;
        whileImporting();
      }
      return outcome->has_value();
    }));
    request.join();
    return outcome->value_or(ssoBackup::result{});
  }
  // Runs `work` on a thread of its own, as the orchestrator's timer does, while the main loop
  // turns here.
  template <typename Work>
  auto offMainLoop(Work work) {
    std::packaged_task<decltype(work())()> task(work);
    auto result = task.get_future();
    std::thread worker(std::move(task));
    EXPECT_TRUE(corv::testing::runLoopUntil(
        loop, [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    worker.join();
    return result.get();
  }
  std::vector<ipc::Notification> settingsNotices() const {
    std::vector<ipc::Notification> found;
    for (const auto& n : notifications.posted())
      if (n.userInfo.getInteger("notificationType") == 7) found.push_back(n);
    return found;
  }
};

std::string unitsWithHost(int host, const std::string& created) {
  return R"("unitIdSettings":{"1":{"travexSettings":{"current_host":)" + std::to_string(host) +
         R"(,"created":")" + created + R"(","global_settings":{"global_revision":3}}}})";
}

TEST(SettingsProvider, ComparesRecordsWithoutWhatChangesByItself) {
  struct Case {
    const char* what;
    std::string settings, snapshot;
    bool autobackupsOff;
    bool match;
  };
  const std::vector<Case> cases{
      {"equal", R"({"pointerSpeed":3})", R"({"pointerSpeed":3})", false, true},
      {"a real change", R"({"pointerSpeed":3})", R"({"pointerSpeed":4})", false, false},
      {"merge version, paired host and cross-computer keys only",
       R"({"pointerSpeed":3,"settingsMergedVersion":"10.1","pairedHostIndex":1,"travexCommand":2})",
       R"({"pointerSpeed":3,"settingsMergedVersion":"10.2","pairedHostIndex":2})", false, true},
      {"a unit's time stamps and revision",
       "{\"a\":1," + unitsWithHost(0, "2022") + "}", "{\"a\":1," + unitsWithHost(0, "2023") + "}", false, true},
      {"a unit without a host loses its unit settings, the other keeps them",
       "{\"a\":1," + unitsWithHost(-1, "2022") + "}", "{\"a\":1," + unitsWithHost(0, "2022") + "}", false, false},
      {"both units without a host", "{\"a\":1," + unitsWithHost(-1, "2022") + "}",
       "{\"a\":1," + unitsWithHost(-1, "2023") + "}", false, true},
      {"unit settings without cross-computer entries never count", R"({"a":1,"unitIdSettings":{"1":{"x":1}}})",
       R"({"a":1,"unitIdSettings":{"1":{"x":2}}})", false, true},
      {"an empty snapshot object never matches", R"({"a":1})", "{}", false, false},
      {"a snapshot that is not JSON", R"({"a":1})", "{", false, false},
      {"an empty snapshot text", R"({"a":1})", "", false, false},
      {"automatic backups off: always a match", R"({"a":1})", R"({"a":2})", true, true},
      {"automatic backups off, no snapshot", R"({"a":1})", "", true, true},
  };
  for (const Case& c : cases) {
    ProviderRig rig;
    rig.settings->updateGlobalSettings(plist::Dictionary{{"SSOAutobackups", !c.autobackupsOff}, {"x", 1}});
    EXPECT_EQ(rig.offMainLoop([&] { return rig.provider->settingsMatch(kMouse, c.settings, c.snapshot); }), c.match)
        << c.what;
  }
}

TEST(SettingsProvider, PackagesTheProductsSettingsWithoutUnitsAndPlatform) {
  ProviderRig rig;
  rig.storeProductSettings(kMouse, plist::Dictionary{{"pointerSpeed", 3},
                                                     {"unitIdSettings", plist::Dictionary{{"1", plist::Dictionary{}}}},
                                                     {"platformInfo", "x"},
                                                     {"name", "Ünïcode"}});
  const std::string record = rig.offMainLoop([&] { return rig.provider->getPackagedSettings(kMouse, 1); });
  const auto parsed = agent::backup::readBackupRecord(record);
  ASSERT_TRUE(parsed) << record;
  EXPECT_EQ(*parsed, (plist::Dictionary{{"pointerSpeed", 3}, {"name", "Ünïcode"}}));
  EXPECT_NE(record.find('\n'), std::string::npos) << "pretty-printed";
  EXPECT_EQ(rig.offMainLoop([&] { return rig.provider->getPackagedSettings(0x4083, 1); }), "");
}

TEST(SettingsProvider, SnapshotsArePrivateFilesPerProductAndUnit) {
  ProviderRig rig;
  EXPECT_EQ(rig.provider->readSnapshot(kMouse, 1), "");
  rig.provider->writeSnapshot(kMouse, 1, R"({"a":1})");
  rig.provider->writeSnapshot(kMouse, 2, R"({"a":2})");
  EXPECT_EQ(rig.provider->readSnapshot(kMouse, 1), R"({"a":1})");
  EXPECT_EQ(rig.provider->readSnapshot(kMouse, 2), R"({"a":2})");
  const auto path = rig.provider->snapshotPath(kMouse, 1);
  EXPECT_EQ(path.filename(), "sso_16514_1.json");
  struct stat file {}, folder {};
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  ASSERT_EQ(::stat(path.parent_path().c_str(), &folder), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  // The agent's own folder: the user's data folder of the suite.
  const auto home = QBSSOSettingsInterface::defaultSnapshotFolder();
  EXPECT_EQ(home.filename(), "corvane");
}

TEST(SettingsProvider, FailedRestoresTouchNothing) {
  struct Case {
    const char* what;
    std::uint32_t pid;
    std::string record;
    bool abortFirst, abortWhileImporting;
    std::string message;
  };
  const std::string good = R"({"pointerSpeed":7})";
  const std::vector<Case> cases{
      {"cancelled before the import", kMouse, good, true, false, "restore operation was requested to cancel"},
      {"not JSON", kMouse, "{pointerSpeed", false, false, "JSON parse error"},
      {"nested too deeply", kMouse, std::string(600, '[') + std::string(600, ']'), false, false, "JSON parse error"},
      {"larger than 1 MiB", kMouse, "{\"a\":\"" + std::string(1024 * 1024, 'x') + "\"}", false, false,
       "JSON parse error"},
      {"no device object", 0x4083, good, false, false, "Device not found"},
      {"cancelled while the plug-ins install", kPluginMouse, "", false, true,
       "restore operation was requested to cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProviderRig rig;
    rig.connect(kMouse, 1);
    auto pluginMouse = rig.connect(kPluginMouse, 1);
    std::string record = c.record;
    if (record.empty()) {
      const std::string app = rig.filterRig.install("org.example.Edit", "Edit");
      rig.filterRig.pluginsByApplication = {{app, kInstallableGuid}};
      record = R"({"profiles":{"profileData":{")" + app + R"(":{"bundleId":"org.example.Edit","name":"Edit"}}}})";
    }
    if (c.abortFirst) {
      rig.orchestrator.recordOperationToken("REQ-7");
      rig.orchestrator.abortEvent("REQ-7");
    }
    const ssoBackup::result outcome = rig.restore(c.pid, 1, record, [&] {
      if (!c.abortWhileImporting) return;
      rig.orchestrator.recordOperationToken("REQ-7");
      rig.orchestrator.abortEvent("REQ-7");
      rig.filterRig.answer(kInstallableGuid, 0);
    });
    EXPECT_EQ(outcome.code, 499);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.profiles.empty());
    EXPECT_TRUE(rig.settingsNotices().empty());
    EXPECT_FALSE(rig.settings->accessSettingsByDevicePid(c.pid).has_value());
  }
}

TEST(SettingsProvider, InterruptedInstallationFailsTheRestoreAfterItsTime) {
  ProviderRig rig;
  rig.connect(kPluginMouse, 1);
  const std::string app = rig.filterRig.install("org.example.Edit", "Edit");
  rig.filterRig.pluginsByApplication = {{app, kInstallableGuid}};
  const ssoBackup::result outcome = rig.restore(
      kPluginMouse, 1, R"({"profiles":{"profileData":{")" + app + R"(":{"bundleId":"org.example.Edit","name":"E"}}}})",
      [&] { rig.loop.advance(std::chrono::seconds(30)); });
  EXPECT_EQ(outcome.code, 499);
  EXPECT_EQ(outcome.message, "Settings restore operation was interrupted");
}

TEST(SettingsProvider, RestoresStoreTheFilteredSettingsAndTellTheWindow) {
  struct Case {
    const char* what;
    std::uint32_t pid, unit;
    std::string record;
    std::string message;
    std::int32_t status;
    std::vector<ssoBackup::result::profile_result> profiles;
    std::uint32_t storedUnit;
  };
  const std::vector<Case> cases{
      {"all restored", kMouse, 1, R"({"pointerSpeed":7,"unitIdSettings":{"1":{"x":1}}})",
       "Device settings restored successfully", 1, {}, 1},
      {"two profiles whose applications are missing", kMouse, 1,
       R"({"pointerSpeed":7,"profiles":{"profileData":{"/gone/a.desktop":{"bundleId":"org.example.A","name":"A"},)"
       R"("/gone/b.desktop":{"bundleId":"org.example.B","name":"B","settings":{}}}}})",
       "Device settings restoration a partial success", 3,
       {{401, "org.example.A", "A"}, {401, "org.example.B", "B"}}, 1},
      {"a legacy Bluetooth device is stored as unit 0", kLegacyKeyboard, 5, R"({"pointerSpeed":7})",
       "Device settings restored successfully", 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProviderRig rig;
    auto mouse = rig.connect(kMouse, 1);
    const ssoBackup::result outcome = rig.restore(c.pid, c.unit, c.record);
    EXPECT_EQ(mouse->renames, c.pid == kMouse ? 1 : 0);
    EXPECT_EQ(outcome.code, 200);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.profiles, c.profiles);
    const auto stored = rig.settings->accessSettingsByDevicePidUnitId(c.pid, c.storedUnit);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getInteger("pointerSpeed"), 7);
    const auto notices = rig.settingsNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].userInfo.getInteger("productId"), c.pid);
    EXPECT_EQ(notices[0].userInfo.getInteger("unitId"), c.storedUnit);
    const plist::Dictionary* data = notices[0].userInfo.getDict("data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getInteger("pointerSpeed"), 7);
    EXPECT_FALSE(data->contains("unitIdSettings") && c.pid != kLegacyKeyboard);
  }
}

}  // namespace
}  // namespace agent::testing
