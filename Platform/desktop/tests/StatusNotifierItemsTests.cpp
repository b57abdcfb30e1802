// Status items with their menus on a private bus: the test is the panel, with a
// StatusNotifierWatcher of its own that records the items registered with it, and reads
// the items and their menus over the bus as a panel does.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/desktop/StatusNotifierItems.h"
#include "Platform/desktop/tests/ConnectionOnLoop.h"
#include "Platform/desktop/tests/TestStatusNotifierWatcher.h"
#include "Platform/ipc/tests/BusTestSupport.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace desktop {
namespace {

using Properties = std::map<std::string, sdbus::Variant>;
using LayoutEntry = sdbus::Struct<int32_t, Properties, std::vector<sdbus::Variant>>;

class StatusNotifierItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus = std::make_unique<ipc::testing::PrivateBus>();
    panelSide = std::make_unique<testing::ConnectionOnLoop>(bus->address());
    if (withPanel) watcher = std::make_unique<testing::TestStatusNotifierWatcher>(*panelSide);
    agentSide = std::make_unique<testing::ConnectionOnLoop>(bus->address());
    agentSide->onLoop([&] {
      items = std::make_unique<StatusNotifierItems>(*agentSide->connection, agentSide->loop, "CorvMgrDaemon",
                                                    agentSide->rearm());
    });
    panel = sdbus::createSessionBusConnectionWithAddress(bus->address());
  }
  void TearDown() override {
    agentSide->stop([&] { items.reset(); });
    watcher.reset();
    panelSide->stop();
  }

  std::unique_ptr<sdbus::IProxy> proxy(const std::string& path) {
    return sdbus::createProxy(*panel, agentSide->connection->getUniqueName(), path);
  }
  template <class T>
  T property(const std::string& path, const char* interface, const char* name) {
    return proxy(path)->getProperty(name).onInterface(interface).get<T>();
  }
  std::pair<uint32_t, LayoutEntry> layout(std::uint32_t id) {
    uint32_t revision = 0;
    LayoutEntry root;
    proxy(StatusNotifierItems::menuPath(id))
        ->callMethod("GetLayout")
        .onInterface("com.canonical.dbusmenu")
        .withArguments(int32_t(0), int32_t(-1), std::vector<std::string>{})
        .storeResultsTo(revision, root);
    return {revision, root};
  }
  void click(std::uint32_t id, int32_t entry) {
    proxy(StatusNotifierItems::menuPath(id))
        ->callMethod("Event")
        .onInterface("com.canonical.dbusmenu")
        .withArguments(entry, std::string("clicked"), sdbus::Variant(int32_t(0)), uint32_t(0));
  }
  // One EventGroup call clicking entry 1 `count` times, written element by element (a
  // vector of so many variants would cost the sender itself a gigabyte).
  static void clickAll(sdbus::IProxy& menu, std::size_t count) {
    auto call = menu.createMethodCall("com.canonical.dbusmenu", "EventGroup");
    call.openContainer("(isvu)");
    for (std::size_t i = 0; i < count; ++i) {
      call.openStruct("isvu");
      call << int32_t(1) << std::string("clicked");
      call.openVariant("i");
      call << int32_t(0);
      call.closeVariant();
      call << uint32_t(0);
      call.closeStruct();
    }
    call.closeContainer();
    // A million events take the bus and the agent long to pass and read, the longer under a
    // sanitizer and a load: the wait is a test's ceiling, not the bus's default of 25 s.
    menu.callMethod(call, corv::testing::patience());
  }
  // What the agent's loop has done by now (a round trip through it).
  void settle() {
    agentSide->onLoop([] {});
  }
  // Turns of the agent's loop until `done` holds there (or a generous bound has passed).
  void settleUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
    for (bool held = false; !held && std::chrono::steady_clock::now() < deadline;) {
      agentSide->onLoop([&] { held = done(); });
      if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<testing::ConnectionOnLoop> panelSide, agentSide;
  bool withPanel = true;  // a watcher on the bus, as a panel serves it
  std::unique_ptr<testing::TestStatusNotifierWatcher> watcher;
  std::unique_ptr<StatusNotifierItems> items;
  std::unique_ptr<sdbus::IConnection> panel;
};

MenuEntry entry(int id, std::string label, bool enabled = true, bool separator = false,
                std::vector<MenuEntry> children = {}) {
  MenuEntry made;
  made.id = id;
  made.label = std::move(label);
  made.enabled = enabled;
  made.separator = separator;
  made.children = std::move(children);
  return made;
}

std::string labelOf(const sdbus::Variant& child, int32_t* id = nullptr, bool* enabled = nullptr,
                    bool* visible = nullptr) {
  const LayoutEntry entry = child.get<LayoutEntry>();
  if (id) *id = entry.get<0>();
  const Properties& properties = entry.get<1>();
  if (enabled) *enabled = properties.at("enabled").get<bool>();
  if (visible) *visible = properties.at("visible").get<bool>();
  if (auto type = properties.find("type"); type != properties.end()) return "<" + type->second.get<std::string>() + ">";
  return properties.at("label").get<std::string>();
}

TEST_F(StatusNotifierItemsTest, AnItemWithAMenuIsRegisteredAndItsMenuReadAndUsedOverTheBus) {
  StatusItem item;
  item.iconName = "made-up-active-symbolic";
  item.iconThemePath = "/usr/share/made-up/icons";
  item.menu = {entry(1, "Switch off"), entry(2, "Settings"), entry(3, "", true, true),
               entry(4, "Trouble", true, false, {entry(5, "Help")})};
  std::vector<int> activated;
  int aboutToShow = 0;
  std::uint32_t id = 0;
  agentSide->onLoop([&] {
    StatusItemHandlers handlers;
    handlers.activated = [&](int entry) { activated.push_back(entry); };
    handlers.aboutToShow = [&] {
      ++aboutToShow;
      StatusItem now = item;
      now.menu[0] = entry(1, "Switch on", false);
      items->update(id, now);
    };
    id = items->add(item, handlers);
  });
  const std::string path = StatusNotifierItems::objectPath(id);
  EXPECT_EQ(watcher->registered(1), std::vector<std::string>{agentSide->connection->getUniqueName() + path});

  constexpr const char* kItem = "org.kde.StatusNotifierItem";
  EXPECT_EQ(property<std::string>(path, kItem, "IconName"), "made-up-active-symbolic");
  EXPECT_EQ(property<std::string>(path, kItem, "IconThemePath"), "/usr/share/made-up/icons");
  EXPECT_TRUE(property<bool>(path, kItem, "ItemIsMenu"));
  EXPECT_EQ(property<sdbus::ObjectPath>(path, kItem, "Menu"), StatusNotifierItems::menuPath(id));
  EXPECT_EQ(property<uint32_t>(StatusNotifierItems::menuPath(id), "com.canonical.dbusmenu", "Version"), 3u);

  auto [revision, root] = layout(id);
  ASSERT_EQ(root.get<2>().size(), 4u);
  EXPECT_EQ(labelOf(root.get<2>()[0]), "Switch off");
  EXPECT_EQ(labelOf(root.get<2>()[2]), "<separator>");
  const LayoutEntry trouble = root.get<2>()[3].get<LayoutEntry>();
  EXPECT_EQ(trouble.get<1>().at("children-display").get<std::string>(), "submenu");
  ASSERT_EQ(trouble.get<2>().size(), 1u);
  int32_t helpId = 0;
  EXPECT_EQ(labelOf(trouble.get<2>()[0], &helpId), "Help");
  EXPECT_EQ(helpId, 5);

  // Before it opens the menu is brought up to date, and says so.
  bool needUpdate = false;
  proxy(StatusNotifierItems::menuPath(id))
      ->callMethod("AboutToShow")
      .onInterface("com.canonical.dbusmenu")
      .withArguments(int32_t(0))
      .storeResultsTo(needUpdate);
  EXPECT_TRUE(needUpdate);
  EXPECT_EQ(aboutToShow, 1);
  auto [newRevision, newRoot] = layout(id);
  EXPECT_EQ(newRevision, revision + 1);
  bool enabled = true;
  EXPECT_EQ(labelOf(newRoot.get<2>()[0], nullptr, &enabled), "Switch on");
  EXPECT_FALSE(enabled);

  // Clicks: a disabled entry and a separator do nothing; the submenu's entry is told.
  click(id, 1);
  click(id, 3);
  click(id, 5);
  click(id, 2);
  settleUntil([&] { return activated.size() >= 2; });
  EXPECT_EQ(activated, (std::vector<int>{5, 2}));

  // An unknown entry is an error the panel sees.
  EXPECT_THROW(proxy(StatusNotifierItems::menuPath(id))
                   ->callMethod("GetLayout")
                   .onInterface("com.canonical.dbusmenu")
                   .withArguments(int32_t(99), int32_t(-1), std::vector<std::string>{}),
               sdbus::Error);

  // An icon change is read anew; a removed item is gone from the bus.
  agentSide->onLoop([&] {
    StatusItem now = item;
    now.iconName = "made-up-issues-symbolic";
    items->update(id, now);
  });
  EXPECT_EQ(property<std::string>(path, kItem, "IconName"), "made-up-issues-symbolic");
  agentSide->onLoop([&] { items->remove(id); });
  settle();
  EXPECT_THROW(property<std::string>(path, kItem, "IconName"), sdbus::Error);
  EXPECT_THROW(layout(id), sdbus::Error);
}

TEST_F(StatusNotifierItemsTest, GroupCallsAnswerEachIdAndRefuseMoreIdsThanTheLimit) {
  StatusItem item;
  item.iconName = "made-up-active-symbolic";
  item.menu = {entry(1, "Switch off"), entry(4, "Trouble", true, false, {entry(5, "Help")})};
  int aboutToShow = 0, activated = 0;
  std::uint32_t id = 0;
  agentSide->onLoop([&] {
    StatusItemHandlers handlers;
    handlers.aboutToShow = [&] { ++aboutToShow; };
    handlers.activated = [&](int) { ++activated; };
    id = items->add(item, handlers);
  });
  const auto menu = proxy(StatusNotifierItems::menuPath(id));
  std::vector<sdbus::Struct<int32_t, std::map<std::string, sdbus::Variant>>> properties;
  menu->callMethod("GetGroupProperties")
      .onInterface("com.canonical.dbusmenu")
      .withArguments(std::vector<int32_t>{5, 99, 1}, std::vector<std::string>{"label"})
      .storeResultsTo(properties);
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[0].get<0>(), 5);
  EXPECT_EQ(properties[0].get<1>().at("label").get<std::string>(), "Help");
  EXPECT_EQ(properties[1].get<0>(), 1);
  EXPECT_EQ(properties[1].get<1>().size(), 1u);

  std::vector<int32_t> updates, unknown;
  menu->callMethod("AboutToShowGroup")
      .onInterface("com.canonical.dbusmenu")
      .withArguments(std::vector<int32_t>{0, 0, 7777, 0})
      .storeResultsTo(updates, unknown);
  EXPECT_EQ(unknown, std::vector<int32_t>{7777});
  settle();
  EXPECT_EQ(aboutToShow, 1);  // once, however often the root is named

  struct Row {
    const char* method;
    std::function<void()> call;
  };
  const std::vector<int32_t> tooMany(StatusNotifierItems::kMaxGroupIds + 1, 1);
  const Row rows[] = {
      {"GetGroupProperties ids", [&] {
         menu->callMethod("GetGroupProperties").onInterface("com.canonical.dbusmenu")
             .withArguments(tooMany, std::vector<std::string>{});
       }},
      {"GetGroupProperties names", [&] {
         menu->callMethod("GetGroupProperties").onInterface("com.canonical.dbusmenu")
             .withArguments(std::vector<int32_t>{1},
                            std::vector<std::string>(StatusNotifierItems::kMaxPropertyNames + 1, "label"));
       }},
      {"AboutToShowGroup", [&] {
         menu->callMethod("AboutToShowGroup").onInterface("com.canonical.dbusmenu").withArguments(tooMany);
       }},
      {"GetLayout names", [&] {
         menu->callMethod("GetLayout").onInterface("com.canonical.dbusmenu")
             .withArguments(int32_t(0), int32_t(-1),
                            std::vector<std::string>(StatusNotifierItems::kMaxPropertyNames + 1, "label"));
       }},
      {"EventGroup one event too many", [&] { clickAll(*menu, StatusNotifierItems::kMaxGroupIds + 1); }},
      {"EventGroup of a million events", [&] { clickAll(*menu, 1000000); }},
  };
  for (const Row& row : rows) {
    try {
      row.call();
      ADD_FAILURE() << row.method << " was answered";
    } catch (const sdbus::Error& error) {
      EXPECT_EQ(error.getName(), "org.freedesktop.DBus.Error.LimitsExceeded") << row.method;
    }
  }
  settle();
  EXPECT_EQ(aboutToShow, 1);
  EXPECT_EQ(activated, 0);  // a refused group runs none of its events
  clickAll(*menu, StatusNotifierItems::kMaxGroupIds);
  settleUntil([&] { return activated == int(StatusNotifierItems::kMaxGroupIds); });
  EXPECT_EQ(activated, int(StatusNotifierItems::kMaxGroupIds));
}

// A chosen entry is told on a later turn of the loop the items were made with, and of no
// other: not inside the menu's call, and not before that loop turns.
TEST_F(StatusNotifierItemsTest, AChosenEntryIsToldOnTheLoopTheItemsWereMadeWith) {
  runloop::ManualRunLoop told;  // turned by the test on the agent's thread
  std::uint32_t id = 0;
  int activated = 0;
  agentSide->onLoop([&] {
    items = std::make_unique<StatusNotifierItems>(*agentSide->connection, told, "CorvMgrDaemon", agentSide->rearm());
    StatusItem item;
    item.menu = {entry(1, "Switch off")};
    StatusItemHandlers handlers;
    handlers.activated = [&](int) { ++activated; };
    id = items->add(item, handlers);
  });
  click(id, 1);
  settle();
  EXPECT_EQ(activated, 0) << "told before the items' loop turned";
  agentSide->onLoop([&] { told.runUntilIdle(); });
  EXPECT_EQ(activated, 1);
}

TEST_F(StatusNotifierItemsTest, AMenuEntryThatRemovesItsOwnItemIsSafe) {
  std::uint32_t id = 0;
  int activated = 0;
  agentSide->onLoop([&] {
    StatusItem item;
    item.iconName = "made-up-symbolic";
    item.menu = {entry(1, "Hide")};
    StatusItemHandlers handlers;
    handlers.activated = [&](int) {
      ++activated;
      items->remove(id);
    };
    id = items->add(item, handlers);
  });
  click(id, 1);
  settle();
  settle();
  EXPECT_EQ(activated, 1);
  EXPECT_THROW(layout(id), sdbus::Error);
  // An item that goes while its menu is brought up to date answers that call, then is gone.
  std::uint32_t leaving = 0;
  agentSide->onLoop([&] {
    StatusItem item;
    item.menu = {entry(1, "Going")};
    StatusItemHandlers handlers;
    handlers.aboutToShow = [&] { items->remove(leaving); };
    leaving = items->add(item, handlers);
  });
  bool needUpdate = true;
  proxy(StatusNotifierItems::menuPath(leaving))
      ->callMethod("AboutToShow")
      .onInterface("com.canonical.dbusmenu")
      .withArguments(int32_t(0))
      .storeResultsTo(needUpdate);
  EXPECT_FALSE(needUpdate);
  EXPECT_THROW(property<std::string>(StatusNotifierItems::objectPath(leaving), "org.kde.StatusNotifierItem", "IconName"),
               sdbus::Error);
  // An item without a menu says so.
  std::uint32_t plain = 0;
  agentSide->onLoop([&] { plain = items->add(StatusItem{"A", "made-up-symbolic", "", {}}); });
  EXPECT_FALSE(property<bool>(StatusNotifierItems::objectPath(plain), "org.kde.StatusNotifierItem", "ItemIsMenu"));
}

// On a bus other users reach, a menu serves only this user: every method called from
// another user's connection is refused with AccessDenied before it does anything (no entry
// is activated, the menu is not brought up to date), each method's refusal is logged, and
// this user's panel is served as before.
TEST_F(StatusNotifierItemsTest, AnotherUsersCallsOfAMenuAreRefusedAndDoNothing) {
  auto stranger = sdbus::createSessionBusConnectionWithAddress(bus->address());
  std::vector<std::string> lines;
  int activated = 0, aboutToShow = 0;
  std::uint32_t id = 0;
  agentSide->onLoop([&] {
    items = std::make_unique<StatusNotifierItems>(
        *agentSide->connection, agentSide->loop, "CorvMgrDaemon", agentSide->rearm(), ::geteuid(),
        std::make_unique<ipc::testing::ForeignSenderCheck>(std::vector<std::string>{panel->getUniqueName()}),
        [&](int, const std::string& line) { lines.push_back(line); });
    StatusItem item;
    item.iconName = "made-up-active-symbolic";
    item.menu = {entry(1, "Switch off")};
    StatusItemHandlers handlers;
    handlers.activated = [&](int) { ++activated; };
    handlers.aboutToShow = [&] { ++aboutToShow; };
    id = items->add(item, handlers);
  });
  auto menu = sdbus::createProxy(*stranger, agentSide->connection->getUniqueName(), StatusNotifierItems::menuPath(id));
  constexpr const char* kMenu = "com.canonical.dbusmenu";
  using Event = sdbus::Struct<int32_t, std::string, sdbus::Variant, uint32_t>;
  const struct {
    const char* method;
    std::function<void()> call;
  } kCalls[] = {
      {"Event", [&] { menu->callMethod("Event").onInterface(kMenu).withArguments(int32_t(1), std::string("clicked"), sdbus::Variant(int32_t(0)), uint32_t(0)); }},
      {"EventGroup", [&] { menu->callMethod("EventGroup").onInterface(kMenu).withArguments(std::vector<Event>{Event(int32_t(1), std::string("clicked"), sdbus::Variant(int32_t(0)), uint32_t(0))}); }},
      {"AboutToShow", [&] { menu->callMethod("AboutToShow").onInterface(kMenu).withArguments(int32_t(0)); }},
      {"AboutToShowGroup", [&] { menu->callMethod("AboutToShowGroup").onInterface(kMenu).withArguments(std::vector<int32_t>{0}); }},
      {"GetLayout", [&] { menu->callMethod("GetLayout").onInterface(kMenu).withArguments(int32_t(0), int32_t(-1), std::vector<std::string>{}); }},
      {"GetGroupProperties", [&] { menu->callMethod("GetGroupProperties").onInterface(kMenu).withArguments(std::vector<int32_t>{1}, std::vector<std::string>{}); }},
      {"GetProperty", [&] { menu->callMethod("GetProperty").onInterface(kMenu).withArguments(int32_t(1), std::string("label")); }},
  };
  for (int round = 0; round < 2; ++round)
    for (const auto& call : kCalls) {
      try {
        call.call();
        ADD_FAILURE() << call.method << " was answered to another user";
      } catch (const sdbus::Error& error) {
        EXPECT_EQ(error.getName(), "org.freedesktop.DBus.Error.AccessDenied") << call.method;
      }
    }
  settle();
  settle();  // a click would be told on a later turn
  EXPECT_EQ(activated, 0);
  EXPECT_EQ(aboutToShow, 0);
  std::vector<std::string> logged;
  agentSide->onLoop([&] { logged = lines; });
  ASSERT_EQ(logged.size(), std::size(kCalls));  // the second round is counted, not logged
  const std::string from = " from " + stranger->getUniqueName() + ": its connection is of user ";
  for (size_t i = 0; i < std::size(kCalls); ++i)
    EXPECT_EQ(logged[i].rfind(std::string("refused ") + kCalls[i].method + from, 0), 0u) << logged[i];

  // This user's panel is served.
  bool needUpdate = true;
  proxy(StatusNotifierItems::menuPath(id))->callMethod("AboutToShow").onInterface(kMenu).withArguments(int32_t(0)).storeResultsTo(needUpdate);
  EXPECT_FALSE(needUpdate);
  EXPECT_EQ(aboutToShow, 1);
  EXPECT_EQ(labelOf(layout(id).second.get<2>()[0]), "Switch off");
  click(id, 1);
  settleUntil([&] { return activated == 1; });
  EXPECT_EQ(activated, 1);

  // The items' end tells the count of each method's refusals not logged.
  agentSide->onLoop([&] {
    items.reset();
    logged = lines;
  });
  ASSERT_EQ(logged.size(), 2 * std::size(kCalls));
  for (size_t i = 0; i < std::size(kCalls); ++i)
    EXPECT_EQ(logged[std::size(kCalls) + i], std::string("refused 1 more calls of ") + kCalls[i].method + " from user " +
                                                 std::to_string(::geteuid() + 1000) + " in the minute after the first")
        << "the refusals are counted per user (the test's sender check gives strangers this uid)";
}

class StatusNotifierItemsWithoutPanelTest : public StatusNotifierItemsTest {
 protected:
  StatusNotifierItemsWithoutPanelTest() { withPanel = false; }
};

// Without a panel every registration fails: that is written to the platform log, once for
// all the items, and the items are still served on the bus.
TEST_F(StatusNotifierItemsWithoutPanelTest, NoPanelIsWrittenToThePlatformLogOnceForAllItems) {
  struct Line {
    platform_log::Level level;
    std::string tag, text;
  };
  std::mutex mutex;
  std::vector<Line> lines;
  platform_log::setSink([&](platform_log::Level level, std::string_view tag, std::string_view text) {
    std::lock_guard lock(mutex);
    lines.push_back({level, std::string(tag), std::string(text)});
  });
  const auto noPanelLines = [&] {
    std::lock_guard lock(mutex);
    std::vector<Line> found;
    for (const Line& line : lines)
      if (line.text.rfind("no panel shows them: ", 0) == 0) found.push_back(line);
    return found;
  };
  std::vector<std::uint32_t> ids;
  agentSide->onLoop([&] {
    for (const char* icon : {"made-up-a-symbolic", "made-up-b-symbolic", "made-up-c-symbolic"}) {
      StatusItem item;
      item.iconName = icon;
      ids.push_back(items->add(item));
    }
  });
  settleUntil([&] { return !noPanelLines().empty(); });
  settle();
  const auto said = noPanelLines();
  platform_log::setSink(nullptr);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].level, platform_log::Level::Warning);
  EXPECT_EQ(said[0].tag, "status items");
  for (std::uint32_t id : ids)
    EXPECT_EQ(property<std::string>(StatusNotifierItems::objectPath(id), "org.kde.StatusNotifierItem", "Status"),
              "Active");
}

}  // namespace
}  // namespace desktop
