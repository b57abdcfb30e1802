// System information over a fake desktop: the system, the names, the pointer and the
// displays, and the geometry types it answers with.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

#include "CrossPlatform/travex/lib/core_cpp/Subscriber.h"
#include "CrossPlatform/travex/lib/core_cpp/SystemInfoMac.h"

namespace corvane {
namespace {

using pointing::Monitor;

// Members are initialized in declaration order, so screens_ has to stand before info_, whose
// initializer reads it. The tests change the fake through screens_ after info_ is built and expect
// the next call to show the change.
class SystemInfoTest : public ::testing::Test {
 protected:
  std::shared_ptr<pointing::FakeScreens> screens_ = std::make_shared<pointing::FakeScreens>();
  SystemInfoMac info_{screens_};
};

TEST_F(SystemInfoTest, TheSystemIsLinuxWithTheKernelsVersion) {
  EXPECT_EQ(info_.OSType(), 5);
  struct Case {
    const char* release;
    Version version;
  };
  const Case cases[] = {{"6.1.0-18-amd64", {6, 1, 0, 0}},
                        {"5.15.153.1-microsoft-standard-WSL2", {5, 15, 153, 0}},
                        {"6.7", {6, 7, 0, 0}},
                        {"4.19.0+", {4, 19, 0, 0}},
                        {"unknown", {}},
                        {"", {}},
                        {"99999999999.1", {}}};
  for (const auto& c : cases) EXPECT_EQ(SystemInfoMac::ReleaseVersion(c.release), c.version) << c.release;
  EXPECT_NE(info_.OSVersion(), Version());  // this kernel's
}

TEST_F(SystemInfoTest, HostAndUserNames) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(info_.HostName(), host);
  const char* saved = std::getenv("USER");
  // The copy is needed because setenv and unsetenv may invalidate the text getenv returned. A USER
  // that was unset at the start stays unset at the end.
  const std::string savedUser = saved ? saved : "";
  setenv("USER", "tester", 1);
  EXPECT_EQ(info_.CurrentUserName(), "tester");
  unsetenv("USER");
  EXPECT_EQ(info_.CurrentUserName(), "");
  if (saved) setenv("USER", savedUser.c_str(), 1);
}

TEST_F(SystemInfoTest, ThePointer) {
  EXPECT_EQ(info_.CursorPos(), Point(0, 0));  // no desktop
  screens_->pointer = pointing::Position{-10, 20};
  EXPECT_EQ(info_.CursorPos(), Point(-10, 20));
}

TEST_F(SystemInfoTest, ThePrimaryMonitorIsTheMainDisplay) {
  screens_->list = {Monitor{false, 0, 0, 1920, 1080}, Monitor{true, 1920, -200, 1280, 1024}};
  EXPECT_EQ(info_.GetMainMonitor(), MonitorInfo(true, Rect({1920, -200}, 1280, 1024)));
  const auto monitors = info_.GetMonitors();
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_EQ(monitors[0], MonitorInfo(false, Rect({0, 0}, 1920, 1080)));
  EXPECT_EQ(monitors[1], MonitorInfo(true, Rect({1920, -200}, 1280, 1024)));
  struct Case {
    Point point;
    MonitorInfo monitor;
  };
  // The right and bottom edges are exclusive here: x 1919 is on the first display, 1920 on the
  // second, and 3199 (1920 + 1280 - 1) is the last column. Rect::Contains counts those edges as
  // inside, so it cannot stand in for this lookup unchanged.
  const Case cases[] = {
      {{0, 0}, monitors[0]},         {{1919, 1079}, monitors[0]}, {{1920, 0}, monitors[1]},
      {{3199, -200}, monitors[1]},   {{3200, 0}, MonitorInfo()},  {{100, 1080}, MonitorInfo()},
      {{2000, -201}, MonitorInfo()}, {{-1, 5}, MonitorInfo()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(info_.GetMonitor(c.point), c.monitor) << c.point.x << "," << c.point.y;
}

TEST_F(SystemInfoTest, WithoutAPrimaryTheFirstIsMain) {
  EXPECT_EQ(info_.GetMainMonitor(), MonitorInfo(true, Rect()));
  EXPECT_TRUE(info_.GetMonitors().empty());
  // Twelve displays, none marked primary: the list is cut to ten, and exactly one entry is still
  // reported as main.
  for (int i = 0; i < 12; ++i) screens_->list.push_back(Monitor{false, i * 100, 0, 100, 100});
  EXPECT_EQ(info_.GetMainMonitor(), MonitorInfo(true, Rect({0, 0}, 100, 100)));
  const auto monitors = info_.GetMonitors();
  ASSERT_EQ(monitors.size(), 10u);
  int main = 0;
  for (const auto& m : monitors) main += m.isMain;
  EXPECT_EQ(main, 1);
}

TEST_F(SystemInfoTest, SubscribersReceiveNothing) {
  struct Listener : Subscriber<ISystemInfo::Events> {};
  // Made as a shared_ptr because Subscribe is handed one, which the fixture's plain member info_
  // cannot give. Only the success of subscribing is checked.
  auto info = std::make_shared<SystemInfoMac>(screens_);
  Listener listener;
  EXPECT_TRUE(listener.Subscribe(std::static_pointer_cast<ISystemInfo>(info)));
}

TEST(Geometry, RectanglesContainTheirEdges) {
  // Both far edges belong to the rectangle: x runs from -10 to 20 (-10 + 30) and y from 20 to 60
  // (20 + 40).
  const Rect r({-10, 20}, 30, 40);
  struct Case {
    Point point;
    bool inside;
  };
  const Case cases[] = {{{-10, 20}, true}, {{20, 60}, true},  {{20, 20}, true},  {{-11, 20}, false},
                        {{21, 30}, false}, {{0, 19}, false},  {{0, 61}, false},  {{5, 40}, true}};
  for (const auto& c : cases) EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST(Geometry, EqualityAndHash) {
  EXPECT_EQ(Rect({1, 2}, 3, 4), Rect({1, 2}, 3, 4));
  EXPECT_NE(Rect({1, 2}, 3, 4), Rect({1, 2}, 4, 3));
  // The hash is the XOR of the four numbers, here 4. Swapping width and height keeps it the same
  // though the rectangles differ, so a set depends on EqualsTo to tell them apart.
  EXPECT_EQ(Rect({1, 2}, 3, 4).HashCode(), std::size_t(3 ^ 4 ^ 1 ^ 2));
  // The -1 is widened with its sign before the XOR, which sets all 64 bits.
  EXPECT_EQ(Rect({-1, 0}, 0, 0).HashCode(), std::size_t(~std::uint64_t(0)));
  EXPECT_NE(MonitorInfo(true, Rect()), MonitorInfo(false, Rect()));
  std::unordered_set<Rect, Hash, EqualsTo> rects{Rect({1, 2}, 3, 4), Rect({1, 2}, 3, 4), Rect({0, 0}, 3, 4)};
  EXPECT_EQ(rects.size(), 2u);
}

}  // namespace
}  // namespace corvane
