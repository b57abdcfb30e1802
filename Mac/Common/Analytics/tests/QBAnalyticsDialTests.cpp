// Dial sessions: report sequences and the events they give, and the dial assignment
// events.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Mac/Common/Analytics/QBAnalyticsVantorSessions.h"
#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"

namespace corv::testing {
namespace {

using QBAnalyticsDial = QBAnalyticsRig;

// Reports by their fields: touch, rotate, ratchet, amount, tap, press.
QBAnalyticsVantorEvent report(int touch, int rotate = 0, bool ratchet = false, int amount = 0, int tap = 0,
                              int press = 0) {
  return QBAnalyticsVantorEvent{touch, rotate, ratchet, amount, tap, press};
}
const QBAnalyticsVantorEvent kTouchStart = report(1);
const QBAnalyticsVantorEvent kTouchStop = report(3);
const QBAnalyticsVantorEvent kPressStart = report(2, 0, false, 0, 0, 1);
const QBAnalyticsVantorEvent kPressStop = report(2, 0, false, 0, 0, 5);
const QBAnalyticsVantorEvent kLongPress = report(2, 0, false, 0, 0, 3);

struct Expected {
  Expected(std::string n, std::optional<plist::Value> d = std::nullopt, std::optional<plist::Value> s = std::nullopt)
      : name(std::move(n)), data(std::move(d)), status(std::move(s)) {}
  std::string name;
  std::optional<plist::Value> data, status;
};

TEST_F(QBAnalyticsDial, SessionsAsReportSequences) {
  struct Case {
    const char* what;
    std::vector<QBAnalyticsVantorEvent> reports;
    std::vector<Expected> events;
  };
  const Case cases[] = {
      {"rotation in ratchet mode: magnitudes summed",
       {kTouchStart, report(2, 1, true, 3), report(2, 2, true, -2), report(3, 3, true, 1)},
       {{"vantor_touch"}, {"vantor_rotation", plist::Value(6u), plist::Value(1)}, {"vantor_release"}}},
      {"rotation in free mode",
       {kTouchStart, report(2, 1, false, -4), report(3, 3, false, 0)},
       {{"vantor_touch"}, {"vantor_rotation", plist::Value(4u), plist::Value(0)}, {"vantor_release"}}},
      {"rotation while pressed",
       {kTouchStart, report(2, 1, true, 2, 0, 1), report(2, 2, true, 1, 0, 0), report(3, 3, true, 0)},
       {{"vantor_touch"}, {"vantor_pressed_rotation", plist::Value(3u), plist::Value(true)}, {"vantor_release"}}},
      {"press and release inside the touch", {kTouchStart, kPressStart, kPressStop, kTouchStop},
       {{"vantor_touch"}, {"vantor_click"}, {"vantor_release"}}},
      {"touch ends before the press", {kTouchStart, kPressStart, kTouchStop},
       {{"vantor_touch"}, {"vantor_click"}, {"vantor_release"}}},
      {"a long press is no click", {kTouchStart, kPressStart, kLongPress, kPressStop, kTouchStop},
       {{"vantor_touch"}, {"vantor_release"}}},
      {"a tap", {kTouchStart, report(3, 0, false, 0, 1)}, {{"vantor_touch"}, {"vantor_tap"}, {"vantor_release"}}},
      {"rotation wins over tap and click",
       {kTouchStart, kPressStart, report(2, 1, false, 1), report(3, 0, false, 0, 1)},
       {{"vantor_touch"}, {"vantor_rotation", plist::Value(1u), plist::Value(0)}, {"vantor_release"}}},
      {"a stop without a start", {kTouchStop}, {}},
      {"no touch change is ignored", {report(0, 1, false, 5, 1, 1), report(0, 0, false, 0, 0, 5)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QBAnalyticsVantorEvent& r : c.reports) analytics->vantorEventTriggeredForUnit(r, 5);
    ASSERT_EQ(analytics->events.size(), c.events.size());
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const plist::Dictionary& event = analytics->events[i];
      plist::Dictionary expected{{"evcat", "vantor"}, {"evname", c.events[i].name},
                                 {"evgroup", analytics->events[0].getString("evgroup")}};
      if (c.events[i].data) expected.set("evdata", *c.events[i].data);
      if (c.events[i].status) expected.set("evstatus", *c.events[i].status);
      EXPECT_EQ(event, expected) << plist::Value(event).describe();
      EXPECT_EQ(event.getString("evgroup").size(), 36u);
    }
    EXPECT_TRUE(analytics->vantorSessions().empty());
    analytics->events.clear();
  }
}

TEST_F(QBAnalyticsDial, TwoUnitsKeepTheirOwnSessions) {
  analytics->vantorEventTriggeredForUnit(kTouchStart, 1);
  analytics->vantorEventTriggeredForUnit(kTouchStart, 2);
  analytics->vantorEventTriggeredForUnit(kPressStart, 1);
  analytics->vantorEventTriggeredForUnit(kTouchStop, 2);
  analytics->vantorEventTriggeredForUnit(kTouchStop, 1);
  ASSERT_EQ(analytics->events.size(), 5u);
  const std::string group1 = analytics->events[0].getString("evgroup");
  const std::string group2 = analytics->events[1].getString("evgroup");
  EXPECT_NE(group1, group2);
  EXPECT_EQ(analytics->events[2].getString("evname"), "vantor_release");
  EXPECT_EQ(analytics->events[2].getString("evgroup"), group2);
  EXPECT_EQ(analytics->events[3].getString("evname"), "vantor_click");
  EXPECT_EQ(analytics->events[3].getString("evgroup"), group1);
  EXPECT_EQ(analytics->events[4].getString("evgroup"), group1);
}

TEST_F(QBAnalyticsDial, ANewTouchReplacesAnOpenSessionWithoutARelease) {
  analytics->vantorEventTriggeredForUnit(kTouchStart, 1);
  analytics->vantorEventTriggeredForUnit(kTouchStart, 1);
  analytics->vantorEventTriggeredForUnit(kTouchStop, 1);
  ASSERT_EQ(analytics->events.size(), 3u);
  EXPECT_NE(analytics->events[0].getString("evgroup"), analytics->events[1].getString("evgroup"));
  EXPECT_EQ(analytics->events[1].getString("evgroup"), analytics->events[2].getString("evgroup"));
}

TEST_F(QBAnalyticsDial, TheProfileContextIsTheExtra) {
  delegate->context = plist::Dictionary{{"app_name", "Editor"}, {"app_ver", "2.1"}};
  analytics->setApplicationProfileDelegate(delegate);
  analytics->vantorEventTriggeredForUnit(kTouchStart, 1);
  EXPECT_EQ(*onlyEvent().get("extra"), plist::Value(*delegate->context));
  analytics->vantorEventTriggeredForUnit(report(3, 0, false, 0, 1), 1);
  ASSERT_EQ(analytics->events.size(), 2u);
  EXPECT_EQ(analytics->events[0].getString("evname"), "vantor_tap");
  EXPECT_NE(analytics->events[0].get("extra"), nullptr);
}

TEST_F(QBAnalyticsDial, AssignmentEvents) {
  analytics->vantorEventRemappedToTaskForProductExtended("", 0x56, 0xB369, 0);
  analytics->lightroomContextualSettingsChangedForTaskProductExtended(std::nullopt, 0x56, 0xB369, 0);
  EXPECT_TRUE(analytics->events.empty());
  analytics->vantorEventRemappedToTaskForProductExtended("rotate", 0x56, 0xB369, 2);
  EXPECT_EQ(onlyEvent(), (plist::Dictionary{{"evcat", "vantor_remap"}, {"evname", "b369"}, {"evdata", "rotate"},
                                            {"evstatus", "0x0056"}, {"extra", plist::Dictionary{{"ext_id", 2u}}}}));
  useExecutable("Lightroom Classic");
  const plist::Value tools = plist::Dictionary{{"tool", "exposure"}};
  analytics->lightroomContextualSettingsChangedForTaskProductExtended(tools, 0x56, 0xB369, 2);
  EXPECT_EQ(onlyEvent(), (plist::Dictionary{{"evcat", "vantor_lightroom_contextual"}, {"evname", "b369"},
                                            {"evdata", "rotate"}, {"evstatus", "0x0056"},
                                            {"evgroup", "lightroom classic"},
                                            {"extra", plist::Dictionary{{"ext_id", 2u}, {"tool_options", tools}}}}));
  analytics->ratchetModeChangedForProductExtended(true, 0xB369, 2);
  EXPECT_TRUE(analytics->events.empty());
}

}  // namespace
}  // namespace corv::testing
