// Writes settings in a loop until it is killed: the crash-safety tests kill it with
// SIGKILL in the middle of a write and check what is left on disk.
//
//   corv_settings_writer <settings folder>           the settings store's global settings
//   corv_settings_writer <settings folder> defaults  the user defaults "com.corvane.stress"
//   corv_settings_writer <settings folder> beside    starts stores and defaults over and over
//                                                   (each removes stray temporary files)
//
// A writer goes on from the counter the file holds. A writer whose write was lost (the file
// does not hold what it wrote last) exits with 3.

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/plist/File.h"

namespace {

constexpr int kWriteLost = 3;

QBSettingsManager::Configuration configuration(const char* folder) {
  QBSettingsManager::Configuration config;
  config.settingsFolder = folder;
  config.root = folder;
  config.bundleVersion = "2.0";
  return config;
}

std::int64_t counterIn(const std::filesystem::path& file) {
  auto value = plist::readPropertyListFile(file);
  if (!value.ok() || !value->isDict()) return -1;
  return value->asDict()->getInteger("counter", -1);
}

int writeStore(const char* folder) {
  QBSettingsManager store(configuration(folder));
  const std::int64_t first = store.accessGlobalSettings().getInteger("counter", -1) + 1;
  const std::string payload(20000, 'p');
  const auto file = std::filesystem::path(folder) / "com.corvane.manager.setting.ffff.plist";
  for (std::int64_t counter = first;; ++counter) {
    plist::Dictionary update;
    update.set("counter", counter);
    update.set("payload", payload + std::to_string(counter));
    store.updateGlobalSettings(update);
    if (counter % 16 == 0) {
      store.waitForPendingWrites();
      if (counterIn(file) != counter) return kWriteLost;
    }
  }
}

int writeDefaults(const char* folder) {
  defaults::UserDefaults stress("com.corvane.stress", folder);
  const std::int64_t first = stress.integerForKey("counter", -1) + 1;
  const std::string payload(20000, 'p');
  for (std::int64_t counter = first;; ++counter) {
    if (!stress.set("payload", payload + std::to_string(counter)) || !stress.set("counter", counter)) return kWriteLost;
  }
}

int startBeside(const char* folder) {
  for (;;) {
    { QBSettingsManager store(configuration(folder)); }
    { defaults::UserDefaults stress("com.corvane.stress", folder); }
    timespec pause{0, 200000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return writeStore(argv[1]);
  if (argc == 3 && std::strcmp(argv[2], "defaults") == 0) return writeDefaults(argv[1]);
  if (argc == 3 && std::strcmp(argv[2], "beside") == 0) return startBeside(argv[1]);
  std::fprintf(stderr, "usage: %s <settings folder> [defaults|beside]\n", argv[0]);
  return 2;
}
