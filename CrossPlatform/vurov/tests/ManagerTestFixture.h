#pragma once
// A device manager over the test doubles, with a recorder of its events.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/tests/ManagerTestDoubles.h"

namespace vurov::manager_testing {

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { events.subscribeAllButArrivals(manager); }

  // Sets the items to true, in order.
  void enable(std::initializer_list<ConfigItem> items) {
    for (ConfigItem item : items) ASSERT_TRUE(manager->config_set(item, true));
  }
  std::vector<std::string> devicePaths() {
    std::vector<std::string> paths;
    for (const auto& device : manager->devices()) paths.push_back(device->path());
    return paths;
  }
  static std::vector<std::string> pathsOf(const IIDeviceManager::DeviceList& list) {
    std::vector<std::string> paths;
    for (const auto& device : list) paths.push_back(device ? device->path() : "null");
    return paths;
  }
  // Lets the manager's queue run dry: every job posted so far, and the chains those jobs
  // start, have run (fifty round trips through the queue outlast every chain here).
  DeviceManager::State settle() {
    for (int i = 0; i < 49; ++i) manager->state_async().get();
    return manager->state_async().get();
  }
  // Journal entries of the given kinds ("arrival", "removal", ...), in order.
  std::vector<std::string> journalOf(std::initializer_list<const char*> kinds) {
    std::vector<std::string> out;
    for (const auto& entry : journal->entries())
      for (const char* kind : kinds)
        if (entry.rfind(std::string(kind) + " ", 0) == 0) out.push_back(entry);
    return out;
  }

  TestWorld world;
  std::shared_ptr<Journal> journal = world.journal;
  std::shared_ptr<DeviceManager> manager = std::make_shared<DeviceManager>(world.services());
  ManagerEvents events{journal};
};

}  // namespace vurov::manager_testing
