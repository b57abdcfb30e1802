/*
 * Checks the JSON texts that MonitoringToolClient builds from an engine or from a GestureResults
 * filled by hand. Output is mostly parsed before it is compared, so key order and spacing do not
 * matter; a few fixed texts are compared as strings. In a GestureResults, gestureCount and
 * pointCount say how many array entries count, so they are set together with the entries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/MonitoringToolClient.h"

namespace gesture {
namespace {

using nlohmann::json;

// CreateEngine's result goes straight into a GestureEnginePtr, so no test handles the bare
// pointer.
GestureEnginePtr engineOf(eProductId product) { return GestureEnginePtr(GestureEngine::CreateEngine(product)); }

TEST(MonitoringToolClient, GestureListNamesEveryGestureOfTheEngine) {
    auto engine = engineOf(ProductDoltra);
    const json list = json::parse(MonitoringToolClient::GesturesListAsJSON(*engine));
    std::vector<eGestureId> gestures;
    engine->GetGestures(gestures);
    // The extra entry is GestureNone at index 0, which is why the loop compares list[i + 1] with
    // gestures[i]. A wrong size must stop the test, as the loop would index past the end of the
    // list.
    ASSERT_EQ(list.size(), gestures.size() + 1);
    EXPECT_EQ(list[0], json({{"gestureName", "GestureNone"}, {"id", 0}}));
    for (size_t i = 0; i < gestures.size(); ++i) {
        EXPECT_EQ(list[i + 1]["id"], gestures[i]);
        EXPECT_EQ(list[i + 1]["gestureName"], GestureEngine::GetGestureName(gestures[i]));
    }
}

TEST(MonitoringToolClient, PropertiesOnlyTheExposedAndChanged) {
    auto engine = engineOf(ProductDoltra);
    // Starts with no property marked as changed, so the single change made below is what the later
    // changed-only query has to find.
    engine->ResetPropertyChangedFlags();
    EXPECT_EQ(MonitoringToolClient::PropertiesAsJSON(*engine, true), "[]");
    const json all = json::parse(MonitoringToolClient::PropertiesAsJSON(*engine, false));
    const auto descriptions = MonitoringToolClient::PropertiesListAsJSON(*engine);
    ASSERT_FALSE(descriptions.empty());
    EXPECT_EQ(all.size(), descriptions.size());
    // Change one exposed boolean; only it is reported as changed.
    SEngineProperty property;
    engine->EnumerateProperties();
    // The empty body is intended: the loop ends at the first exposed boolean or when the
    // properties run out, and the assertion after it tells these two apart.
    while (engine->GetNextProperty(property) && !(property.exposed && property.type == PropertyBoolean)) {
    }
    ASSERT_TRUE(property.exposed && property.type == PropertyBoolean);
    // Flipping gives a new value whatever the current one is, so SetProperty has a real change to
    // mark. The local struct reaches the engine through that call.
    property.boolValue = !property.boolValue;
    ASSERT_TRUE(engine->SetProperty(property));
    const json changed = json::parse(MonitoringToolClient::PropertiesAsJSON(*engine, true));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]["id"], property.id);
    bool described = false;
    for (const auto& text : descriptions) {
        const json d = json::parse(text);
        // Each description is a JSON array of its own whose first element holds the property. The
        // flag makes sure the changed property was among them, since a loop without a match would
        // pass unnoticed.
        if (d[0]["id"] == property.id) described = d[0]["name"] == property.description && d[0]["type"] == "bool";
        EXPECT_TRUE(d[0].contains("type") && d[0].contains("min") && d[0].contains("chart")) << text;
    }
    EXPECT_TRUE(described);
}

// An engine event alone gives one entry of zeros, not an empty array. Next to other gestures it is
// left out, so three gestures give two entries. Tracking shows as state 1 and gestureStopped as
// state 4.
TEST(MonitoringToolClient, GestureStatesWithoutEngineEvents) {
    GestureResults results;
    results.gestureCount = 1;
    results.gestures[0].gestureId = GestureEngineEvent;
    EXPECT_EQ(MonitoringToolClient::GesturesStatesAsJSON(results), "[{\"state\":0,\"id\":0,\"where\":0,\"failure\":0}]");
    results.gestureCount = 3;
    results.gestures[1].gestureId = GesturePanScroll;
    results.gestures[1].tracking = true;
    results.gestures[1].initialDirection = directionUp;
    results.gestures[2].gestureId = GestureTapClick;
    results.gestures[2].status = gestureStopped;
    results.gestures[2].failure = durationTooLong;
    const json states = json::parse(MonitoringToolClient::GesturesStatesAsJSON(results));
    EXPECT_EQ(states, json::parse(R"([{"state":1,"id":5,"where":1,"failure":0},{"state":4,"id":1,"where":0,"failure":4}])"));
}

// Two points give three elements, because a trailer with time stamp, flags and frame number
// follows them. The two points have opposite flags, so r and rj are each checked where the other
// is not set.
TEST(MonitoringToolClient, PointsWithFlagsAndTrailer) {
    GestureResults results;
    results.pointCount = 2;
    results.points[0] = {0.25, 0.5, 6, 7, 1, true, false};
    results.points[1] = {std::numeric_limits<double>::quiet_NaN(), 0.75, 6, 6, 2, false, true};
    results.clicking = true;
    results.synthetic = true;
    results.timeStamp = 123456;
    results.frameNumber = 42;
    const json points = json::parse(MonitoringToolClient::PointsAsJSON(results, true));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0]["pt"], 1);
    EXPECT_EQ(points[0]["x"], 0.25);
    EXPECT_EQ(points[0]["r"], 1);
    EXPECT_TRUE(points[1]["x"].is_null());  // not a number is no JSON number
    EXPECT_EQ(points[1]["rj"], 1);
    EXPECT_EQ(points[2], json({{"stp", 123456}, {"flags", "cfx"}, {"fid", 42}}));
}

// Two touch zones give four entries: the device name, the zones in the order passed, then the
// surface size and resolution.
TEST(MonitoringToolClient, DeviceDescriptionAndCommands) {
    auto engine = engineOf(ProductQuibor);
    TouchDeviceInfo info{1258, 1428, 600, 600, 1, 10, -1};
    engine->SetTouchDeviceInfo(info);
    const json device = json::parse(MonitoringToolClient::DeviceNameAsJSON(*engine, {{0, 0, 0.88, 1}, {0.1, 0, 0.7, 1}}));
    ASSERT_EQ(device.size(), 4u);
    EXPECT_EQ(device[0]["device"], "Quibor");
    EXPECT_EQ(device[2]["touchZone"], 1);
    EXPECT_EQ(device[2]["x"], 0.1);
    EXPECT_EQ(device[3], json({{"width", 1258}, {"height", 1428}, {"dpiX", 600}, {"dpiY", 600}}));
    // Quotes, backslashes and control characters go in escaped.
    for (const std::string command : {"start", "say \"hi\"", "back\\slash", "line\nfeed\x01"}) {
        // The parser refuses raw control characters and stray quotes, so getting the same command
        // back proves the escaping.
        const json parsed = json::parse(MonitoringToolClient::CommandAsJSON(command));
        EXPECT_EQ(parsed[0]["command"], command);
    }
    // The end marker is plain text and would not parse as JSON, so it is compared directly.
    EXPECT_EQ(MonitoringToolClient::PropertiesListEndAsJSON(), "End of properties.");
}

} // namespace
} // namespace gesture
