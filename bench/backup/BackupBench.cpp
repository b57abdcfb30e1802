// Cloud backups: packaging a device's settings as a record, the snapshot comparison, the
// restore import filter over a backup with many profiles, and choosing old backups.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CrossPlatform/ssoutil/src/ssoBackup.h"
#include "Mac/Daemon/app/tests/FakeDeviceObject.h"
#include "Mac/Daemon/backup/BackupRecordText.h"
#include "Mac/Daemon/backup/QBSSOImportFilter.h"
#include "Mac/Daemon/backup/QBSSONormalizeSettings.h"

namespace {

// About `bytes` of settings: controls with assignments, and per-unit cross-computer entries.
plist::Dictionary madeUpSettings(std::size_t bytes) {
  plist::Dictionary controls;
  std::size_t written = 0;
  // The size is an estimate of 110 bytes per control, not a measurement: 50 * 1024 bytes give 466
  // controls, 8 * 1024 give 75 and 1024 give 10. The unit entries and the other keys below are
  // added on top and not counted.
  for (int control = 0; written < bytes; ++control) {
    plist::Dictionary assignment{{"assignmentData", plist::Dictionary{{"0x25f", plist::Dictionary{
                                                                                   {"name", "openApplication"},
                                                                                   {"path", "/usr/share/applications/"
                                                                                            "org.example.App" +
                                                                                                std::to_string(control) +
                                                                                                ".desktop"}}}}}};
    controls.set("0x" + std::to_string(0x50 + control), std::move(assignment));
    written += 110;
  }
  plist::Dictionary units{{"1", plist::Dictionary{{"travexSettings", plist::Dictionary{{"current_host", 0},
                                                                                     {"created", "2022-10-03"},
                                                                                     {"updated", "2022-10-04"}}}}}};
  return plist::Dictionary{{"controlIDPreferences", std::move(controls)},
                           {"pointerSpeed", 3},
                           {"settingsMergedVersion", "10.26.0"},
                           {"unitIdSettings", std::move(units)}};
}

void BM_PackageSettings(benchmark::State& state) {
  // Made before the loop, so the time is that of writing the record alone.
  const plist::Dictionary settings = madeUpSettings(50 * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(agent::backup::writeBackupRecord(settings));
}
BENCHMARK(BM_PackageSettings);

void BM_NormalizeAndMatch(benchmark::State& state) {
  const std::string record = *agent::backup::writeBackupRecord(madeUpSettings(50 * 1024));
  for (auto _ : state) {
    // Both sides are read anew in each iteration because the normalization gets pointers to them
    // and may change them in place. Reading the record twice is thus part of the measured time.
    auto current = agent::backup::readBackupRecord(record);
    auto last = agent::backup::readBackupRecord(record);
    corv::sso::QBSSONormalizeSettingsPair(&*current, &*last);
    // Both sides come from one record, so the comparison has no early difference to stop at.
    benchmark::DoNotOptimize(current->isEqual(*last));
  }
}
BENCHMARK(BM_NormalizeAndMatch);

void BM_ImportFilter(benchmark::State& state) {
  plist::Dictionary profileData;
  // Thirty profiles of about ten controls each, on top of the roughly 75 controls of the backup's
  // own settings.
  for (int i = 0; i < 30; ++i) {
    profileData.set("/nonexistent/org.example.App" + std::to_string(i) + ".desktop",
                    plist::Dictionary{{"bundleId", "org.example.App" + std::to_string(i)},
                                      {"name", "App " + std::to_string(i)},
                                      {"settings", madeUpSettings(1024)}});
  }
  plist::Dictionary remote = madeUpSettings(8 * 1024);
  remote.set("profiles", plist::Dictionary{{"profileData", std::move(profileData)}});
  agent::testing::FakeDeviceObject device;
  device.model = 0x4082;
  agent::QBSSOImportFilter::Services services;
  // A folder that should not exist keeps the applications installed on the machine from
  // influencing the result.
  services.applications.dataDirectories = {"/nonexistent/corvane-bench"};
  // Answers every action with an empty value, so no real action import is timed.
  services.importAction = [](std::int32_t, const plist::Value&) { return plist::Value(); };
  for (auto _ : state) {
    // A new filter per iteration, since the filter holds the result of its import; the local
    // settings are empty.
    auto filter = agent::QBSSOImportFilter::newSsoImportFilterWithLocalSettings({}, remote, device, "B", services);
    filter->importSettingsWithBlock([](bool) {});
    benchmark::DoNotOptimize(filter->filteredDictionary().size());
  }
}
BENCHMARK(BM_ImportFilter);

void BM_OldPaths(benchmark::State& state) {
  std::vector<std::string> paths;
  for (int i = 0; i < 500; ++i) {
    char when[32];
    // Days stop at 28, so each date is valid in every month. For i = 17 this gives
    // 20220618T170000Z. The list is not in date order, and the parts repeat every 168 paths, so
    // paths 17, 185 and 353 are equal.
    std::snprintf(when, sizeof when, "2022%02d%02dT%02d0000Z", 1 + i % 12, 1 + i % 28, i % 24);
    paths.push_back("/Linux/" + std::to_string(9 + i % 3) + "/C1/abc/0/" + when + "/Desk::M::T::?");
  }
  // The last argument is itself a member of the list, here one that occurs three times.
  for (auto _ : state) benchmark::DoNotOptimize(corv::ssoUtil::ssoBackup::oldPaths(paths, 5, paths[17]));
}
BENCHMARK(BM_OldPaths);

}  // namespace
