// The browser and injection plug-ins inside the agent, registered by the real host for
// their applications and driven through their registration records: which tool a touch
// reports for the front window and the selection the browser copies, what a turn then
// posts (size shortcuts through the injector, tab switching through the simulated dial
// keyboard's task 302), and that the user's clipboard comes back after every detection.

#include <gmock/gmock.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/RegisteredNativePlugin.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/plugins/BrowserPlugin.h"
#include "Mac/Daemon/plugins/FirefoxPluginImplementation.h"
#include "Mac/Daemon/plugins/X11FrontWindowTitleSource.h"
#include "Mac/Daemon/plugins/NativeInjectionPlugin.h"
#include "Mac/Daemon/plugins/tests/AgentPluginHostRig.h"

// Last: Xlib's macros (None, Status, ...) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plugin_host_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFirefoxGUID = "26f0bda7-f03f-4e6e-a862-fe90c126ed84";
constexpr const char* kSafariGUID = "26f0bda7-a891-4843-aaad-6fbe1d145f0c";
constexpr const char* kChromeCustomType = "chromium/x-web-custom-data";
constexpr const char* kFirefoxCustomType = "application/x-moz-custom-clipdata";

std::string utf16le(const std::string& ascii) {
  std::string data;
  for (char c : ascii) {
    data += c;
    data += '\0';
  }
  return data;
}

clipboard::Contents textSelection(const std::string& text) {
  return {{"text/plain;charset=utf-8", text}, {"UTF8_STRING", text}};
}

clipboard::Contents customSelection(const std::string& type, const std::string& marker) {
  return {{"text/plain;charset=utf-8", "\xEF\xBF\xBC"}, {type, utf16le("{\"" + marker + "\": \"...\"}")}};
}

class BrowserPluginTest : public AgentPluginHostRig {
 protected:
  void SetUp() override {
    AgentPluginHostRig::SetUp();
    ASSERT_TRUE(ConnectKeyboard({}));
    // What the user had copied before touching the dial.
    userClipboard = {{"text/plain;charset=utf-8", "the user's own text"}, {"image/png", std::string("\x89PNG\0\1", 6)}};
    clipboard->contents = userClipboard;
  }

  std::shared_ptr<RegisteredNativePlugin> Register(const std::string& application, const char* guid) {
    const std::string path = InstalledApp(application);
    host->registerNativePluginIfNeeded(path);
    return std::dynamic_pointer_cast<RegisteredNativePlugin>(
        manager_->impl().RegisteredPlugins().FindByPluginGUID(GUID::FromString(guid)));
  }

  static agent::FrontWindow Chrome(const std::string& title) {
    return {4242, "Google-chrome", "google-chrome", title + " - Google Chrome"};
  }

  // A touch; the browser answers the copy shortcut with `copied` (nothing copied: none).
  std::string Touch(RegisteredNativePlugin& plugin, std::optional<clipboard::Contents> copied) {
    plugin.TouchEvent(true, kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask);
    mainLoop.runUntilIdle();
    if (copied && CopyShortcutPosted()) clipboard->contents = *copied;
    mainLoop.advance(std::chrono::milliseconds(400));
    mainLoop.runUntilIdle();
    return plugin.CurrentToolId();
  }

  std::vector<std::string> Presses() {
    mainLoop.runUntilIdle();
    std::vector<std::string> presses;
    for (const std::string& event : keys->describe())
      if (event.rfind("kbd KEY_", 0) == 0) presses.push_back(event);
    keys->clear();
    return presses;
  }

  bool CopyShortcutPosted() {
    const auto presses = keys->describe();
    return std::find(presses.begin(), presses.end(), "kbd KEY_C 1") != presses.end();
  }

  std::vector<std::string> Turn(RegisteredNativePlugin& plugin, std::int32_t slot, std::int32_t ratchet) {
    Presses();
    plugin.TurnEvent(kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask, slot, ratchet, "",
                     "");
    return Presses();
  }

  int Selection(RegisteredNativePlugin& plugin) {
    return static_cast<agent::BrowserPlugin*>(plugin.NativePlugin())->implementation()->selectionDetected();
  }

  clipboard::Contents userClipboard;
};

TEST_F(BrowserPluginTest, ATouchReportsTheSelectionOfAGoogleDocumentAndTurnsPostItsShortcuts) {
  struct Row {
    const char* what;
    const char* application;
    const char* guid;
    agent::FrontWindow front;
    std::optional<clipboard::Contents> copied;
    const char* tool;
    std::vector<std::string> turnDown, turnUp;
  };
  const agent::FrontWindow firefoxSlides{4343, "firefox", "Navigator",
                                         "Deck\xC2\xA0- Google Slides \xE2\x80\x94 Mozilla Firefox"};
  const std::vector<std::string> none;
  auto chord = [](const char* modifier, const char* key) {
    return std::vector<std::string>{"kbd KEY_LEFTCTRL 1", std::string("kbd KEY_") + modifier + " 1",
                                    std::string("kbd KEY_") + key + " 1", std::string("kbd KEY_") + key + " 0",
                                    "kbd KEY_LEFTCTRL 0", std::string("kbd KEY_") + modifier + " 0"};
  };
  const auto textSmaller = chord("LEFTSHIFT", "COMMA"), textLarger = chord("LEFTSHIFT", "DOT");
  const auto imageSmaller = chord("LEFTALT", "J"), imageLarger = chord("LEFTALT", "K");
  const std::vector<Row> rows = {
      {"text in a Docs tab", "google-chrome", kChromeGUID, Chrome("Plan - Google Docs"), textSelection("quarterly"), "text",
       textSmaller,
       textLarger},
      {"an image clip", "google-chrome", kChromeGUID, Chrome("Plan - Google Docs"),
       customSelection(kChromeCustomType, "application/x-vnd.google-docs-image-clip+wrapped"), "image",
       imageSmaller,
       imageLarger},
      {"a drawing", "google-chrome", kChromeGUID, Chrome("Plan - Google Docs"),
       customSelection(kChromeCustomType, "application/x-vnd.google-docs-drawings-page+wrapped"), "nothing", none,
       none},
      {"a single space", "google-chrome", kChromeGUID, Chrome("Plan - Google Docs"), textSelection(" "), "nothing", none, none},
      {"nothing copied", "google-chrome", kChromeGUID, Chrome("Plan - Google Docs"), std::nullopt, "nothing", none, none},
      {"Firefox, text in Slides", "Firefox", kFirefoxGUID, firefoxSlides, textSelection("Roadmap"), "text",
       textSmaller,
       textLarger},
      {"Firefox, an image clip in Slides", "Firefox", kFirefoxGUID, firefoxSlides,
       customSelection(kFirefoxCustomType, "application/x-vnd.google-docs-image-clip+wrapped"), "image",
       imageSmaller,
       imageLarger},
      // Chrome's custom type means nothing to Firefox: the plain text decides.
      {"Firefox, Chrome's custom data", "Firefox", kFirefoxGUID, firefoxSlides,
       customSelection(kChromeCustomType, "application/x-vnd.google-docs-image-clip+wrapped"), "text",
       textSmaller,
       textLarger},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto plugin = Register(row.application, row.guid);
    ASSERT_TRUE(plugin);
    titles->front = row.front;
    clipboard->contents = userClipboard;
    EXPECT_EQ(Touch(*plugin, row.copied), row.tool);
    EXPECT_EQ(clipboard->contents, userClipboard);
    if (row.turnDown.empty()) continue;
    EXPECT_EQ(Turn(*plugin, -1, 0), row.turnDown);
    EXPECT_EQ(Turn(*plugin, 2, 1), row.turnUp);
    EXPECT_THAT(Turn(*plugin, 0, 0), IsEmpty());
    // The touch's end forgets the selection: turns do nothing until the next touch.
    plugin->TouchEvent(false, kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask);
    EXPECT_THAT(Turn(*plugin, 1, 1), IsEmpty());
  }
}

// The selection check logs the user's idle time as the host's context hands it, read at
// the check.
TEST_F(BrowserPluginTest, TheSelectionCheckReadsTheIdleTimeTheHostWasHanded) {
  auto plugin = Register("google-chrome", kChromeGUID);
  ASSERT_TRUE(plugin) << "the browser plug-in is not registered";
  titles->front = Chrome("Plan - Google Docs");
  secondsIdle = 42.9;
  EXPECT_EQ(Touch(*plugin, textSelection("quarterly")), "text");
  EXPECT_EQ(Logged("We have been idle for 42 seconds"), 1u);
  EXPECT_EQ(Logged("We have been idle for 7 seconds"), 0u);
}

TEST_F(BrowserPluginTest, TheCopyShortcutIsControlCWithItsPauses) {
  auto plugin = Register("google-chrome", kChromeGUID);
  ASSERT_TRUE(plugin) << "the browser plug-in is not registered";
  titles->front = Chrome("Plan - Google Docs");
  plugin->TouchEvent(true, kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask);
  EXPECT_THAT(Presses(), ElementsAre("kbd KEY_LEFTCTRL 1", "kbd KEY_C 1"));
  // The clipboard is cleared for the copy.
  EXPECT_EQ(agent::BrowserPluginImplementation::textDetected(clipboard->contents, kChromeCustomType),
            agent::BrowserPluginImplementation::kNothing);
  mainLoop.advance(std::chrono::milliseconds(49));
  EXPECT_THAT(Presses(), IsEmpty());
  mainLoop.advance(std::chrono::milliseconds(1));
  EXPECT_THAT(Presses(), ElementsAre("kbd KEY_C 0", "kbd KEY_LEFTCTRL 0"));
  EXPECT_EQ(Selection(*plugin), agent::BrowserPluginImplementation::kDetecting);
  mainLoop.advance(std::chrono::milliseconds(349));
  mainLoop.runUntilIdle();
  EXPECT_EQ(Selection(*plugin), agent::BrowserPluginImplementation::kDetecting);
  mainLoop.advance(std::chrono::milliseconds(1));
  mainLoop.runUntilIdle();
  EXPECT_EQ(Selection(*plugin), agent::BrowserPluginImplementation::kNothing);
  EXPECT_EQ(clipboard->contents, userClipboard);
}

TEST_F(BrowserPluginTest, InTheNothingStateARatchetStepSwitchesTabsThroughTheDialsTask) {
  auto plugin = Register("google-chrome", kChromeGUID);
  ASSERT_TRUE(plugin) << "the browser plug-in is not registered";
  titles->front = Chrome("Inbox");  // no Google document: nothing, without copying
  EXPECT_EQ(Touch(*plugin, std::nullopt), "nothing");
  EXPECT_FALSE(CopyShortcutPosted());
  EXPECT_EQ(Logged("-- We did NOT find a Google Docs or Slides window."), 1u);
  EXPECT_THAT(Turn(*plugin, 3, 0), IsEmpty());  // free wheel
  const auto tabs = Turn(*plugin, 1, 1);
  // Task 302 (the next tab) as its start, continue and end.
  EXPECT_THAT(tabs, ::testing::Contains("kbd KEY_TAB 1"));
  EXPECT_THAT(tabs, ::testing::Contains("kbd KEY_LEFTCTRL 1"));
  // A device the agent does not know switches nothing.
  plugin->TurnEvent(kKeyboardModel, 0x0BADF00D, RegisteredNativePlugin::kChangeToolValueTask, 1, 1, "", "");
  EXPECT_THAT(Presses(), IsEmpty());
  EXPECT_EQ(LoggedAt(0, "Could not find QBDravikDevice object for modelId: 0x0006b350 unitId: 0x0badf00d"), 1u);
}

TEST_F(BrowserPluginTest, AnotherApplicationInFrontGetsNoDetection) {
  auto chrome = Register("google-chrome", kChromeGUID);
  auto safari = Register("Safari", kSafariGUID);
  ASSERT_TRUE(chrome && safari);
  for (const agent::FrontWindow& front :
       {agent::FrontWindow{77, "Gedit", "gedit", "Plan - Google Docs"},
        agent::FrontWindow{78, "com.apple.Safari", "safari", "Plan - Google Docs"}}) {
    titles->front = front;
    for (RegisteredNativePlugin* plugin : {chrome.get(), safari.get()}) {
      EXPECT_EQ(Touch(*plugin, textSelection("words")), "");
      EXPECT_EQ(Selection(*plugin), agent::BrowserPluginImplementation::kUnknown);
      EXPECT_FALSE(CopyShortcutPosted());
      EXPECT_THAT(Turn(*plugin, 1, 1), IsEmpty());
    }
  }
  titles->front.reset();  // no active window
  EXPECT_EQ(Touch(*chrome, textSelection("words")), "");
  EXPECT_EQ(clipboard->contents, userClipboard);
}

TEST_F(BrowserPluginTest, ASecondTouchDuringADetectionIsSkippedAndTheClipboardStillComesBack) {
  auto plugin = Register("google-chrome", kChromeGUID);
  ASSERT_TRUE(plugin) << "the browser plug-in is not registered";
  titles->front = Chrome("Plan - Google Docs");
  plugin->TouchEvent(true, kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask);
  mainLoop.advance(std::chrono::milliseconds(100));
  clipboard->contents = textSelection("picked");
  plugin->TouchEvent(false, kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask);
  plugin->TouchEvent(true, kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask);
  EXPECT_EQ(Logged("Handling of touch start called recursively... skipping detection"), 1u);
  mainLoop.advance(std::chrono::milliseconds(400));
  mainLoop.runUntilIdle();
  EXPECT_EQ(plugin->CurrentToolId(), "text");
  EXPECT_EQ(clipboard->contents, userClipboard);
  // One copy shortcut only.
  const auto presses = keys->describe();
  EXPECT_EQ(std::count(presses.begin(), presses.end(), "kbd KEY_C 1"), 1);
}

// The host made with an injector of the test's own: the plug-ins' shortcuts go through it
// and none reaches the rig's output queue.
class BrowserPluginWithHandedKeys : public BrowserPluginTest {
 protected:
  BrowserPluginWithHandedKeys() { hostKeys = &handedKeys; }
  RecordingActionInjector handedKeys;
};

TEST_F(BrowserPluginWithHandedKeys, TheCopyAndSizeShortcutsGoThroughTheInjectorTheHostIsHanded) {
  auto plugin = Register("google-chrome", kChromeGUID);
  ASSERT_TRUE(plugin) << "the browser plug-in is not registered";
  titles->front = Chrome("Plan - Google Docs");
  plugin->TouchEvent(true, kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask);
  mainLoop.runUntilIdle();
  clipboard->contents = textSelection("quarterly");  // what the browser copies
  mainLoop.advance(std::chrono::milliseconds(400));
  mainLoop.runUntilIdle();
  EXPECT_EQ(plugin->CurrentToolId(), "text");
  plugin->TurnEvent(kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask, -1, 0, "", "");
  EXPECT_EQ(handedKeys.lines, (std::vector<std::string>{"key 8 flags 0x40000 down", "key 8 flags 0x40000 up",
                                                        "key 43 flags 0x60000 down", "key 43 flags 0x60000 up"}));
  EXPECT_THAT(Presses(), IsEmpty());
  EXPECT_EQ(clipboard->contents, userClipboard);
}

// The host made with plug-in class tables of the test's own: Chrome's GUID holds Firefox's
// implementation class, Safari's none (the built-in tables hold each browser's own).
class BrowserPluginWithHandedClasses : public BrowserPluginTest {
 protected:
  BrowserPluginWithHandedClasses() {
    handedBrowsers.registerBrowserPluginImplementationClassForBrowserPlugin(
        "FirefoxPluginImplementation",
        agent::BrowserPluginImplementationFactory::makerOf<agent::FirefoxPluginImplementation>(), kChromeGUID);
  }
  agent::NativePluginClasses HostClasses() override { return {handedBrowsers, handedInjections}; }
  agent::BrowserPluginImplementationFactory handedBrowsers;
  agent::InjectionPluginImplementationFactory handedInjections;
};

TEST_F(BrowserPluginWithHandedClasses, TheBrowserPluginsAreMadeFromTheClassesTheHostIsHanded) {
  auto chrome = Register("google-chrome", kChromeGUID);
  ASSERT_TRUE(chrome) << "the browser plug-in is not registered";
  const auto* implementation = static_cast<agent::BrowserPlugin*>(chrome->NativePlugin())->implementation();
  ASSERT_NE(implementation, nullptr);
  EXPECT_NE(dynamic_cast<const agent::FirefoxPluginImplementation*>(implementation), nullptr);

  auto safari = Register("Safari", kSafariGUID);
  ASSERT_TRUE(safari) << "the browser plug-in is not registered";
  EXPECT_EQ(static_cast<agent::BrowserPlugin*>(safari->NativePlugin())->implementation(), nullptr);
}

// The browser plug-in reads the front window from a private X server, which ends under it
// (as at a crash): the agent goes on, a touch then finds no browser in front, and once a
// server runs on the display again a touch reads its front window.
class BrowserPluginOnXTest : public BrowserPluginTest {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "when a lost connection's handler returns, Xlib unlocks a lock of its own it does not hold, "
                    "which the thread checker reports inside libX11";
#endif
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    server = corv::testing::PrivateXServer::onDisplayOfItsOwn();
    ASSERT_FALSE(server->name().empty());
    titleSource = std::make_shared<agent::X11FrontWindowTitleSource>(server->name());
    BrowserPluginTest::SetUp();
    setUp_ = true;
  }
  // A Chrome window with a Google document's title, active as a window manager makes it.
  void ShowChromeWindow() {
    Display* display = XOpenDisplay(server->name().c_str());
    ASSERT_NE(display, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XClassHint hint{const_cast<char*>("google-chrome"), const_cast<char*>("Google-chrome")};
    XSetClassHint(display, window, &hint);
    XStoreName(display, window, "Plan - Google Docs - Google Chrome");
    long value = static_cast<long>(window);
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XSync(display, False);
    // The server keeps a client's windows while it is connected.
    windowOwners.emplace_back(display, XCloseDisplay);
  }
  // Only what SetUp made is taken down (a skipped test made none of it).
  void TearDown() override {
    windowOwners.clear();
    if (setUp_) BrowserPluginTest::TearDown();
  }

  bool setUp_ = false;
  std::unique_ptr<corv::testing::PrivateXServer> server;
  std::vector<std::unique_ptr<Display, int (*)(Display*)>> windowOwners;
};

TEST_F(BrowserPluginOnXTest, TheXServerGoneUnderItEndsNothingAndTheNextServerOnTheDisplayIsRead) {
  auto plugin = Register("google-chrome", kChromeGUID);
  ASSERT_TRUE(plugin) << "the browser plug-in is not registered";
  ShowChromeWindow();
  EXPECT_EQ(Touch(*plugin, textSelection("quarterly")), "text");
  EXPECT_EQ(clipboard->contents, userClipboard);
  Presses();

  const std::string name = server->name();
  windowOwners.clear();
  server->kill();
  EXPECT_EQ(Touch(*plugin, textSelection("quarterly")), "");
  EXPECT_EQ(Selection(*plugin), agent::BrowserPluginImplementation::kUnknown);
  EXPECT_FALSE(CopyShortcutPosted());
  EXPECT_EQ(clipboard->contents, userClipboard);

  server = std::make_unique<corv::testing::PrivateXServer>("320x240x24", std::stoi(name.substr(1)));
  ASSERT_EQ(server->name(), name);
  ShowChromeWindow();
  EXPECT_EQ(Touch(*plugin, textSelection("quarterly")), "text");
  EXPECT_EQ(clipboard->contents, userClipboard);
}

TEST(BrowserSelectionTest, TheClipboardsTypesTellTextImageOrNothing) {
  using Impl = agent::BrowserPluginImplementation;
  struct Row {
    const char* what;
    clipboard::Contents contents;
    int expected;
  } rows[] = {
      {"empty", {}, Impl::kNothing},
      {"text", textSelection("a"), Impl::kText},
      {"text in STRING only", {{"STRING", "plain"}}, Impl::kText},
      {"a space", textSelection(" "), Impl::kNothing},
      {"two spaces", textSelection("  "), Impl::kText},
      {"no text type", {{"image/png", "x"}}, Impl::kNothing},
      {"image clip", customSelection(kChromeCustomType, "application/x-vnd.google-docs-image-clip+wrapped"),
       Impl::kImage},
      {"drawing before image",
       customSelection(kChromeCustomType,
                       "application/x-vnd.google-docs-drawings-page+wrapped application/x-vnd.google-docs-image-clip+"
                       "wrapped"),
       Impl::kNothing},
      {"marker as UTF-8, not UTF-16",
       {{"text/plain;charset=utf-8", "t"}, {kChromeCustomType, "application/x-vnd.google-docs-image-clip+wrapped"}},
       Impl::kText},
      {"odd length custom data", {{kChromeCustomType, utf16le("application/x-vnd.google-docs-image-clip+wrapped") + "x"}},
       Impl::kImage},
  };
  for (const Row& row : rows) EXPECT_EQ(Impl::textDetected(row.contents, kChromeCustomType), row.expected) << row.what;
}

// ---- the injection plug-in ---------------------------------------------------------

class RecordingEvents : public PluginManager::INativePlugin::Events {
 public:
  void ToolChanged(const GUID& guid, const std::string& toolId) override {
    changes.push_back(guid.ToString() + " " + toolId);
  }
  void ToolOptionUpdated(const GUID& guid, const GUID& session, const std::string& toolId, const std::string& option,
                         const std::string& value) override {
    updates.push_back(guid.ToString() + " " + session.ToString() + " " + toolId + "/" + option + "=" + value);
  }
  void HandleGenericResponseMessage(const GenericResponseMessage&) override {}
  void HandleToolChangeMessage(const ToolChangeMessage&) override {}
  void HandleToolUpdateMessage(const ToolUpdateMessage&) override {}
  void HandleDisconnect(const GUID&) override {}
  void HandleGetPluginFlags(const GUID&, std::vector<std::string>&) override {}
  std::vector<std::string> changes, updates;
};

TEST_F(BrowserPluginTest, TheInjectionPluginReportsNothingAndOneToolOptionUpdatePerTurn) {
  auto registered = Register("spotify", "5bca6be6-fed8-4423-b509-82de912402ee");
  ASSERT_TRUE(registered);
  auto* injection = dynamic_cast<agent::NativeInjectionPlugin*>(registered->NativePlugin());
  ASSERT_NE(injection, nullptr);
  RecordingEvents events;
  injection->Subscribe(&events);
  const std::string guid = "5bca6be6-fed8-4423-b509-82de912402ee";
  const std::string session = registered->SessionGUID().ToString();
  injection->SetSessionGUID(registered->SessionGUID());

  registered->TouchEvent(true, kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask);
  registered->TouchEvent(false, kKeyboardModel, kKeyboardUnit, RegisteredNativePlugin::kChangeToolValueTask);
  EXPECT_THAT(events.changes, ElementsAre(guid + " nothing"));
  registered->TurnEvent(kKeyboardModel, kKeyboardUnit, "changetoolvalue", 1, 0, "volume", "up");
  registered->TurnEvent(kKeyboardModel, kKeyboardUnit, "changetoolvalue", -2, -1, "volume", "down");
  EXPECT_THAT(events.updates,
              ElementsAre(guid + " " + session + " nothing/up=", guid + " " + session + " nothing/down="));
  EXPECT_EQ(injection->implementation().currentModelId(), kKeyboardModel);
  EXPECT_EQ(Logged("Setting current model Id to: " + std::to_string(kKeyboardModel)), 1u);
}

}  // namespace
}  // namespace plugin_host_testing
