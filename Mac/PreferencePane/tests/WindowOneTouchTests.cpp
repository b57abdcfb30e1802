// One touch stores one setting: the window started from its desktop entry on a desktop with a
// window manager, against the agent with the devices scripts/run pairs and nothing stored for
// the mouse. Its controls show the values the agent has in force (its defaults where nothing
// is stored), and each touch a person makes (the swap box, a drag of each slider, the other
// item of each popup's list) changes exactly that control's key in what the agent stores.
//
// Every popup of the mice's point & scroll tabs and of the touch keyboard's touchpad tab, each
// on an agent of its own with nothing stored: its other item taken, then its first one again,
// each choice changing exactly the popup's key.

#include <algorithm>
#include <optional>
#include <set>

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;

// The keys of the stored settings whose values `after` added or changed.
std::set<std::string> changedKeys(const plist::Dictionary& before, const plist::Dictionary& after) {
  std::set<std::string> keys;
  for (const auto& [key, value] : after)
    if (const plist::Value* earlier = before.get(key); !earlier || !(*earlier == value)) keys.insert(key);
  for (const auto& [key, value] : before)
    if (!after.contains(key)) keys.insert(key);
  return keys;
}

std::string listed(const std::set<std::string>& keys) {
  std::string all;
  for (const std::string& key : keys) all += (all.empty() ? "" : ", ") + key;
  return "{" + all + "}";
}

enum class Touch { kClick, kDrag, kChooseOther };

struct Control {
  const char* name;  // the control's object name
  int tab;           // the page's tab it shows on
  Touch touch;
  const char* key;   // the one setting it stores
};

// The mouse's controls as its page shows them (it has no thumb wheel and no scroll force).
const Control kControls[] = {
    {"swapButtons", 0, Touch::kClick, "secondaryClickValue"},
    {"trackingSpeed", 1, Touch::kDrag, "trackingSpeed"},
    {"scrollingSpeed", 1, Touch::kDrag, "scrollingSpeed"},
    {"scrollDirection", 1, Touch::kChooseOther, "scrollDirectionNatural"},
};

class WindowOneTouch : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
    for (const plist::Dictionary& d : rig.client->getDeviceInfoList())
      if (d.getInteger("productId") == kMouse) unit = static_cast<std::uint32_t>(d.getInteger("unitId"));
    ASSERT_NE(unit, 0u) << "the agent lists no mouse";
    ASSERT_TRUE(rig.open()) << rig.failure();
    const std::string name = nameOf(rig.devices, kMouse);
    ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); })) << rig.windowLog();
    ASSERT_TRUE(rig.dismissNotices()) << rig.windowLog();
    const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); });
    ASSERT_TRUE(selector);
    ASSERT_TRUE(rig.click(*tileOf(*selector, name)));
    ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.named("hotspot1").has_value(); })) << rig.windowLog();
    ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  }
  plist::Dictionary stored() { return rig.client->getDeviceSettingsUnitId(kMouse, unit); }
  // The value in force for a key: the stored one, else the agent's default. A copy: the
  // settings it is read from are often a reply that ends with the statement.
  std::optional<plist::Value> inForce(const plist::Dictionary& settings, const char* key) const {
    if (const plist::Value* value = settings.get(key)) return *value;
    if (const plist::Value* value = defaults.get(key)) return *value;
    return std::nullopt;
  }

  // The page on its tab `tab`, once that tab's controls show.
  std::optional<ProbedWindow> onTab(int tab, const char* control) {
    const auto page = rig.probeUntil([](const ProbedWindow& w) { return w.named("tab0").has_value(); });
    if (!page) return std::nullopt;
    if (const auto shown = page->named(control); shown && shown->reachable()) return page;
    const auto button = page->named(QString("tab%1").arg(tab));
    if (!button || !rig.click(*button)) return std::nullopt;
    return rig.probeUntil([&](const ProbedWindow& w) { return w.named(control) && w.named(control)->reachable(); });
  }

  // The touch a person makes on the control; false when it cannot be made.
  bool touch(const Control& c, const ProbedWidget& control) {
    switch (c.touch) {
      case Touch::kClick:
        return rig.click(control);
      case Touch::kChooseOther: {
        // The list opened, and its item other than the one in force taken (item 0 standard
        // scrolling, item 1 natural).
        const std::optional<plist::Value> now = inForce(stored(), c.key);
        const bool on = now && now->asBool().value_or(now->asReal().value_or(0) != 0);
        const std::size_t wanted = on ? 0 : 1;
        if (!rig.click(control)) return false;
        std::vector<ProbedWidget> items;
        waitFor([&] {
          items.clear();
          if (!rig.probe()) return false;
          for (const ProbedWindow& w : rig.shownWindows())
            if (w.o["title"].toString() != kWindowTitle)
              for (const ProbedWidget& item : w.find("MyButtonCell")) items.push_back(item);
          return items.size() > wanted;
        });
        if (items.size() <= wanted) return false;
        std::sort(items.begin(), items.end(),
                  [](const ProbedWidget& a, const ProbedWidget& b) { return a.centre().y() < b.centre().y(); });
        return rig.click(items[wanted]);
      }
      case Touch::kDrag: {
        // The handle taken and moved a quarter of the groove to the side with room.
        const QRect handle = ProbedWidget::rect(control.o["handle"]);
        const QRect groove = control.frame();
        if (handle.isEmpty()) return false;
        const QPoint onScreen = control.centre() - groove.center();
        const QPoint from = handle.center() + onScreen;
        const int step = groove.width() / 4;
        const QPoint to = from + QPoint(handle.center().x() < groove.center().x() ? step : -step, 0);
        return xtestDrag(rig.display->name(), from.x(), from.y(), to.x(), to.y());
      }
    }
    return false;
  }

  DesktopWindowRig rig;
  std::uint32_t unit = 0;
  plist::Dictionary defaults;
};

TEST_F(WindowOneTouch, EachControlShowsTheValueInForceAndItsTouchStoresOnlyItsOwnKey) {
  defaults = rig.client->getDefaultDeviceSettings(kMouse);
  // The mouse's wheel scrolls at position 61 out of the box: the agent says so, and what it
  // stores for the fresh mouse is that default.
  const plist::Value* scrolling = defaults.get("scrollingSpeed");
  ASSERT_TRUE(scrolling) << "the agent has no default scrolling speed: " << plist::Value(defaults).describe();
  EXPECT_EQ(scrolling->asReal().value_or(-1), 61);
  ASSERT_EQ(inForce(stored(), "scrollingSpeed").value_or(plist::Value{}).asReal().value_or(-1), 61) << "the mouse's settings are not fresh";

  // Nothing stored: the sliders show the values in force, not 0. The agent sets no pointer
  // speed for this mouse (it has no speed of its own to set): the pointer moves at the
  // normal speed, 50, unscaled.
  const auto pointAndScroll = onTab(1, "scrollingSpeed");
  ASSERT_TRUE(pointAndScroll) << "no point & scroll tab with a scrolling speed\n" << rig.windowLog();
  ASSERT_FALSE(inForce(stored(), "trackingSpeed")) << "the agent now has a pointer speed for the mouse: the row below "
                                                      "compares it";
  const struct {
    const char* slider;
    int inForce;
  } sliders[] = {{"trackingSpeed", 50}, {"scrollingSpeed", 61}};
  for (const auto& [slider, speed] : sliders) {
    const auto shown = pointAndScroll->named(slider);
    ASSERT_TRUE(shown) << slider;
    EXPECT_EQ(shown->o["value"].toInt(-1), speed)
        << slider << " does not show the value in force; the agent's defaults: " << plist::Value(defaults).describe();
  }

  int touched = 0;
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.name);
    const auto page = onTab(c.tab, c.name);
    ASSERT_TRUE(page) << "the page does not show it\n" << rig.windowLog();
    const plist::Dictionary before = stored();
    ASSERT_TRUE(touch(c, *page->named(c.name))) << "the touch cannot be made";
    ++touched;
    const bool storedIt = waitFor([&] { return changedKeys(before, stored()).count(c.key) > 0; });
    const std::set<std::string> changed = changedKeys(before, stored());
    const std::string log = rig.windowLog();
    EXPECT_TRUE(storedIt) << "the agent does not store " << c.key << "\n" << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
    EXPECT_EQ(changed, std::set<std::string>{c.key}) << "stored " << listed(changed);
  }
  EXPECT_EQ(touched, static_cast<int>(std::size(kControls)));
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

// A popup of a device page's tab and the one setting its choices store.
struct PopupChoice {
  std::uint32_t pid;
  const char* name;  // the popup's object name
  int tab;
  const char* key;
};

// The mice with more wheel controls than scripts/run's: a thumb-wheel mouse of the flagship
// family and a Pivex mouse with virtual horizontal scrolling.
constexpr std::uint32_t kThumbWheelMouse = 0x6B023;
constexpr std::uint32_t kPivexMouse = 0x2B02D;
constexpr std::uint32_t kTouchKeyboard = 0x6B353;

const PopupChoice kPopupChoices[] = {
    {kMouse, "scrollDirection", 1, "scrollDirectionNatural"},
    {kThumbWheelMouse, "scrollDirection", 1, "scrollDirectionNatural"},
    {kThumbWheelMouse, "smoothScrolling", 1, "smoothScrolling"},
    {kThumbWheelMouse, "pivex", 1, "pivex"},
    {kThumbWheelMouse, "defaultWheelMode", 1, "pivexWheelMode"},
    {kThumbWheelMouse, "thumbWheelDirection", 1, "horizontalDirectionNatural"},
    {kPivexMouse, "scrollDirection", 1, "scrollDirectionNatural"},
    {kPivexMouse, "smoothScrolling", 1, "smoothScrolling"},
    {kPivexMouse, "pivex", 1, "pivex"},
    {kPivexMouse, "defaultWheelMode", 1, "pivexWheelMode"},
    {kPivexMouse, "virtualHorizontalScroll", 1, "virtualHorizontalScroll"},
    {kTouchKeyboard, "scrollDirectionIndexOutlet", 1, "scrollDirectionNatural"},
    {kTouchKeyboard, "verticalScrollingIndexOutlet", 1, "6501Scroll2FingerVert"},
    {kTouchKeyboard, "horizontalScrollingIndexOutlet", 1, "6501Scroll2FingerHoriz"},
    {kTouchKeyboard, "tapToClickIndexOutlet", 1, "6501TapGestures"},
};

class WindowOneTouchPopup : public ::testing::TestWithParam<PopupChoice> {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    const PopupChoice& c = GetParam();
    // The mouse besides scripts/run's devices (one more tile keeps the selector's row in the window).
    if (c.pid == kThumbWheelMouse) rig.moreDevices = {"--model", "4:0x6B023:Simulated Thumb Wheel Mouse"};
    if (c.pid == kPivexMouse) rig.moreDevices = {"--model", "4:0x2B02D:Simulated Pivex Mouse"};
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
    for (const plist::Dictionary& d : rig.client->getDeviceInfoList())
      if (d.getInteger("productId") == c.pid) unit = static_cast<std::uint32_t>(d.getInteger("unitId"));
    ASSERT_NE(unit, 0u) << "the agent does not list the device";
    ASSERT_TRUE(rig.open()) << rig.failure();
    ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
    const std::string name = nameOf(rig.devices, c.pid);
    const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); });
    ASSERT_TRUE(selector) << rig.windowLog();
    ASSERT_TRUE(rig.click(*tileOf(*selector, name)));
    ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
      const auto shown = w.named("deviceNameOutlet");
      return w.named("tab0") && shown && shown->text().toStdString() == name;
    })) << rig.windowLog();
    ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  }
  plist::Dictionary stored() { return rig.client->getDeviceSettingsUnitId(GetParam().pid, unit); }

  // The popup on its tab, once it can be clicked.
  std::optional<ProbedWidget> popup() {
    const PopupChoice& c = GetParam();
    const auto reachable = [&](const ProbedWindow& w) { return w.named(c.name) && w.named(c.name)->reachable(); };
    auto page = rig.probeUntil([](const ProbedWindow& w) { return w.named("tab0").has_value(); });
    if (!page) return std::nullopt;
    if (!reachable(*page)) {
      const auto button = page->named(QString("tab%1").arg(c.tab));
      if (!button || !rig.click(*button)) return std::nullopt;
      page = rig.probeUntil(reachable);
    }
    return page ? page->named(c.name) : std::nullopt;
  }

  // The popup's list opened and its item other than the one the popup shows taken; that
  // item's text, or nullopt (with the reason in `why`) when the list does not show two items.
  std::optional<QString> chooseOther(const ProbedWidget& button, std::string& why) {
    if (!rig.click(button)) return std::nullopt;
    std::vector<ProbedWidget> items;
    waitFor([&] {
      items.clear();
      if (!rig.probe()) return false;
      for (const ProbedWindow& w : rig.shownWindows())
        if (w.o["title"].toString() != kWindowTitle)
          for (const ProbedWidget& item : w.find("MyButtonCell")) items.push_back(item);
      return items.size() >= 2;
    });
    std::vector<ProbedWidget> others;
    for (const ProbedWidget& item : items)
      if (item.text().trimmed() != button.text().trimmed()) others.push_back(item);
    if (items.size() != 2 || others.size() != 1) {
      why = "the list shows " + std::to_string(items.size()) + " items, " + std::to_string(others.size()) +
            " other than \"" + button.text().trimmed().toStdString() + "\"";
      return std::nullopt;
    }
    if (!rig.click(others.front())) return std::nullopt;
    return others.front().text().trimmed();
  }

  DesktopWindowRig rig;
  std::uint32_t unit = 0;
};

TEST_P(WindowOneTouchPopup, EachChoiceOfThePopupStoresOnlyItsKey) {
  const PopupChoice& c = GetParam();
  const auto shown = popup();
  ASSERT_TRUE(shown) << "the page shows no " << c.name << "\n" << rig.windowLog();
  const QString first = shown->text().trimmed();
  ASSERT_FALSE(first.isEmpty()) << "the popup names no choice: " << shown->describe();
  // Its other item, then the one it showed first: two lists of two items.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the other item" : "the first item again");
    const auto now = popup();
    ASSERT_TRUE(now) << rig.windowLog();
    const plist::Dictionary before = stored();
    std::string why;
    const std::optional<QString> taken = chooseOther(*now, why);
    ASSERT_TRUE(taken) << why;
    if (round == 0) EXPECT_NE(*taken, first);
    else EXPECT_EQ(*taken, first);
    EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
      return w.named(c.name) && w.named(c.name)->text().trimmed() == *taken;
    })) << "the popup does not show " << taken->toStdString();
    const bool storedIt = waitFor([&] { return changedKeys(before, stored()).count(c.key) > 0; });
    const std::set<std::string> changed = changedKeys(before, stored());
    const std::string log = rig.windowLog();
    EXPECT_TRUE(storedIt) << "the agent does not store " << c.key << "\n" << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
    EXPECT_EQ(changed, std::set<std::string>{c.key}) << "stored " << listed(changed);
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

void PrintTo(const PopupChoice& c, std::ostream* out) {
  char line[96];
  std::snprintf(line, sizeof line, "0x%X %s (%s)", c.pid, c.name, c.key);
  *out << line;
}

std::string popupCaseName(const ::testing::TestParamInfo<PopupChoice>& info) {
  char name[80];
  std::snprintf(name, sizeof name, "Device%X_%s", info.param.pid, info.param.name);
  return name;
}

INSTANTIATE_TEST_SUITE_P(PointAndScrollPopups, WindowOneTouchPopup, ::testing::ValuesIn(kPopupChoices), popupCaseName);

}  // namespace
}  // namespace prefpane::testing
