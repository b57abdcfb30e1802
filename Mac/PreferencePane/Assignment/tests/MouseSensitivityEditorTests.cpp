// The pointer sensitivity editor on a host of the tests' own, handed an agent link over a
// scripted bus (the only link the process has): which icons are usable when it opens, the
// two presets chosen, the agent's speed switches for the edited profile and for another,
// and its clean-ups.

#include <gtest/gtest.h>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/Editors/MouseSensitivityViewController.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane::testing {
namespace {

// Opens the editor on chosen settings, then either moves its sliders or sends it a notification,
// and reads the outcome from its controls and from the host. The host is both the editor's
// delegate and the place its results land: general settings in host.settings, the assignment's own
// data under 601. The editor and the link share the host's loop, so delayed work and bus messages
// show only after a test advances that loop or runs it until idle. The last test needs no editor,
// as it calls a class function on plain dictionaries.
constexpr std::uint32_t kMouse = 0x6B015;
constexpr std::int32_t kControl = 0xC3;
constexpr const char* kAgent = ":1.7";

class MouseSensitivity : public ::testing::Test {
 protected:
  void SetUp() override {
    bus.start(kAgent);
    link = std::make_unique<QBUIDaemonInterface>(QBUIDaemonInterface::Context{
        &host.loop, &bus, &hostDefaults, folder / "com.corvane.manager.daemon.plist"});
    // A fatal failure in SetUp() keeps the test body from running, so no test goes on with a link
    // that has no proxy.
    ASSERT_NE(link->daemonProxy(), nullptr);
    host.loop.runUntilIdle();
  }
  void TearDown() override {
    // The editor's profile callback reads profilePath, which is declared after the editor and
    // would be destroyed before it. Ending the editor here keeps everything it refers to alive
    // until it is gone.
    editor.reset();
  }
  // Replaces the host's settings and the data under 601 as a whole, so a case in a loop inherits
  // nothing from the one before. The reference returned is valid only until the next open(), which
  // destroys the editor behind it.
  MouseSensitivityViewController& open(plist::Dictionary settings, std::string direction = "") {
    host.settings = std::move(settings);
    host.defaults[601] = plist::Dictionary{{"custom", 1200}};
    // Without a direction the key is left out altogether; the editor then records and compares
    // "none", as the cases below expect.
    if (!direction.empty()) host.defaults[601].set("direction", direction);
    auto model = std::make_shared<PrefDeviceModel>();
    model->modelId = kMouse;
    editor = std::make_unique<MouseSensitivityViewController>(model, kControl, *link, keylessResources(), host.loop,
                                                              nullptr);
    editor->setDelegate(&host);
    // Read through a callback at the time of asking. Both the path and the group are empty by
    // default, which is also what switched() announces unless it is given a path.
    editor->setProfileContext([this] { return std::make_pair(profilePath, std::string()); });
    // Comes last, so that the delegate and the profile are in place for whatever it asks of them.
    editor->populateContents();
    return *editor;
  }
  // A pointer-speed switch as the agent announces it.
  void switched(std::int64_t toggle, std::int64_t speed, std::int64_t control, const char* direction,
                const char* path = "") {
    bus.send(kAgent, plist::Dictionary{
                         {"notificationType", 6},
                         {"productId", static_cast<std::int64_t>(kMouse)},
                         {"data", plist::Dictionary{{"DPISwitchToggle", toggle}, {"trackingSpeed", speed},
                                                    {"controlID", control}, {"direction", direction},
                                                    {"currentActiveApplicationPath", path},
                                                    {"currentSettingsGroup", ""}}}});
    // Run until idle so that callers can check the editor straight after the call.
    host.loop.runUntilIdle();
  }

  // Declared first and so destroyed last, after the members whose files lie in it.
  corv::testing::TempDir folder;
  EditorHost host;
  ScriptedAgentBus bus;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  std::unique_ptr<QBUIDaemonInterface> link;
  std::unique_ptr<MouseSensitivityViewController> editor;
  std::string profilePath;
};

TEST_F(MouseSensitivity, TheIconsAreUsableUnlessAnotherControlOrDirectionRunsItsCustomSpeed) {
  struct Case {
    const char* name;
    std::int64_t toggle, lastControl;
    const char* lastDirection;
    std::string direction;
    bool enabled;
  };
  // With the toggle at 0 the last control does not matter. With it at 1 both the control and the
  // direction must be the editor's own: in the fourth row 0xC3 matches, but "down" is not "up", so
  // the icons are off.
  const Case cases[] = {
      {"the master speed", 0, 0x10, "none", "", true},
      {"another control's custom speed", 1, 0x10, "none", "", false},
      {"this control's custom speed", 1, kControl, "none", "", true},
      {"the same control's other direction", 1, kControl, "down", "up", false},
      {"this direction", 1, kControl, "up", "up", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& e = open(plist::Dictionary{{"trackingSpeed", 900}, {"DPISwitchToggle", c.toggle},
                                     {"DPILastSwitchControlID", c.lastControl}, {"DPILastSwitchDirection", c.lastDirection}},
                   c.direction);
    EXPECT_EQ(e.masterIconOutlet()->isEnabled(), c.enabled);
    EXPECT_EQ(e.customIconOutlet()->isEnabled(), c.enabled);
    // The sliders show both speeds even where the icons are off: 900 from trackingSpeed and 1200
    // from the assignment's data.
    EXPECT_EQ(e.masterSliderOutlet()->value(), 900);
    EXPECT_EQ(e.customSliderOutlet()->value(), 1200);
  }
}

TEST_F(MouseSensitivity, ThePresetsChosen) {
  auto& e = open(plist::Dictionary{{"trackingSpeed", 900}, {"DPISwitchToggle", 0}});
  e.customSliderOutlet()->setValue(1500);
  e.customSliderChanged();
  EXPECT_FALSE(host.settings.contains("DPISwitchAlternateValue")) << "not before 0.05 s";
  // The delay runs on the host's loop, so exactly this advance makes the write due, and the
  // toggle, the speed and the record of who switched appear together.
  host.loop.advance(MouseSensitivityViewController::kCustomSpeedDelay);
  EXPECT_EQ(host.settings.getInteger("DPISwitchToggle"), 1);
  EXPECT_EQ(host.settings.getInteger("DPISwitchAlternateValue"), 1500);
  EXPECT_EQ(host.settings.getInteger("DPILastSwitchControlID"), kControl);
  EXPECT_EQ(host.settings.getString("DPILastSwitchDirection"), "none");
  EXPECT_EQ(host.dataOf(601, nullptr).getInteger("custom"), 1500);

  // Unassigning while the custom speed runs goes back to the master speed.
  e.masterSliderOutlet()->setValue(1000);
  // The speed stored has to be the slider's 1000, not the 900 the editor was opened with.
  e.unassignAction();
  // The default of -1 tells a stored 0 from a key that is missing.
  EXPECT_EQ(host.settings.getInteger("DPISwitchToggle", -1), 0);
  EXPECT_EQ(host.settings.getInteger("trackingSpeed"), 1000);
  EXPECT_EQ(e.additionalAssignmentSettings(), plist::Dictionary({{"trackingSpeed", 1000}}));
}

TEST_F(MouseSensitivity, TheAgentsSwitchesForTheEditedProfileOnly) {
  struct Case {
    const char* name;
    std::int64_t toggle;
    std::int64_t control;
    const char* path;
    int master, custom;
    std::int64_t storedCustom, storedSpeed;
  };
  // A switch changes one speed and leaves the other: toggle 1 with 800 moves the custom slider and
  // the data under 601 while the master stays at 900, and toggle 0 with 700 moves the master while
  // the custom speed stays at 1200. A foreign path changes neither.
  const Case cases[] = {
      {"its own custom speed", 1, kControl, "", 900, 800, 800, 900},
      {"back to the master speed", 0, kControl, "", 700, 1200, 1200, 700},
      {"another application's profile", 1, kControl, "/usr/share/applications/painter.desktop", 900, 1200, 1200, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& e = open(plist::Dictionary{{"trackingSpeed", 900}, {"DPISwitchToggle", 0}});
    switched(c.toggle, c.toggle ? 800 : 700, c.control, "none", c.path);
    EXPECT_EQ(e.masterSliderOutlet()->value(), c.master);
    EXPECT_EQ(e.customSliderOutlet()->value(), c.custom);
    EXPECT_EQ(host.dataOf(601, nullptr).getInteger("custom"), c.storedCustom);
    EXPECT_EQ(host.settings.getInteger("trackingSpeed"), c.storedSpeed);
  }
  // Another control's switch disables the icons.
  auto& e = open(plist::Dictionary{{"trackingSpeed", 900}, {"DPISwitchToggle", 0}});
  // The path is the edited profile's, so the message is taken; it is the control, 0x10 instead of
  // 0xC3, that turns the icons off.
  switched(1, 800, 0x10, "none");
  EXPECT_FALSE(e.masterIconOutlet()->isEnabled());
}

TEST(MouseSensitivityClass, ARemovedAssignmentEndsItsCustomSpeedOnlyWhenItRuns) {
  struct Case {
    std::int64_t toggle, lastControl;
    const char* lastDirection;
    const char* direction;
    bool changed;
  };
  // Only the first row meets all three conditions: toggle at 1, the same control and the same
  // direction. Each other row breaks just one of them.
  for (const Case& c : {Case{1, 0xC4, "up", "up", true}, Case{1, 0xC4, "down", "up", false},
                        Case{0, 0xC4, "up", "up", false}, Case{1, 0x10, "up", "up", false}}) {
    plist::Dictionary settings{{"DPISwitchToggle", c.toggle}, {"DPILastSwitchControlID", c.lastControl},
                               {"DPILastSwitchDirection", c.lastDirection}};
    const plist::Value data = plist::Value::dict({{"direction", c.direction}});
    EXPECT_EQ(MouseSensitivityViewController::unassignActionWithAssignmentData(&data, 0xC4, settings), c.changed);
    // The dictionary is changed in place. In the third row the toggle is 0 before and after, so
    // there only the return value tells that nothing was done.
    EXPECT_EQ(settings.getInteger("DPISwitchToggle"), c.changed ? 0 : c.toggle);
  }
}

}  // namespace
}  // namespace prefpane::testing
