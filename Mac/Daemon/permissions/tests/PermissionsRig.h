/*
 * Wires a controller to plain fields, so a test changes a field and the controller sees it at its
 * next query. What the controller does comes back through the recording launcher, the posted
 * notifications and the counter of handled grants. A test calls make() first, since the controller
 * is null until then; picturesFolder and localized are handed over in that call and must be set
 * before it.
 */
#pragma once
// The permissions window's controller with made-up grants, installer and foreground
// applications, on a manual loop and fake clock; the help pages the tests' settings name;
// the agent's shipped texts of a language.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/AgentStrings.h"
#include "Mac/Daemon/permissions/QBUserPermissionsWindowController.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "generated/CorvTreePaths.h"

namespace agent::testing {

using Controller = QBUserPermissionsWindowController;

inline constexpr const char* kHelp = "https://support.corvane.invalid/permissions";
inline constexpr const char* kHelpJapan = "https://support.corvane.invalid/ja/permissions";
inline constexpr const char* kDriverHelp = "https://support.corvane.invalid/driver";

struct PermissionsRig {
  PermissionsRig() {
    // Named after the running test, so a rig can only be built inside one: current_test_info() is
    // null elsewhere.
    folder = ::corv::testing::makeTestFolder(std::string("corv-permissions-") +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.manager.daemon", folder);
  }
  ~PermissionsRig() {
    // The controller goes before the folder under its user defaults is deleted.
    controller.reset();
    std::filesystem::remove_all(folder);
  }

  // A second call replaces the controller, and references returned earlier then dangle. The new
  // one is built before the old one is destroyed.
  Controller& make(bool mainBundleIsAgent = true) {
    Controller::Environment environment;
    environment.loop = &loop;
    environment.isAccessibilityApproved = [this] { return accessibility; };
    environment.inputMonitoringState = [this] { return inputMonitoring; };
    environment.isInstallerRunning = [this] { return installerRunning; };
    environment.loginItemsSwitchedOff = [this] { return autostartOff; };
    environment.accessibilityBlocked = [this] { return blocked; };
    // Handling the grant also lifts the block, so the next accessibilityBlocked query answers
    // false.
    environment.handleAccessibilityGrant = [this] {
      blocked = false;
      ++grantsHandled;
    };
    environment.userDefaults = userDefaults.get();
    environment.mainBundleIsAgent = mainBundleIsAgent;
    environment.launcher = &launcher;
    environment.notifications = &notifications;
    // The rig keeps the callback but only a weak reference to the token, so the returned pointer
    // alone decides how long the observation lasts.
    environment.observeApplications = [this](std::function<void(const std::string&, std::uint32_t)> changed) {
      activations = std::move(changed);
      auto token = std::make_shared<int>(0);
      observation = token;
      return std::shared_ptr<void>(token);
    };
    environment.countryCode = [this] { return country; };
    environment.helpPages = {kHelp, kHelpJapan, kDriverHelp, "https://support.corvane.invalid"};
    environment.picturesFolder = picturesFolder;
    environment.localized = localized;
    controller = std::make_unique<Controller>(std::move(environment), corv::BrandDomains{});
    return *controller;
  }

  // True while someone still holds the token of the latest observation; false before the first
  // one.
  bool observed() const { return !observation.expired(); }
  // Addresses in launch order, repeats included: a launch of {"xdg-open", kHelp} adds kHelp.
  std::vector<std::string> opened() const {
    std::vector<std::string> addresses;
    for (const auto& argv : launcher.launches) {
      EXPECT_EQ(argv.size(), 2u);
      EXPECT_EQ(argv[0], "xdg-open");
      addresses.push_back(argv.back());
    }
    return addresses;
  }
  size_t lowered() const {
    size_t count = 0;
    for (const auto& posted : notifications.posted())
      if (posted.name == Controller::kLevelChangeNotification && posted.object == "Lower") ++count;
    return count;
  }

  runloop::ManualRunLoop loop;
  std::filesystem::path folder;
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  desktop::RecordingLauncher launcher;
  ipc::InProcessNotificationCenter notifications;
  // Empty until the controller observes applications; calling it before that throws
  // std::bad_function_call.
  std::function<void(const std::string&, std::uint32_t)> activations;
  std::weak_ptr<int> observation;
  bool accessibility = true;
  int inputMonitoring = Controller::kInputMonitoringGranted;
  bool installerRunning = false;
  bool autostartOff = false;
  bool blocked = false;
  int grantsHandled = 0;
  std::string country = "US";
  std::string picturesFolder;
  std::function<std::string(const std::string&)> localized;  // none: the English texts
  // Declared last, so it is destroyed before the loop, launcher and notifications it points to.
  std::unique_ptr<Controller> controller;
};

// The agent's own lookup of its shipped tables (the locale's language, English for the keys
// it lacks), branded as the agent brands them.
inline std::function<std::string(const std::string&)> shippedTexts(const char* locale) {
  // Loaded once and shared by all copies of the returned function.
  auto strings = std::make_shared<AgentStrings>(
      AgentStrings::load(std::filesystem::path(CORV_SOURCE_DIR) / "Mac/Daemon/Resources", corv::Locale(locale)));
  return [strings](const std::string& english) {
    // A text with no translation stays empty instead of being branded. The brand follows the
    // current locale, not the one passed in.
    const std::string found = strings->localized(english);
    return found.empty() ? std::string() : Branded::brandedString(found, corv::Locale::current(), corv::BrandDomains{});
  };
}

}  // namespace agent::testing
