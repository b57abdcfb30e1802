#pragma once
// A settings store of a test's own, in a temporary folder that goes with it: for tests that
// hand a store to the code they drive, as the agent's composition hands it its own.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "Mac/Common/Settings/QBSettingsManager.h"

namespace agent_testing {

// A test store's configuration over `folder`: the settings files and the machine-wide root
// under it, a fixed version and host name.
inline QBSettingsManager::Configuration testSettingsConfiguration(const std::filesystem::path& folder) {
  QBSettingsManager::Configuration config;
  config.settingsFolder = folder / "settings";
  config.root = folder / "root";
  config.bundleVersion = "1.0";
  config.hostName = [] { return std::string("testhost"); };
  return config;
}

class TemporarySettingsStore {
 public:
  // `prepare` may complete the configuration (the device factory, the notification poster).
  template <class Prepare>
  explicit TemporarySettingsStore(Prepare prepare) {
    char pattern[] = "/tmp/corvane-settings-store-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder for a settings store");
    folder_ = pattern;
    QBSettingsManager::Configuration config = testSettingsConfiguration(folder_);
    prepare(config);
    store_ = std::make_unique<QBSettingsManager>(std::move(config));
  }
  TemporarySettingsStore() : TemporarySettingsStore([](QBSettingsManager::Configuration&) {}) {}
  ~TemporarySettingsStore() {
    store_.reset();  // its queued writes first
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TemporarySettingsStore(const TemporarySettingsStore&) = delete;
  TemporarySettingsStore& operator=(const TemporarySettingsStore&) = delete;

  QBSettingsManager& operator*() const { return *store_; }
  QBSettingsManager* operator->() const { return store_.get(); }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<QBSettingsManager> store_;
};

}  // namespace agent_testing
