// Keyboard platforms against simulated keyboards: a multi-host keyboard kept in this
// computer's (Linux) layout at setup and after its platform changes, its per-host platform
// names stored and the settings window told; a dual-platform keyboard in its Windows layout
// shows its notice once per presence, and a click opens the help page of the user's
// language.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/Resources/StringsFile.h"
#include "generated/CorvTreePaths.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/keyboard/QB4530FeatureImplementation.h"
#include "Mac/Daemon/features/keyboard/QB4531FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Simulator/DualPlatformFeature.h"
#include "Simulator/MultiPlatformFeature.h"

namespace {

// A platform descriptor whose flags are `low` << (8 + `shift`).
std::array<uint8_t, 16> descriptor(uint8_t low, uint8_t shift = 0) {
  std::array<uint8_t, 16> d{};
  d[2] = low;
  d[3] = shift;
  return d;
}
constexpr uint8_t kWebOS = 0x80, kLinux = 0x04, kTizen = 0x00;

class MultiPlatformScenario : public agent_testing::FeatureScenarioRig {
 protected:
  MultiPlatformScenario() : FeatureScenarioRig("multi-platform") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    state->change([](sim::MultiPlatformState& s) {
      s.capabilityMask = 0x0001;
      s.platforms = 3;
      s.descriptors = {descriptor(kWebOS), descriptor(kLinux), descriptor(kTizen)};
      // The third host's platform is beyond the descriptors: it has no name.
      s.hosts = {{1, 0, 0}, {1, 2, 0}, {0, 7, 0}};
      s.current = 0;
    });
  }
  QB4531FeatureImplementation* connectKeyboard() {
    model = makeModel(0x4082, {sim::multiPlatformFeature(state)});
    auto* impl = connectedImplementation<QB4531FeatureImplementation>(model);
    if (impl) impl->onConnected(false);
    return impl;
  }
  uint8_t currentPlatform() const { return state->get().hosts[state->get().current].platform; }
  void setCurrentPlatform(uint8_t platform) {
    state->change([&](sim::MultiPlatformState& s) { s.hosts[s.current].platform = platform; });
  }
  sim::Bytes platformEvent(uint8_t host, uint8_t platform) const {
    const uint8_t payload[] = {host, platform, 0};
    return model.device->makeReport(model.device->indexOf(sim::kFeatureMultiPlatform), 0x00, payload);
  }
  int platformNotifications() const {
    int count = 0;
    for (const auto& call : agent->calls) count += call.rfind("notification 0 ", 0) == 0;
    return count;
  }
  plist::Value storedPlatformInfo() const {
    const auto stored =
        settingsStore().accessSettingsByDevicePidUnitId(connected->modelId(), connected->unitId());
    const plist::Value* info = stored ? stored->get("platformInfo") : nullptr;
    return info ? *info : plist::Value();
  }
  static plist::Dictionary stay(bool on) { return plist::Dictionary{{"alwaysStayInMacKeyboardLayout", on}}; }

  std::shared_ptr<sim::Guarded<sim::MultiPlatformState>> state =
      std::make_shared<sim::Guarded<sim::MultiPlatformState>>();
  Model model;
};

TEST_F(MultiPlatformScenario, StaysInThisComputersLayout) {
  auto* impl = connectKeyboard();
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr), stay(true));
  EXPECT_EQ(storedPlatformInfo(), (plist::Value(plist::Array{"webOS", "Tizen", ""})));

  // The only Linux descriptor is the second: the host in use gets platform 1.
  impl->setupDevicePidDictContext({}, stay(true), 0);
  EXPECT_EQ(currentPlatform(), 1);
  EXPECT_EQ(impl->getFirstPlatformIndexForThisComputer(), 1);
  // Unchanged: nothing written.
  setCurrentPlatform(0);
  impl->setupDevicePidDictContext({}, stay(true), 0);
  EXPECT_EQ(currentPlatform(), 0);

  // An event that already names the host in use and the Linux platform changes nothing and
  // tells nobody; the next one, another platform, is answered with the Linux one.
  setCurrentPlatform(1);
  send(platformEvent(0, 1));
  send(platformEvent(0, 2));
  ASSERT_TRUE(runMainUntil([&] { return platformNotifications() >= 1; }));
  EXPECT_EQ(platformNotifications(), 1);
  EXPECT_EQ(currentPlatform(), 1);
  // Another host named in the event: written again.
  setCurrentPlatform(0);
  send(platformEvent(1, 1));
  ASSERT_TRUE(runMainUntil([&] { return platformNotifications() >= 2; }));
  EXPECT_EQ(currentPlatform(), 1);

  // Turned off: events only refresh the names and tell the settings window.
  impl->setupDevicePidDictContext({}, stay(false), 0);
  setCurrentPlatform(2);
  send(platformEvent(0, 2));
  ASSERT_TRUE(runMainUntil([&] { return platformNotifications() >= 3; }));
  EXPECT_EQ(currentPlatform(), 2);
  EXPECT_EQ(storedPlatformInfo(), (plist::Value(plist::Array{"Tizen", "Tizen", ""})));

  // A connection that did not keep the settings writes again; without a Linux descriptor
  // the first platform is taken.
  impl->setupDevicePidDictContext({}, stay(true), 0);
  impl->onDisconnected();
  state->change([](sim::MultiPlatformState& s) { s.descriptors = {descriptor(kWebOS), descriptor(0x20)}; });
  impl->onConnected(false);
  impl->setupDevicePidDictContext({}, stay(true), 0);
  EXPECT_EQ(currentPlatform(), 0);
}

// The stored platform names are the translations of the feature services' texts; a name
// the agent does not translate stays as it is.
TEST_F(MultiPlatformScenario, PlatformNamesAreTheTranslationsOfTheServicesTexts) {
  services->translations = {{"Platform_Linux", "Linux (hier)"}};
  state->change([](sim::MultiPlatformState& s) { s.hosts[1].platform = 1; });
  ASSERT_TRUE(connectKeyboard());
  EXPECT_EQ(storedPlatformInfo(), (plist::Value(plist::Array{"webOS", "Linux (hier)", ""})));
}

TEST_F(MultiPlatformScenario, SetupWithoutTheFeatureWritesNothing) {
  auto* impl = connectKeyboard();
  ASSERT_TRUE(impl);
  impl->onDisconnected();
  setCurrentPlatform(0);
  impl->setupDevicePidDictContext({}, stay(true), 0);
  EXPECT_EQ(currentPlatform(), 0);
  // Missing key: logged, nothing written.
  impl->onConnected(false);
  impl->setupDevicePidDictContext({}, plist::Dictionary{}, 0);
  EXPECT_EQ(currentPlatform(), 0);
}

class DualPlatformScenario : public agent_testing::FeatureScenarioRig {
 protected:
  DualPlatformScenario() : FeatureScenarioRig("dual-platform") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    services->notifications = &notices;
    services->launcherUsed = &launcher;
    services->resources = dataDir + "/resources";
    std::filesystem::create_directories(services->resources);
    for (const char* language : {"en", "ja", "zh-Hans"})
      std::ofstream(services->resources + "/local-corvane_keyboard_select-" + language + ".html") << "<p>layout</p>";
  }
  QB4530FeatureImplementation* connectKeyboard(uint8_t platformAtConnection) {
    platform->set(platformAtConnection);
    model = makeModel(0x4082, {sim::dualPlatformFeature(platform)});
    auto* impl = connectedImplementation<QB4530FeatureImplementation>(model);
    if (impl) impl->onConnected(false);
    return impl;
  }
  sim::Bytes platformEvent(uint8_t value) const {
    const uint8_t payload[] = {value};
    return model.device->makeReport(model.device->indexOf(sim::kFeatureDualPlatform), 0x00, payload);
  }
  // The page's file URL: the path's bytes outside the unreserved ones and "/" percent-encoded
  // (the clone's path may hold a space).
  std::string page(const char* language) const {
    std::string url = "file://";
    char escaped[4];
    for (unsigned char c : services->resources + "/local-corvane_keyboard_select-" + language + ".html") {
      if (std::isalnum(c) || std::strchr("/-_.~", c)) {
        url += static_cast<char>(c);
      } else {
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        url += escaped;
      }
    }
    return url;
  }

  std::shared_ptr<sim::Guarded<uint8_t>> platform = std::make_shared<sim::Guarded<uint8_t>>();
  desktop::RecordingNotifications notices;
  desktop::RecordingLauncher launcher;
  Model model;
};

TEST_F(DualPlatformScenario, WindowsLayoutNoticeOncePerPresence) {
  auto* impl = connectKeyboard(1);
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr), (plist::Dictionary{{"windowsLayoutAlertShown", false}}));
  ASSERT_EQ(notices.deliveries(), 1);
  const desktop::UserNotice notice = notices.delivered().front().second;
  EXPECT_EQ(notice.title, "Corvane Keyboard");
  EXPECT_EQ(notice.informativeText, "Your keyboard is set to Windows layout");
  ASSERT_EQ(notice.additionalActions.size(), 1u);
  EXPECT_EQ(notice.additionalActions[0].first, "about");
  EXPECT_EQ(notice.additionalActions[0].second, "About");

  // Reconnected, and further Windows-layout events: nothing more.
  impl->onDisconnected();
  impl->onConnected(true);
  send(platformEvent(1));
  send(platformEvent(0));
  impl->onPlatformChangeEvent(1);
  mainLoop.runUntilIdle();
  EXPECT_EQ(notices.deliveries(), 1);

  // Removed: the next presence may show it again.
  impl->onDeviceRemoved();
  impl->onPlatformChangeEvent(1);
  EXPECT_EQ(notices.deliveries(), 2);
}

// The notice's texts come from the agent's shipped tables: in a Japanese session the
// Japanese table's, with the brand as the tables name it in Japan.
TEST_F(DualPlatformScenario, TheWindowsLayoutNoticeSpeaksTheUsersLanguage) {
  std::ifstream table(std::filesystem::path(CORV_SOURCE_DIR) / "Mac/Daemon/Resources/ja.lproj/Localizable.strings");
  const auto parsed =
      corv::parseStringsFile(std::string(std::istreambuf_iterator<char>(table), std::istreambuf_iterator<char>()));
  ASSERT_EQ(parsed.error, "");
  services->translations = parsed.table;
  services->locale = "ja_JP";
  ASSERT_TRUE(connectKeyboard(1));
  ASSERT_EQ(notices.deliveries(), 1);
  const desktop::UserNotice notice = notices.delivered().front().second;
  EXPECT_EQ(notice.title, "Corvanu \u30ad\u30fc\u30dc\u30fc\u30c9");
  EXPECT_EQ(notice.informativeText,
            "\u30ad\u30fc\u30dc\u30fc\u30c9\u304c Windows \u914d\u5217\u306b\u8a2d\u5b9a\u3055\u308c\u3066"
            "\u3044\u307e\u3059");
  ASSERT_EQ(notice.additionalActions.size(), 1u);
  EXPECT_EQ(notice.additionalActions[0].second, "\u8a73\u7d30");
}

TEST_F(DualPlatformScenario, MacLayoutFirstThenAWindowsLayoutEvent) {
  auto* impl = connectKeyboard(0);
  ASSERT_TRUE(impl);
  EXPECT_EQ(notices.deliveries(), 0);
  send(platformEvent(1));
  ASSERT_TRUE(runMainUntil([&] { return notices.deliveries() == 1; }));
}

TEST_F(DualPlatformScenario, ClicksOpenTheHelpPageAndWithdrawTheNotice) {
  auto* impl = connectKeyboard(1);
  ASSERT_TRUE(impl);
  struct Case {
    const char* what;
    int type;
    const char* action;
    bool opens;
  } cases[] = {
      {"the notice's body", desktop::kActivationContentsClicked, "", true},
      {"its About action", desktop::kActivationAdditionalActionClicked, "about", true},
      {"an action it does not offer", desktop::kActivationAdditionalActionClicked, "other", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    launcher.launches.clear();
    impl->onDeviceRemoved();  // lets it show again
    impl = implementation<QB4530FeatureImplementation>(connected);
    impl->onPlatformChangeEvent(1);
    ASSERT_FALSE(notices.delivered().empty());
    const std::uint32_t id = notices.delivered().back().first;
    // The device's removal ended the observation: the object's notice is now clicked
    // through the object itself.
    impl->onUserNotification(notices.delivered().back().second, c.type, c.action);
    if (c.opens) {
      ASSERT_EQ(launcher.launches.size(), 1u);
      EXPECT_EQ(launcher.launches[0], (std::vector<std::string>{"xdg-open", page("en")}));
      for (const auto& [shown, n] : notices.delivered()) EXPECT_NE(shown, id);
    } else {
      EXPECT_TRUE(launcher.launches.empty());
    }
  }
  // Another object's notice is not this one's.
  desktop::UserNotice foreign;
  foreign.userInfo["QB4530FeatureImplementationObject"] = plist::Value(std::uint64_t{12345});
  launcher.launches.clear();
  impl->onUserNotification(foreign, desktop::kActivationContentsClicked, "");
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(DualPlatformScenario, ObservedClickReachesTheImplementation) {
  auto* impl = connectKeyboard(1);
  ASSERT_TRUE(impl);
  ASSERT_EQ(notices.delivered().size(), 1u);
  notices.click(notices.delivered().front().first, desktop::kActivationAdditionalActionClicked, "about");
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_TRUE(notices.delivered().empty());
}

// The region is chosen by the page's name, never by a query the desktop's launchers would
// take for part of the file's name: every URL names a file that exists.
TEST_F(DualPlatformScenario, HelpPageByLanguageAndRegion) {
  const std::string resources = services->resources;
  for (const char* regional : {"zh-Hans-CN", "en-JP"})
    std::ofstream(resources + "/local-corvane_keyboard_select-" + regional + ".html") << "<p>layout</p>";
  struct Case {
    const char* locale;
    std::string url;
  } cases[] = {
      {"ja_JP", page("ja")},                 // no Japanese page of the region: the language's
      {"zh-Hans_CN", page("zh-Hans-CN")},    // the region's page of the language
      {"zh-Hans_TW", page("zh-Hans")},
      {"en_US", page("en")},
      {"en_JP", page("en-JP")},
      {"de_DE", page("en")},                 // no German page: the English one
      {"de_JP", page("en-JP")},              // nor one of the region: the English one of it
      {"x_JP", page("en-JP")},               // too short to name a page
      {"../../etc_US", page("en")},          // not a language code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const auto url = QB4530FeatureImplementation::layoutWebPageURL(resources, c.locale);
    EXPECT_EQ(url, c.url);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->find('?'), std::string::npos);
  }
  // No page at all: nothing to open.
  std::filesystem::remove_all(resources);
  EXPECT_FALSE(QB4530FeatureImplementation::layoutWebPageURL(resources, "en_US"));
}

// The help pages the agent ships, where the build tree's agent finds them: the notice's
// action opens the page of the user's language (English where there is none), and the page
// says what the notice says.
TEST_F(DualPlatformScenario, TheNoticesActionOpensTheHelpPageTheAgentShips) {
  services->resources = CORV_AGENT_BUILD_RESOURCES;
  auto* impl = connectKeyboard(1);
  ASSERT_TRUE(impl);
  struct Case {
    const char* locale;
    const char* language;
    const char* says;
  } cases[] = {
      {"en_US", "en", "Your keyboard is set to Windows layout"},
      {"ja_JP", "ja", "\u30AD\u30FC\u30DC\u30FC\u30C9\u304C Windows \u30EC\u30A4\u30A2\u30A6\u30C8\u306B\u8A2D\u5B9A"},
      {"de_DE", "en", "Your keyboard is set to Windows layout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    services->locale = c.locale;
    launcher.launches.clear();
    impl->onDeviceRemoved();  // lets it show again
    impl = implementation<QB4530FeatureImplementation>(connected);
    impl->onPlatformChangeEvent(1);
    ASSERT_FALSE(notices.delivered().empty());
    impl->onUserNotification(notices.delivered().back().second, desktop::kActivationAdditionalActionClicked, "about");
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0], (std::vector<std::string>{"xdg-open", page(c.language)}));
    // The file the URL names, read from its path (the URL is percent-encoded).
    const std::string file = services->resources + "/local-corvane_keyboard_select-" + c.language + ".html";
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.says), std::string::npos) << file;
    EXPECT_NE(text.find("<html lang=\"" + std::string(c.language) + "\">"), std::string::npos) << file;
  }
}

}  // namespace
