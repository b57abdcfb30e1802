// Writes the global settings in a loop until it is killed: the crash-safety test kills it
// with SIGKILL in the middle of a write and checks what is left on disk.
//
//   corv_settings_writer <settings folder>

#include <cstdio>
#include <string>

#include "Mac/Common/Settings/QBSettingsManager.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <settings folder>\n", argv[0]);
    return 2;
  }
  QBSettingsManager::Configuration config;
  config.settingsFolder = argv[1];
  config.root = argv[1];
  config.bundleVersion = "2.0";
  QBSettingsManager store(std::move(config));
  store.accessGlobalSettings();
  const std::string payload(20000, 'p');
  for (long counter = 0;; ++counter) {
    plist::Dictionary update;
    update.set("counter", counter);
    update.set("payload", payload + std::to_string(counter));
    store.updateGlobalSettings(update);
    if (counter % 16 == 0) store.waitForPendingWrites();
  }
}
