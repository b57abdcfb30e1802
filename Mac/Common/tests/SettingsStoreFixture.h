#pragma once
// A settings store on a temporary HOME and root, with scripted device classes, recorded
// notifications and recorded trace lines.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Common/tests/ValuePrinter.h"
#include "Platform/plist/File.h"

namespace corv::testing {

// Device classes whose answers the test sets.
class ScriptedDeviceClasses : public QBDeviceFactoryAccess {
 public:
  std::map<std::uint32_t, plist::Dictionary> defaults;
  std::map<std::uint32_t, plist::Array> changed;
  std::map<std::uint32_t, plist::Array> removed;
  std::map<std::uint32_t, std::vector<std::string>> unitKeys;
  std::uint32_t unsupportedPid = 0xDEAD;
  // Product ids whose defaults cannot be given yet (their device is not there).
  std::set<std::uint32_t> unknownDefaults;
  int changedCalls = 0;
  // Run each time the defaults are given, as a device class that waits on its device there.
  std::function<void()> whileGivingDefaults;

  bool isSupportedPid(std::uint32_t pid) const override { return pid != unsupportedPid; }
  std::optional<plist::Dictionary> defaultSettingsByPid(std::uint32_t pid, std::uint32_t,
                                                        const plist::Dictionary*) override {
    if (whileGivingDefaults) whileGivingDefaults();
    auto it = defaults.find(pid);
    if (it == defaults.end()) return std::nullopt;
    return it->second;
  }
  bool defaultSettingsKnown(std::uint32_t pid, std::uint32_t) override { return !unknownDefaults.count(pid); }
  plist::Array changedSettingsByPid(std::uint32_t pid, const plist::Dictionary&) override {
    ++changedCalls;
    return changed[pid];
  }
  plist::Array removedSettingsByPid(std::uint32_t pid) override { return removed[pid]; }
  std::vector<std::string> unitIdSettingsKeys(std::uint32_t pid) override { return unitKeys[pid]; }
  void upgradeSettingsForPid(std::uint32_t pid, plist::Dictionary& settings) override {
    if (pid == 0xB023) settings.set("upgradedBy", "device class");
  }
  void migrateAppleSettingsByPid(std::uint32_t, plist::Dictionary& settings) override {
    settings.set("scrollDirectionNatural", true);
  }
};

// The nine unit-specific keys of the agent's device class.
inline std::vector<std::string> dravikUnitKeys() {
  return {"travexSettings",   "hostsInfo",       "travexDiscovery",
          "travexCommand",    "travexCommandParameters", "travexHasBeenSetup",
          "pairedHostIndex",  "travexDiscoveredHostsCount", "unitIdSettingsMergedVersion"};
}

struct PostedNotification {
  int type;
  std::uint32_t pid, unitId, extendedModelId;
  plist::Value data;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corv::setTraceSink([this](std::string_view tag, int, std::string_view message) {
      std::lock_guard lock(traceMutex_);
      traces_.push_back(std::string(tag) + ": " + std::string(message));
    });
    classes_ = std::make_shared<ScriptedDeviceClasses>();
  }
  void TearDown() override {
    store_.reset();
    corv::setTraceSink(nullptr);
  }

  std::filesystem::path settingsFolder() const { return home_.path() / ".config/corvane"; }
  std::filesystem::path root() const { return root_.path(); }

  QBSettingsManager& store(const std::string& version = "2.0") {
    if (!store_) {
      QBSettingsManager::Configuration config;
      config.settingsFolder = settingsFolder();
      config.root = root_.path();
      config.bundleVersion = version;
      config.deviceFactory = classes_;
      config.osVersionLegacy = "120";
      config.hostName = [] { return std::string("testhost"); };
      config.setFileVaultNoticeState = [this](int state) { fileVaultStates_.push_back(state); };
      config.postDaemonNotification = [this](int type, std::uint32_t pid, std::uint32_t unit, std::uint32_t ext,
                                             const plist::Value& data) {
        notifications_.push_back({type, pid, unit, ext, data});
      };
      if (writer_) config.writeSettingsFile = writer_;
      config.writeTimers = writeTimers_;
      store_ = std::make_unique<QBSettingsManager>(std::move(config));
    }
    return *store_;
  }
  // A new store over the same files, as after a restart of the agent.
  QBSettingsManager& restart(const std::string& version = "2.0") {
    store_.reset();
    {
      std::lock_guard lock(traceMutex_);
      traces_.clear();
    }
    return store(version);
  }

  std::filesystem::path fileOf(std::uint32_t pid) { return store()._build_full_file_path(pid); }

  plist::Dictionary readFile(std::uint32_t pid) {
    store().waitForPendingWrites();
    auto value = plist::readPropertyListFile(fileOf(pid));
    EXPECT_TRUE(value.ok()) << (value.ok() ? "" : value.error());
    if (!value.ok() || !value->isDict()) return {};
    return *value->asDict();
  }

  void installFixture(const std::string& name) {
    std::filesystem::create_directories(settingsFolder());
    std::filesystem::path source = std::filesystem::path(CORV_TEST_SOURCE_DIR) / "fixtures" / name;
    std::filesystem::copy_file(source, settingsFolder() / name);
  }

  // Number of writes of the product's file queued since the store started (queued
  // writes of one file may coalesce on disk).
  int writesTo(std::uint32_t pid) {
    store().waitForPendingWrites();
    std::lock_guard lock(traceMutex_);
    const std::string wanted = "QBSettingsManager::storePersistentDictionary - path: " + fileOf(pid).string();
    int count = 0;
    for (const auto& line : traces_)
      if (line.find(wanted) != std::string::npos) ++count;
    return count;
  }

  std::vector<std::string> traces() {
    std::lock_guard lock(traceMutex_);
    return traces_;
  }

  TempDir home_, root_;
  // The store's writer of settings files, when a test puts its own.
  DeferredSettingsWrites::FileWriter writer_;
  // The loop that times the store's spaced writes and retries, when a test puts its own.
  runloop::RunLoop* writeTimers_ = nullptr;
  std::shared_ptr<ScriptedDeviceClasses> classes_;
  std::unique_ptr<QBSettingsManager> store_;
  std::vector<PostedNotification> notifications_;
  std::vector<int> fileVaultStates_;
  std::mutex traceMutex_;
  std::vector<std::string> traces_;
};

// Python's plistlib as the outside reference: loads the file and prints its keys.
inline std::optional<std::string> plistlibKeys(const std::filesystem::path& path) {
  auto result = runProgram({"/usr/bin/python3", "-c",
                            "import plistlib,sys\n"
                            "with open(sys.argv[1],'rb') as f: d=plistlib.load(f)\n"
                            "print(','.join(sorted(d.keys())))",
                            path.string()});
  if (result.status != 0) return std::nullopt;
  return result.output;
}

}  // namespace corv::testing
