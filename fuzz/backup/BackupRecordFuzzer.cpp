// Downloaded backup records (outside input) into the record reader, the comparison's
// normalization and the restore import filter, as a restore of a plug-in supported device
// with one local profile runs them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Mac/Daemon/app/tests/FakeDeviceObject.h"
#include "Mac/Daemon/backup/BackupRecordText.h"
#include "Mac/Daemon/backup/QBSSOImportFilter.h"
#include "Mac/Daemon/backup/QBSSONormalizeSettings.h"

// Parses the input once and hands the result to two separate consumers: the pair normalization,
// then an import filter whose filtered dictionary is written out as a record again. Input that
// does not parse ends the run early. Nothing is compared, so a finding shows as a crash, a hang or
// a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view record(reinterpret_cast<const char*>(data), size);
  auto remote = agent::backup::readBackupRecord(record);
  if (!remote) return 0;

  // The normalization takes mutable pointers, so it gets two equal copies and the filter below
  // still sees the record as read.
  plist::Dictionary copy = *remote;
  plist::Dictionary other = *remote;
  corv::sso::QBSSONormalizeSettingsPair(&copy, &other);

  static agent::testing::FakeDeviceObject device = [] {
    agent::testing::FakeDeviceObject made;
    made.model = 0x6B350;
    made.settings = plist::Dictionary{{"pointerSpeed", 3}};
    return made;
  }();
  agent::QBSSOImportFilter::Services services;
  services.pluginForApplication = [](const std::string& path) -> std::optional<std::string> {
    // Parity makes both answers reachable: the local profile's "/nonexistent/a.desktop" has 22
    // characters and gets the GUID, while a path of odd length has no plug-in.
    if (path.size() % 2 == 0) return std::string("74350dfc-af50-4c6d-a794-713241725690");
    return std::nullopt;
  };
  services.importAction = [](std::int32_t task, const plist::Value& value) -> plist::Value {
    // Odd tasks, negative ones included, lose their value; even ones keep it.
    return task % 2 ? plist::Value() : value;
  };
  services.applications.dataDirectories = {"/nonexistent/corvane-fuzz"};
  const plist::Dictionary local{
      {"profiles", plist::Dictionary{{"profileData", plist::Dictionary{{"/nonexistent/a.desktop",
                                                                         plist::Dictionary{{"bundleId", "a"}}}}}}}};
  auto filter = agent::QBSSOImportFilter::newSsoImportFilterWithLocalSettings(local, *remote, device, "FUZZ", services);
  filter->importSettingsWithBlock([](bool) {});
  (void)agent::backup::writeBackupRecord(filter->filteredDictionary());
  return 0;
}
