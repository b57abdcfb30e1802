// The settings store's costs: parsing, serialising and reading a settings file of about
// 100 KB (as a copy and as a shared snapshot), merging it with its defaults, and one
// key's update end to end through the deferred writing queue until the file is on disk.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/Utils/Merge.h"
#include "Mac/Common/Utils/NSDictionary+Additions.h"
#include "Platform/plist/File.h"
#include "Platform/plist/PropertyList.h"

namespace {

// A device's settings as the agent keeps them: controls with their assignments,
// application profiles and a few flat keys; about 100 KB as a binary property list with
// the 60 controls of a large device, in proportion with fewer or more.
plist::Dictionary settingsWithControls(int controlCount) {
  plist::Dictionary settings;
  settings.set("settingsMergedVersion", "2.0");
  settings.set("pointerSpeed", 7);
  settings.set("smartShift", true);
  plist::Dictionary controls;
  for (int control = 0; control < controlCount; ++control) {
    plist::Dictionary assignments;
    for (int task = 0; task < 12; ++task) {
      plist::Dictionary entry;
      entry.set("default", task == 0);
      const std::string id = std::to_string(control) + "/" + std::to_string(task);
      entry.set("name", "Task " + id + " as the settings window names it for this control");
      entry.set("parameters", plist::Value::array({task, task * 2.5, "application path of profile " + id}));
      assignments.set("0x" + std::to_string(100 + task), std::move(entry));
    }
    plist::Dictionary controlEntry;
    controlEntry.set("currentAssignment", 100);
    controlEntry.set("assignments", std::move(assignments));
    controls.set(std::to_string(80 + control), std::move(controlEntry));
  }
  settings.set("controlIDPreferences", std::move(controls));
  return settings;
}

plist::Dictionary settingsOfAbout100KB() { return settingsWithControls(60); }

class SilentTrace {
 public:
  SilentTrace() { corv::setTraceSink([](std::string_view, int, std::string_view) {}); }
  ~SilentTrace() { corv::setTraceSink(nullptr); }
};

std::filesystem::path temporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "corv-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
}

void BM_ParseSettingsFile(benchmark::State& state) {
  auto bytes = plist::writeBinary(plist::Value(settingsOfAbout100KB())).value();
  for (auto _ : state) {
    auto value = plist::read(std::span<const std::uint8_t>(bytes));
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ParseSettingsFile);

void BM_SerialiseSettingsFile(benchmark::State& state) {
  plist::Value settings(settingsOfAbout100KB());
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = plist::writeBinary(settings);
    size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_SerialiseSettingsFile);

// A store over a temporary folder that holds one device's settings file (product
// 0xB023), read into the store's cache once.
class StoreOfOneDevice {
 public:
  explicit StoreOfOneDevice(const plist::Dictionary& settings) : folder_(temporaryFolder()) {
    config_.settingsFolder = folder_;
    config_.root = folder_;
    config_.bundleVersion = "2.0";
    {
      QBSettingsManager writer(config_);
      writer.storePesistentDictionary(&settings, writer._build_full_file_path(0xB023));
    }
    store_ = std::make_unique<QBSettingsManager>(config_);
    store_->accessSettingsByDevicePidUnitId(0xB023, 0);
  }
  ~StoreOfOneDevice() {
    store_.reset();
    std::filesystem::remove_all(folder_);
  }
  QBSettingsManager& store() { return *store_; }

 private:
  SilentTrace silent_;
  std::filesystem::path folder_;
  QBSettingsManager::Configuration config_;
  std::unique_ptr<QBSettingsManager> store_;
};

// A reader's access: a copy of the cached settings under the store's lock.
void BM_AccessCachedSettings(benchmark::State& state) {
  StoreOfOneDevice device(settingsOfAbout100KB());
  for (auto _ : state) {
    auto settings = device.store().accessSettingsByDevicePidUnitId(0xB023, 0);
    benchmark::DoNotOptimize(settings);
  }
}
BENCHMARK(BM_AccessCachedSettings);

// A reader's access through a snapshot, in stores of about 10 KB, 100 KB and 1 MB: the
// snapshot is shared, so the read costs the same whatever the size. A control's
// assignment is looked up in it, as a press does.
void BM_SettingsSnapshotRead(benchmark::State& state) {
  const auto settings = settingsWithControls(static_cast<int>(state.range(0)));
  StoreOfOneDevice device(settings);
  for (auto _ : state) {
    auto snapshot = device.store().settingsSnapshotByDevicePidUnitId(0xB023, 0);
    const plist::Dictionary* control = snapshot->getDict("controlIDPreferences")->getDict("80");
    benchmark::DoNotOptimize(control->getInteger("currentAssignment"));
  }
  state.counters["file_bytes"] = static_cast<double>(plist::writeBinary(plist::Value(settings))->size());
}
BENCHMARK(BM_SettingsSnapshotRead)->Arg(6)->Arg(60)->Arg(600);

void BM_MergeWithDefaults(benchmark::State& state) {
  SilentTrace silent;
  auto stored = settingsOfAbout100KB();
  auto defaults = settingsOfAbout100KB();
  defaults.set("newFeature", "on");
  for (auto _ : state) {
    plist::Dictionary current = stored;
    QBSettingsManager::_merge_settingsInto_current(defaults, current);
    benchmark::DoNotOptimize(current);
  }
}
BENCHMARK(BM_MergeWithDefaults);

// One key changed by the settings window, stored, and written through the queue.
void BM_UpdateOneKeyThroughTheWriteQueue(benchmark::State& state) {
  SilentTrace silent;
  auto folder = temporaryFolder();
  QBSettingsManager::Configuration config;
  config.settingsFolder = folder;
  config.root = folder;
  config.bundleVersion = "2.0";
  QBSettingsManager store(config);
  {
    auto settings = settingsOfAbout100KB();
    store.storePesistentDictionary(&settings, store._build_full_file_path(0xB023));
    store.waitForPendingWrites();
  }
  store.accessSettingsByDevicePidUnitId(0xB023, 0);
  std::int64_t speed = 0;
  for (auto _ : state) {
    plist::Dictionary change;
    change.set("pointerSpeed", ++speed);
    store.updateSettingsByDevicePidUnitIdPreferences(0xB023, 0, change);
    store.waitForPendingWrites();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UpdateOneKeyThroughTheWriteQueue)->UseRealTime();

// An application's settings written over a device that stores 40,000 keys: the difference
// of the one-key change against the stored keys, next to a plain copy of the same keys
// (the floor: any difference reads each key once).
plist::Dictionary manyKeys(int count) {
  plist::Dictionary keys;
  for (int key = 0; key < count; ++key) keys.appendUnchecked("key" + std::to_string(key), key);
  return keys;
}

void BM_DifferenceWithDictionaryOf40000Keys(benchmark::State& state) {
  const plist::Dictionary stored = manyKeys(40000);
  plist::Dictionary changed = stored;
  changed.set("key20000", -1);
  for (auto _ : state) {
    auto difference = DictionaryAdditions::differenceWithDictionary(changed, stored);
    benchmark::DoNotOptimize(difference);
  }
}
BENCHMARK(BM_DifferenceWithDictionaryOf40000Keys)->Unit(benchmark::kMillisecond);

void BM_CopyOf40000Keys(benchmark::State& state) {
  const plist::Dictionary stored = manyKeys(40000);
  for (auto _ : state) {
    plist::Dictionary copy = stored;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyOf40000Keys)->Unit(benchmark::kMillisecond);

}  // namespace
