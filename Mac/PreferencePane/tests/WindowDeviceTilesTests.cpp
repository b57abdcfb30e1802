// The device selector with as many devices as its first screen of tiles holds, and more:
// the window started from its desktop entry on a desktop with a window manager, against the
// agent with scripts/run's devices and more paired beside them. A tile out of reach is
// brought in as a person does: the grid shows its scroll bar, and the wheel turned over the
// grid scrolls it. Each tile then opens its device's page when clicked where it shows (the
// header names the device), and "Your devices" leads back to the selector. One case has
// the last device come back while another device's page is shown, so that the selector
// meets its seventh device only when it comes on again.

#include "Mac/PreferencePane/tests/AgentCallMonitor.h"
#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

// The paired devices' names, in the simulator's arguments' order: the text after the
// second colon of each --model and --cable value.
std::vector<std::string> pairedNames(const std::vector<std::string>& arguments) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] != "--model" && arguments[i] != "--cable") continue;
    const std::string& value = arguments[i + 1];
    const std::size_t first = value.find(':');
    const std::size_t second = first == std::string::npos ? first : value.find(':', first + 1);
    if (second == std::string::npos) continue;
    std::string name = value.substr(second + 1);
    if (name.ends_with(":down")) name.resize(name.size() - 5);
    names.push_back(name);
  }
  return names;
}

constexpr std::uint32_t kPivexMouse = 0x2B02D;
constexpr const char* kThumbWheelMouse = "4:0x6B023:Simulated Thumb Wheel Mouse";
constexpr const char* kPivexMouseInSlot5 = "5:0x2B02D:Simulated Pivex Mouse";

struct TileCount {
  const char* name;
  std::size_t devices;  // scripts/run's and these together
  std::vector<std::string> more;
  // The Pivex mouse (slot 5, paired with its link down) comes while the first device's page
  // is shown.
  bool lastComesBehindAPage;
};

// The selector shows six tiles on its first screen; from seven on its grid scrolls.
const TileCount kTileCounts[] = {
    {"Six", 6, {"--model", kThumbWheelMouse}, false},
    {"Seven", 7, {"--model", kThumbWheelMouse, "--model", kPivexMouseInSlot5}, false},
    {"Nine",
     9,
     {"--model", kThumbWheelMouse, "--model", kPivexMouseInSlot5, "--cable", "0x4041:0x6B012:Simulated Flagship Cable Mouse",
      "--cable", "0x406D:0x4406D:Simulated Five Button Cable Mouse"},
     false},
    {"SeventhComingBehindAPage",
     7,
     {"--model", kThumbWheelMouse, "--model", std::string(kPivexMouseInSlot5) + ":down"},
     true},
};

bool isTile(const ProbedWidget& w) { return w.className() == "prefpane::DeviceSelectorItemView"; }

// The device's tile in the report, shown or scrolled out of sight.
std::optional<ProbedWidget> anyTileOf(const ProbedWindow& w, const std::string& name) {
  for (const ProbedWidget& tile : w.widgets())
    if (isTile(tile) && tile.o["accessibleName"].toString().toStdString() == name) return tile;
  return std::nullopt;
}

// The selector's scroll bar, when it shows one.
std::optional<ProbedWidget> gridScrollBar(const ProbedWindow& w) {
  for (const ProbedWidget& bar : w.find("QScrollBar"))
    if (bar.o["ancestors"].toString().contains("deviceCollectionScrollView")) return bar;
  return std::nullopt;
}

class WindowDeviceTiles : public ::testing::TestWithParam<TileCount> {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    if (!fs::exists(kBusMonitor)) GTEST_SKIP() << "dbus-monitor (the test's view of the window's calls) is not installed";
    rig.moreDevices = GetParam().more;
    ASSERT_TRUE(rig.startOnSelector()) << rig.failure();
  }

  // The selector once it lists every device; nullopt when it does not come.
  std::optional<ProbedWindow> selector() {
    return rig.probeUntil([&](const ProbedWindow& w) {
      const auto button = w.named("addDeviceOutlet");
      const auto tiles = w.widgets();
      return button && button->text() == "ADD DEVICES" &&
             static_cast<std::size_t>(std::count_if(tiles.begin(), tiles.end(), isTile)) == rig.pairedCount;
    });
  }

  // The device's tile with its middle in sight and within the pointer's reach, the grid
  // turned with the wheel over it (a notch at a time, towards the tile) until it is; what
  // a person meets in `why` when it never is.
  std::optional<ProbedWidget> tileInReach(const std::string& name, std::string& why) {
    for (int notch = 0; notch < 40; ++notch) {
      const auto now = selector();
      const auto tile = now ? anyTileOf(*now, name) : std::nullopt;
      if (!tile) {
        why = "the selector lists no tile of it";
        return std::nullopt;
      }
      if (tile->reachable()) return tile;
      const auto area = now->named("deviceCollectionScrollView");
      if (!area || !gridScrollBar(*now)) {
        why = "its tile " + tile->describe() + " shows only " + std::to_string(tile->visible().height()) +
              " rows, under " + tile->at().toStdString() + " at its middle, and the grid shows no scroll bar";
        return std::nullopt;
      }
      const QRect before = tile->frame();
      rig.wheel(*area, tile->frame().center().y() > area->frame().center().y() ? 1 : -1);
      rig.probeUntil([&](const ProbedWindow& w) {
        const auto moved = anyTileOf(w, name);
        return moved && moved->frame() != before;
      });
      why = "the wheel does not bring its tile in: " + tile->describe();
    }
    return std::nullopt;
  }

  // The page of the device with that name, opened from its tile.
  bool openPage(const std::string& name) {
    std::string why;
    const auto tile = tileInReach(name, why);
    if (!tile) {
      ADD_FAILURE() << name << ": " << why;
      return false;
    }
    // The pointer rests on the picture until the header names its device, then clicks.
    EXPECT_TRUE(rig.hover(*tile));
    EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
      const auto shown = w.named("deviceNameOutlet");
      return shown && shown->text().toStdString() == name;
    })) << "hovering " << tile->describe() << " does not show " << name << " in the header";
    if (!rig.click(*tile)) return false;
    const auto page = rig.probeUntil([&](const ProbedWindow& w) {
      const auto shown = w.named("deviceNameOutlet");
      const auto button = w.named("addDeviceOutlet");
      return shown && shown->text().toStdString() == name && button && button->text() == "YOUR DEVICES" &&
             w.find("prefpane::DeviceSelectorItemView").empty();
    });
    const std::string log = rig.windowLog();
    EXPECT_TRUE(page) << "the click on " << tile->describe() << " opened no page of " << name << "\n"
                      << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
    // The first visit's tour or notices closed.
    return page && rig.dismissNotices();
  }
  // "Your devices" from a device page.
  bool backToSelector() {
    const auto page = rig.probeUntil([](const ProbedWindow& w) {
      const auto button = w.named("addDeviceOutlet");
      return button && button->text() == "YOUR DEVICES" && button->reachable();
    });
    return page && rig.click(*page->named("addDeviceOutlet")) && selector();
  }

  // The first device's page opened and the Pivex mouse's link brought up there: the window
  // has taken it into its list once it asked the agent for its record.
  void comeBehindAPage(const std::vector<std::string>& names) {
    AgentCallMonitor monitor(rig.buses->session.address(), rig.home / "monitor.out");
    ASSERT_TRUE(monitor.watching(*rig.client)) << "dbus-monitor sees no call: " << monitor.since(0);
    ASSERT_TRUE(openPage(names.front()));
    const std::size_t from = monitor.mark();
    ASSERT_TRUE(rig.receiver->command("connect 5"));
    ASSERT_TRUE(waitFor([&] { return monitor.calls(from, "getDeviceInfoByPid", kPivexMouse) > 0; }))
        << "the window does not take the Pivex mouse in; it asked:\n" << monitor.since(from);
    ASSERT_TRUE(rig.probe());  // answered after the arrival was handled
    ++rig.pairedCount;
    ASSERT_TRUE(backToSelector()) << "\"Your devices\" did not lead back to a selector of every device\n"
                                  << rig.windowLog();
  }

  DesktopWindowRig rig;
};

TEST_P(WindowDeviceTiles, EachTileClickedWhereItShowsOpensItsDevicesPage) {
  const std::vector<std::string> names = pairedNames(rig.devices);
  ASSERT_EQ(names.size(), GetParam().devices) << "the simulator pairs other devices than the case names";
  ASSERT_EQ(rig.pairedCount, names.size() - (GetParam().lastComesBehindAPage ? 1 : 0));
  if (GetParam().lastComesBehindAPage) {
    comeBehindAPage(names);
    if (HasFatalFailure()) return;
  }
  int opened = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(openPage(name)) << rig.failure();
    ++opened;
    ASSERT_TRUE(backToSelector()) << "\"Your devices\" did not lead back to the selector\n" << rig.windowLog();
  }
  EXPECT_EQ(opened, static_cast<int>(names.size()));
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

void PrintTo(const TileCount& c, std::ostream* out) { *out << c.devices << " devices (" << c.name << ")"; }

INSTANTIATE_TEST_SUITE_P(DeviceCounts, WindowDeviceTiles, ::testing::ValuesIn(kTileCounts),
                         [](const ::testing::TestParamInfo<TileCount>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prefpane::testing
