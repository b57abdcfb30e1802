/*
 * Builds the engine of each product and checks what its factory sets up and how the whole engine
 * treats raw device reports. The first tests look at recognizer counts, order and property values;
 * the touchpad and touch mouse fixtures then encode fingers into reports, pass them to
 * ProcessReport and read the GestureResults. A fixture's results object is overwritten from call
 * to call, so a value needed later is copied first. In the fixtures Make must run before any
 * report, since it creates the engine and sets the device size. The last tests run over the five
 * factories together.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/ProductFactories.h"
#include "CrossPlatform/GestureLibrary/tests/ReportBuilders.h"

namespace gesture {
namespace {

using namespace testing;

// Keeps the values in the order of the notifications, so a test can see a switch that went off and
// on again and not just its final value. Use it for Boolean and integer properties: any type other
// than Boolean is read from intValue.
struct SwitchRecorder : PropertyChangeSink {
    void OnPropertyChange(const SEngineProperty& p) override {
        values.push_back(p.type == PropertyBoolean ? p.boolValue : p.intValue);
    }
    std::vector<int> values;
};

GestureEnginePtr Create(eProductId product) { return GestureEnginePtr(GestureEngine::CreateEngine(product)); }

std::vector<eGestureId> GestureOrder(GestureEngineImpl& engine) {
    std::vector<eGestureId> ids;
    for (const RecognizerPtr& r : engine.Recognizers()) ids.push_back(r->GestureId());
    return ids;
}

TEST(ProductEngines, ProductIdsAndPointLimits) {
    const struct {
        eProductId product;
        int points;
        size_t recognizers;
    } rows[] = {{ProductRavik, 4, 12}, {ProductDoltra, 10, 22}, {ProductKesho, 4, 10}, {ProductVunel, 10, 15},
                {ProductQuibor, 5, 6}};
    for (const auto& row : rows) {
        auto engine = Create(row.product);
        ASSERT_TRUE(engine);
        EXPECT_EQ(engine->GetProductId(), row.product);
        EXPECT_EQ(engine->Engine().MaximumNumberOfTouchPoints(), row.points);
        EXPECT_EQ(engine->Engine().Recognizers().size(), row.recognizers);
    }
    // The value 5 is one past the last product id, 4, and must give a null pointer and not a
    // default engine.
    EXPECT_EQ(GestureEngine::CreateEngine(static_cast<eProductId>(5)), nullptr);
}

TEST(ProductEngines, RavikRecognizerOrderAndUntouchedProperties) {
    auto engine = Create(ProductRavik);
    EXPECT_EQ(GestureOrder(engine->Engine()),
              (std::vector<eGestureId>{Gesture1FingerCursor, GestureTapClick, Gesture1FingerDoubleTap,
                                       Gesture2FingerSpreadPinch, GesturePanScroll, Gesture2FingerSingleTap,
                                       Gesture2FingerEdgeSwipe, Gesture3FingerVerticalSwipe,
                                       Gesture3FingerHorizontalSwipe, Gesture3FingerSingleTap,
                                       Gesture4FingerVerticalSwipe, Gesture4FingerHorizontalSwipe}));
    SEngineProperty p;
    // The walk over changed properties ends at its first step, so building this product leaves no
    // property marked as changed.
    engine->EnumerateProperties();
    EXPECT_FALSE(engine->GetNextChangedProperty(p));
}

TEST(ProductEngines, FactorySettings) {
    const struct {
        eProductId product;
        const char* name;
        double value;
    } rows[] = {
        {ProductDoltra, "ONEFINGERTAP_MAXIMUM_TIME", 200},
        {ProductDoltra, "FLICK_ANGLE_SNAPPING", 30.0},
        {ProductDoltra, "SCROLL_ANGLE_SNAPPING", 30.0},
        {ProductKesho, "MINIMUM_FLICK_VELOCITY", 25.4 / 67},
        {ProductKesho, "FLICK_ONE_FINGER_ENABLED", 1},
        {ProductKesho, "2_FINGER_VERT_SWIPE_CONTINUOUS_MODE", 1},
        {ProductKesho, "ONE_FINGER_HORIZONTAL_SWIPE_CONFIDENCE_THRESHOLD_VALUE", 6.0 / 67},
        {ProductKesho, "GESTURE_ENGINE_RESTING_FINGERS_MAXIMUM_TRAVEL", 0.0012},
        {ProductKesho, "GESTURE_ENGINE_RESTING_FINGERS_TRAVELFACTOR_PERFINGER", 1.0},
        {ProductVunel, "ONE_FINGER_TAPDRAG_GESTURE_ENABLE", 1},
        {ProductVunel, "ONE_FINGER_DOUBLETAP_GESTURE_ENABLE", 1},
        {ProductVunel, "ONEFINGERTAP_TIME_BEFORE_REPORTING", 150},
        {ProductVunel, "ZOOM_CONFIDENCE_THRESHOLD_VALUE", 0.0125},
        {ProductVunel, "ONE_FINGER_EDGE_LEFT_WIDTH", 1.0 / 30},
        {ProductVunel, "MOVE_NONEXCLUSIVE_DURATION", 0},
        {ProductQuibor, "ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM", 1428},
        {ProductQuibor, "TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM", 1428},
        {ProductQuibor, "ONE_FINGER_PANSCROLL_THRESHOLD_FILTER", 0.0005},
        {ProductQuibor, "QUIBOR_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_DURATION", 100},
        {ProductKesho, "KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT", 5.0},
        {ProductDoltra, "TOUCHPAD_RESTING_FINGER_REJECTOR_FINGERMASK", 0},
        {ProductDoltra, "TOUCHPAD_THUMB_REJECTOR_MINIMUM_TIME", 320},
    };
    for (const auto& row : rows) {
        auto engine = Create(row.product);
        const SEngineProperty* p = engine->Engine().FindProperty(row.name);
        ASSERT_NE(p, nullptr) << row.name;
        // The property is widened to double so that one table can hold all three kinds; a Boolean
        // becomes 0 or 1.
        const double value = p->type == PropertyReal      ? p->realValue
                             : p->type == PropertyInteger ? p->intValue
                                                          : static_cast<double>(p->boolValue);
        // This comparison is exact, with no tolerance. That is why the table spells out quotients
        // such as 6.0 / 67 and 1.0 / 30: a rounded 0.0896 or 0.0333 would fail.
        EXPECT_EQ(value, row.value) << row.name;
    }
}

// The Vunel factory switches two recognizers off while the set is built and on again at the end.
class VunelListeners : public GestureEngineImpl {
public:
    eProductId GetProductId() const override { return ProductVunel; }
    int MaximumNumberOfTouchPoints() const override { return 10; }
};

TEST(ProductEngines, VunelSwitchesChangeTwiceAndTheDelayOnce) {
    VunelListeners engine;
    SwitchRecorder tapDrag, doubleTap, delay;
    // Listeners have to be in place before the factory runs, because the changes happen while it
    // builds the set. An engine from CreateEngine would already be past them, hence the bare host
    // class.
    engine.RegisterForPropertyChangeEvent("ONE_FINGER_TAPDRAG_GESTURE_ENABLE", &tapDrag);
    engine.RegisterForPropertyChangeEvent("ONE_FINGER_DOUBLETAP_GESTURE_ENABLE", &doubleTap);
    engine.RegisterForPropertyChangeEvent("ONEFINGERTAP_TIME_BEFORE_REPORTING", &delay);
    engine.AddRecognizers(VunelRecognizersFactory::CreateRecognizers(&engine));
    // The lists are compared whole, so an extra notification fails the test even if the final
    // value is right.
    EXPECT_EQ(tapDrag.values, (std::vector<int>{0, 1}));
    EXPECT_EQ(doubleTap.values, (std::vector<int>{0, 1}));
    EXPECT_EQ(delay.values, (std::vector<int>{150}));
}

TEST(ProductEngines, AllGesturesList) {
    // The two entries put in beforehand show that the list is replaced and not appended to: the
    // size must be 29, not 31.
    std::vector<eGestureId> gestures{GestureFlick, GestureFlick};
    EXPECT_TRUE(GestureEngine::GetAllGestures(gestures));
    ASSERT_EQ(gestures.size(), 29u);
    EXPECT_EQ(gestures.front(), GestureTapClick);
    EXPECT_EQ(gestures[25], Gesture2FingersOnTapArea);
    EXPECT_EQ(gestures[26], Gesture1FingerLeftMouseEdgeSwipe);
    EXPECT_EQ(gestures.back(), Gesture1FingerHorizontalSwipe);
}

TEST(ProductEngines, LogLevelAdjustment) {
    GestureEngine::SetLogLevel(2);
    // The level is held between 0 and 4: 2 + 10 is cut to 4, and 4 - 10 is then raised to 0.
    EXPECT_EQ(GestureEngine::AdjustLogLevel(10), 4);
    EXPECT_EQ(GestureEngine::AdjustLogLevel(-10), 0);
    // The level belongs to the class and not to one engine, so it is put back to 0 for the tests
    // that run later in the same process.
    GestureEngine::SetLogLevel(0);
}

// ---- product 0 ----

TEST(RavikEngine, RepeatedFrameGivesNoResults) {
    auto engine = Create(ProductRavik);
    engine->SetTouchDeviceInfo({3000, 2000, 600, 600, 1, 10, -1});
    GestureResults results;
    auto a = RavikReport(10, 1, {1, 100, 100});
    // ProcessReport takes its time in nanoseconds, while the tests count in milliseconds, hence
    // the factor of one million.
    ASSERT_TRUE(engine->ProcessReport(10 * 1000000ull, a.data(), 16, results));
    auto same = RavikReport(26, 1, {1, 100, 100});  // another report, the same frame
    // The time differs but the second argument and the finger are as before, so the engine sees
    // nothing new and returns false.
    EXPECT_FALSE(engine->ProcessReport(26 * 1000000ull, same.data(), 16, results));
    EXPECT_NE(engine->Engine().FrameCounter(), 0u);
}

// ---- touchpads ----

class TouchpadEngine : public ::testing::Test {
protected:
    void Make(eProductId product) {
        engine = Create(product);
        engine->SetTouchDeviceInfo({2835, 2356, 600, 600, 1, 10, -1});
    }
    // Sends one touch frame as a series of two-finger reports and returns the answer to the last
    // one, so true means that the completed frame gave results. Answers to the earlier parts are
    // dropped.
    bool Frame(uint64_t host, uint8_t device, std::initializer_list<RawFinger> fingers) {
        std::vector<RawFinger> list(fingers);
        bool complete = false;
        // The test for i == 0 lets an empty list still send one report, which is how a frame
        // without fingers would look. With three fingers the loop runs twice: fingers 1 and 2 go
        // out with more set, then finger 3 with a zero filler and more clear.
        for (size_t i = 0; i < list.size() || i == 0; i += 2) {
            const bool more = i + 2 < list.size();
            const RawFinger a = i < list.size() ? list[i] : RawFinger{0, 0, 0};
            const RawFinger b = i + 1 < list.size() ? list[i + 1] : RawFinger{0, 0, 0};
            auto r = TouchpadReport(more, device, a, b);
            complete = engine->ProcessReport(host * 1000000ull, r.data(), 14, results);
        }
        return complete;
    }
    GestureEnginePtr engine;
    GestureResults results;
};

TEST_F(TouchpadEngine, DoltraExtrapolatesAnIncompleteFrame) {
    Make(ProductDoltra);
    ASSERT_TRUE(Frame(1000, 10, {{1, 500, 500}, {2, 900, 500}, {3, 1300, 500}}));
    ASSERT_TRUE(Frame(1022, 15, {{1, 520, 500}, {2, 920, 500}, {3, 1320, 500}}));
    // Copied now, because the next ProcessReport call overwrites results.
    const uint64_t last = results.timeStamp;
    auto first = TouchpadReport(true, 20, {1, 540, 500}, {2, 940, 500});
    // Only the first half of the third frame has arrived, yet the engine answers at once. It can
    // do so because two complete frames with the same three fingers came before, and the result is
    // marked synthetic and lists three points, although this report carries two.
    ASSERT_TRUE(engine->ProcessReport(1044 * 1000000ull, first.data(), 14, results));
    EXPECT_TRUE(results.synthetic);
    EXPECT_EQ(results.pointCount, 3u);
    // The synthetic frame is stamped 12 after the last one, even though the host times are 22 ms
    // apart.
    EXPECT_EQ(results.timeStamp, last + 12);
}

TEST_F(TouchpadEngine, DoltraDeclinesWhenFingerIdsChanged) {
    Make(ProductDoltra);
    ASSERT_TRUE(Frame(1000, 10, {{1, 500, 500}, {2, 900, 500}, {3, 1300, 500}}));
    // Finger 4 takes the place of finger 3, so the two earlier frames hold no common set of ids to
    // extrapolate from.
    ASSERT_TRUE(Frame(1022, 15, {{1, 520, 500}, {2, 920, 500}, {4, 1320, 500}}));
    auto first = TouchpadReport(true, 20, {1, 540, 500}, {2, 940, 500});
    EXPECT_FALSE(engine->ProcessReport(1044 * 1000000ull, first.data(), 14, results));
    // The time stamp is filled in even though the call returned false, so a new stamp is no sign
    // of a new result. It also shows the unit: 1044 million nanoseconds become 1044 ms.
    EXPECT_EQ(results.timeStamp, 1044u);
}

TEST_F(TouchpadEngine, VunelDropsIncompleteFrames) {
    Make(ProductVunel);
    ASSERT_TRUE(Frame(1000, 10, {{1, 500, 500}, {2, 900, 500}, {3, 1300, 500}}));
    // The reports match those of the Doltra extrapolation test, so the different outcome comes
    // from the product alone.
    ASSERT_TRUE(Frame(1022, 15, {{1, 520, 500}, {2, 920, 500}, {3, 1320, 500}}));
    auto first = TouchpadReport(true, 20, {1, 540, 500}, {2, 940, 500});
    EXPECT_FALSE(engine->ProcessReport(1044 * 1000000ull, first.data(), 14, results));
}

TEST_F(TouchpadEngine, SwipeEventsSwitchTheFingerTapsOnDoltraOnly) {
    for (eProductId product : {ProductDoltra, ProductVunel}) {
        Make(product);
        auto& impl = engine->Engine();
        // Events are handed straight to the engine through its sink interface, with no sender, so
        // no real swipe has to be performed.
        auto* sink = dynamic_cast<GestureEventSink*>(&impl);
        ASSERT_NE(sink, nullptr);
        GestureInfo info;
        info.gestureId = Gesture4FingerVerticalSwipe;
        info.status = gestureStarted;
        std::shared_ptr<GestureInfo> extra;
        sink->OnGestureEvent(nullptr, info, extra);
        const bool doltra = product == ProductDoltra;
        // This points at the live property, so reading it again after each later event shows the
        // current value without another lookup.
        const SEngineProperty* third = impl.FindProperty("THIRDFINGERTAP_GESTURE_ENABLE");
        if (doltra) {
            ASSERT_NE(third, nullptr);
            EXPECT_FALSE(third->boolValue);
            EXPECT_FALSE(impl.FindProperty("FOURTHFINGERTAP_GESTURE_ENABLE")->boolValue);
            // An ongoing event must leave the taps off; they come back on with the stop. Taps and
            // swipes thus exclude each other for the whole length of the swipe.
            info.status = gestureOngoing;
            sink->OnGestureEvent(nullptr, info, extra);
            EXPECT_FALSE(third->boolValue);
            info.status = gestureStopped;
            sink->OnGestureEvent(nullptr, info, extra);
            EXPECT_TRUE(third->boolValue);
            EXPECT_FALSE(extra);
        } else {
            EXPECT_EQ(third, nullptr);  // product 3 has no finger-tap recognizers
        }
    }
}

// ---- touch mice ----

class MouseEngine : public ::testing::Test {
protected:
    void Make(eProductId product) {
        engine = Create(product);
        engine->SetTouchDeviceInfo({1258, 1428, 600, 600, 1, 10, -1});
    }
    template <size_t N>
    bool Feed(uint64_t ms, const std::array<uint8_t, N>& report) {
        // The length comes from the array type, so a report of any device format is passed with
        // its true size.
        return engine->ProcessReport(ms * 1000000ull, report.data(), N, results);
    }
    // Prop and Real use the lookup result directly, so the name must be registered for the product
    // that Make created.
    bool Prop(const char* name) const { return engine->Engine().FindProperty(name)->boolValue; }
    double Real(const char* name) const { return engine->Engine().FindProperty(name)->realValue; }

    GestureEnginePtr engine;
    GestureResults results;
};

TEST_F(MouseEngine, MotionFilterMarksTheMouseMoving) {
    Make(ProductKesho);
    // The motion has length 6, more than the limit of 5, and marks the mouse as moving from 1000
    // on. Motion and state reports return false because they bring no touch frame; their effect
    // shows in the next touch report.
    EXPECT_FALSE(Feed(1000, KeshoMotionReport(6, 0)));
    EXPECT_TRUE(Prop("ONE_FINGER_DOUBLETAP_MOUSE_FILTER"));
    EXPECT_FALSE(Feed(1099, KeshoStateReport(false, false)));
    ASSERT_TRUE(Feed(1099, KeshoTouchReport({{1, 600, 700}})));
    EXPECT_TRUE(results.moving);
    // At 1099 the motion is 99 ms old and still counts; at 1100 it is exactly 100 ms old and no
    // longer does.
    EXPECT_FALSE(Feed(1100, KeshoStateReport(false, false)));
    ASSERT_TRUE(Feed(1100, KeshoTouchReport({{1, 600, 710}})));
    EXPECT_FALSE(results.moving);
}

TEST_F(MouseEngine, MotionOfExactlyTheAmountIsNoMotion) {
    Make(ProductKesho);
    EXPECT_FALSE(Feed(1000, KeshoMotionReport(3, 4)));  // length 5: not longer than 5
    ASSERT_TRUE(Feed(1001, KeshoTouchReport({{1, 600, 700}})));
    EXPECT_FALSE(results.moving);
    // The length is the square root of 32, about 5.66, which is just over the limit.
    EXPECT_FALSE(Feed(1002, KeshoMotionReport(4, 4)));
    ASSERT_TRUE(Feed(1003, KeshoTouchReport({{1, 600, 720}})));
    EXPECT_TRUE(results.moving);
}

TEST_F(MouseEngine, BadConditionsRaiseTheThresholds) {
    Make(ProductKesho);
    EXPECT_FALSE(Feed(1000, KeshoStateReport(false, true)));
    ASSERT_TRUE(Feed(1001, KeshoTouchReport({{1, 600, 700}})));
    EXPECT_TRUE(results.clicking);
    EXPECT_EQ(Real("ONE_FINGER_PANSCROLL_CONFIDENCE_THRESHOLD_VALUE_BOOST"), 1.56);
    EXPECT_EQ(Real("2_FINGER_VERT_SWIPE_CONFIDENCE_THRESHOLD_BOOST"), 1.56);
    EXPECT_EQ(Real("2_FINGER_HORZ_SWIPE_CONFIDENCE_THRESHOLD_BOOST"), 1.56);
    EXPECT_FALSE(Feed(1010, KeshoStateReport(false, false)));
    // The button was released 6 ms earlier and the boost is already back at 1.0, so these
    // thresholds have no waiting time after a click.
    ASSERT_TRUE(Feed(1016, KeshoTouchReport({{1, 600, 710}})));
    EXPECT_EQ(Real("ONE_FINGER_PANSCROLL_CONFIDENCE_THRESHOLD_VALUE_BOOST"), 1.0);
}

TEST_F(MouseEngine, SmoothingFollowsTheFingerThatStaysDown) {
    Make(ProductKesho);
    ASSERT_TRUE(Feed(1000, KeshoTouchReport({{1, 600, 700}})));
    const double firstX = results.points[0].x;
    // The x position is divided by 1428, the larger of the two device sizes given in Make, and not
    // by 1258.
    EXPECT_DOUBLE_EQ(firstX, 600.0 / 1428);
    ASSERT_TRUE(Feed(1016, KeshoTouchReport({{1, 700, 700}, {2, 300, 300}})));
    // A finger that stays down moves a quarter of the way to its new position: 0.25 * 0.4902 +
    // 0.75 * 0.4202 = 0.4377. Finger 2 has just landed and has no earlier position to blend with,
    // so it is reported as measured.
    EXPECT_NEAR(results.points[0].x, 0.25 * 700.0 / 1428 + 0.75 * firstX, 1e-12);
    EXPECT_DOUBLE_EQ(results.points[1].x, 300.0 / 1428);
}

TEST_F(MouseEngine, SpuriousAndFlatFingersLeaveTheFrameSideBandStays) {
    Make(ProductKesho);
    ASSERT_TRUE(Feed(1000, KeshoTouchReport({{1, 600, 700}, {2, 50, 700}, {3, 800, 300, 13}})));
    // Results are copied before the post-rejection removal: all three are listed.
    ASSERT_EQ(results.pointCount, 3u);
    EXPECT_TRUE(results.points[1].rejected);
    // Comparing for equality shows that this is the sole reason recorded, with no other mixed in.
    EXPECT_EQ(results.points[1].rejectionReasons, RejectedSideBand);
    EXPECT_EQ(results.points[2].rejectionReasons, RejectedFlat);
    const TouchFramePtr current = engine->Engine().CurrentFrame();
    // The side-band finger stays in the engine's frame although it is rejected, while the flat one
    // is removed. PointCount therefore drops to 2, but TotalPointCount still includes the removed
    // finger.
    ASSERT_EQ(current->PointCount(), 2);
    EXPECT_TRUE(current->HasFingerId(2));
    EXPECT_FALSE(current->HasFingerId(3));
    EXPECT_EQ(current->TotalPointCount(), 3);
}

TEST_F(MouseEngine, QuiborExtrapolatesAndKeepsExtrapolatedFramesOutOfItsHistory) {
    Make(ProductQuibor);
    auto full = [](int x, bool more) {
        return QuiborReport(more, false, false, {{1, x, 400}, {2, x + 100, 400}, {3, x + 200, 400}});
    };
    auto rest = [](int x) { return QuiborReport(false, false, false, {{4, x + 300, 400}}); };
    // Four fingers need two reports here, three and then one, and the first of each pair has more
    // set. The half at 1022 returns false because a single complete frame lies before it; the half
    // at 1044 follows two and is extrapolated to all four fingers.
    ASSERT_FALSE(Feed(1000, full(300, true)));
    ASSERT_TRUE(Feed(1011, rest(300)));
    ASSERT_TRUE(Feed(1022, full(310, true)) == false);
    ASSERT_TRUE(Feed(1033, rest(310)));
    const uint64_t last = results.timeStamp;
    ASSERT_TRUE(Feed(1044, full(320, true)));
    EXPECT_TRUE(results.synthetic);
    EXPECT_EQ(results.pointCount, 4u);
    EXPECT_EQ(results.timeStamp, last + 12);
}

} // namespace
} // namespace gesture


namespace gesture {
namespace {

TEST(ProductEngines, NoPropertyIdIsTakenTwiceUnderDifferentNames) {
    for (int product = 0; product <= 4; ++product) {
        // Capture the construction trace through a test engine that hosts the factory.
        class Host : public GestureEngineImpl {
        public:
            eProductId GetProductId() const override { return ProductRavik; }
            int MaximumNumberOfTouchPoints() const override { return 10; }
        } host;
        std::vector<char> chars(1 << 20);
        GeFixedString trace{chars.data(), chars.size(), 0};
        // The trace buffer must be attached before the factory runs, or the messages from
        // registration would not be captured.
        host.SetTraceBuffer(&trace);
        using Factory = std::vector<RecognizerPtr> (*)(GestureEngineImpl*);
        // The loop counter picks the factory, so a new product needs an entry here and a higher
        // loop bound. The host reports the same product id throughout; what differs from round to
        // round is the factory.
        const Factory factories[] = {RavikRecognizersFactory::CreateRecognizers, DoltraRecognizersFactory::CreateRecognizers,
                                     KeshoRecognizersFactory::CreateRecognizers, VunelRecognizersFactory::CreateRecognizers,
                                     QuiborRecognizersFactory::CreateRecognizers};
        host.AddRecognizers(factories[product](&host));
        const std::string text(chars.data(), trace.length);
        EXPECT_EQ(text.find("re-registered"), std::string::npos) << product;
    }
}

TEST(ProductEngines, SettingsNamesOfTheGestureDevicesAreRegistered) {
    const char* names[] = {
        "ONEFINGERTAP_GESTURE_ENABLE", "FOURTHFINGERTAP_GESTURE_ENABLE", "THIRDFINGERTAP_GESTURE_ENABLE",
        "TWO_FINGER_SINGLETAP_GESTURE_ENABLE", "TWO_FINGER_DOUBLETAP_GESTURE_ENABLE",
        "THREE_FINGER_SINGLETAP_GESTURE_ENABLE", "THREE_FINGER_DOUBLETAP_GESTURE_ENABLE", "THREE_FINGER_DRAG_ENABLE",
        "ONE_FINGER_TAPDRAG_GESTURE_ENABLE", "ONE_FINGER_DOUBLETAP_GESTURE_ENABLE", "ONE_FINGER_TAPDRAG_DRAGLOCK",
        "THREE_FINGER_DRAG_LOCK_ENABLED", "ZOOM_GESTURE_ENABLE", "ROTATE_GESTURE_ENABLE", "SCROLL_GESTURE_ENABLE",
        "FLICK_GESTURE_ENABLE", "SCROLL_STOP_ON_FLICK", "3_FINGER_HORZ_SWIPE_GESTURE_ENABLE",
        "3_FINGER_SWIPE_GESTURE_ENABLE", "4_FINGER_HORZ_SWIPE_GESTURE_ENABLE", "4_FINGER_SWIPE_GESTURE_ENABLE",
        "4_FINGER_HORZ_SWIPE_EXTRA_FINGERS", "4_FINGER_SWIPE_EXTRA_FINGERS", "SCROLL_EXTRA_FINGERS_MODE",
        "FOUR_FINGER_SPREAD_PINCH_GESTURE_ENABLE", "3_FINGER_SWIPE_EXTRA_FINGERS", "3_FINGER_HORZ_SWIPE_EXTRA_FINGERS",
        "TWO_FINGER_EDGE_SWIPE_GESTURE_ENABLED", "ONE_FINGER_PANSCROLL_GESTURE_ENABLE",
        "2_FINGER_HORZ_SWIPE_GESTURE_ENABLE", "ONE_FINGER_PANSCROLL_EXTRA_FINGERS_MODE", "2_FINGER_SWIPE_GESTURE_ENABLE",
        "ONEFINGERTAP_TIME_BEFORE_REPORTING", "ONE_FINGER_PANSCROLL_THRESHOLD_FILTER",
        "TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER"};
    // The engines are built once and kept, because no single product has to know every name.
    // Product 3, for one, has no THIRDFINGERTAP switch.
    std::vector<GestureEnginePtr> engines;
    for (int product = 0; product <= 4; ++product) engines.push_back(Create(static_cast<eProductId>(product)));
    for (const char* name : names) {
        bool found = false;
        for (const auto& engine : engines) found = found || engine->Engine().FindProperty(name) != nullptr;
        // A missing name does not end the loop, so one run lists all the names that no product
        // registers.
        EXPECT_TRUE(found) << name;
    }
}

} // namespace
} // namespace gesture
