#include <gtest/gtest.h>

#include "CrossPlatform/GestureLibrary/FingerTimeTracker.h"
#include "CrossPlatform/GestureLibrary/MouseDoubleTapSpacingFingerRejector.h"
#include "CrossPlatform/GestureLibrary/MouseThickFingerFingerRejector.h"
#include "CrossPlatform/GestureLibrary/SpuriousFingersFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TapAreaMouseFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TouchMouseFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TouchMouseFlatFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TouchPadRestingFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TwoFingersDownDetector.h"
#include "CrossPlatform/GestureLibrary/tests/ReportBuilders.h"
#include "CrossPlatform/GestureLibrary/tests/TestEngine.h"

namespace gesture {
namespace {

using testing::MakePoint;
using testing::TestEngine;

class Rejectors : public ::testing::Test {
protected:
    Rejectors() { engine.SetTouchDeviceInfo({1258, 1428, 600, 600, 1, 10, -1}); }
    TouchFramePtr Frame(std::initializer_list<TouchPoint> points, uint64_t time = 100) {
        auto frame = RavikTouchFrame(counter, &engine).cloneIdentical(engine.FramePool());
        for (const TouchPoint& p : points) frame->AddPoint(p);
        frame->SetTimeStamp(time);
        return frame;
    }
    static std::vector<bool> Rejected(const TouchFramePtr& frame) {
        std::vector<bool> r;
        for (int i = 0; i < frame->PointCount(); ++i) r.push_back(frame->Point(i).rejected);
        return r;
    }
    TestEngine engine;
    uint64_t counter = 0;
};

TEST_F(Rejectors, EmptyFramesStayEmpty) {
    std::vector<std::shared_ptr<FingerRejector>> all = {
        std::make_shared<TouchMouseFingerRejector>(&engine), std::make_shared<MouseThickFingerFingerRejector>(&engine),
        std::make_shared<TouchMouseFlatFingerRejector>(&engine), std::make_shared<SpuriousFingersFingerRejector>(&engine),
        std::make_shared<TapAreaMouseFingerRejector>(&engine, true, 700),
        std::make_shared<MouseDoubleTapSpacingFingerRejector>(&engine, 0.1),
        std::make_shared<TouchPadRestingFingerRejector>(&engine)};
    for (const auto& rejector : all) {
        auto frame = Frame({});
        rejector->TagRejectedFingers(frame);
        EXPECT_EQ(frame->PointCount(), 0);
    }
}

TEST_F(Rejectors, SideBandsOfATouchMouse) {
    const double lower = 100.0 / 1428;
    const double upper = (1258.0 - 100) / 1428;
    auto frame = Frame({MakePoint(1, lower, 0.5), MakePoint(2, lower - 1e-6, 0.5), MakePoint(3, upper, 0.5),
                        MakePoint(4, upper + 1e-6, 0.5)});
    TouchMouseFingerRejector(&engine).TagRejectedFingers(frame);
    EXPECT_EQ(Rejected(frame), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(frame->Point(1).rejectionReasons, RejectedSideBand);
}

TEST_F(Rejectors, ContactSizes) {
    auto thick = Frame({MakePoint(1, 0.5, 0.5, 10, 10), MakePoint(2, 0.5, 0.5, 11, 5)});
    MouseThickFingerFingerRejector(&engine).TagRejectedFingers(thick);
    EXPECT_EQ(Rejected(thick), (std::vector<bool>{false, true}));
    EXPECT_EQ(thick->Point(1).rejectionReasons, 0);
    auto flat = Frame({MakePoint(1, 0.5, 0.5, 12, 12), MakePoint(2, 0.5, 0.5, 5, 13)});
    TouchMouseFlatFingerRejector(&engine).TagRejectedFingers(flat);
    EXPECT_EQ(Rejected(flat), (std::vector<bool>{false, true}));
    EXPECT_EQ(flat->Point(1).rejectionReasons, RejectedFlat);
}

TEST_F(Rejectors, SpuriousJumps) {
    SpuriousFingersFingerRejector rejector(&engine);
    auto first = Frame({MakePoint(1, 0.1, 0.1)});
    first->CalculateDisplacementVectors(Frame({MakePoint(1, 0.9, 0.9)}));
    rejector.TagRejectedFingers(first);  // no previous frame in the engine yet
    EXPECT_FALSE(first->Point(0).rejected);

    engine.AddFrameToCircularBuffer(Frame({MakePoint(1, 0.1, 0.1)}));
    engine.AddFrameToCircularBuffer(Frame({MakePoint(1, 0.1, 0.1)}));
    const double limit = 100.0 / 451;
    auto previous = Frame({MakePoint(1, 0.0, 0.0), MakePoint(2, 0.0, 0.0)});
    auto current = Frame({MakePoint(1, limit, 0.0), MakePoint(2, 0.0, -(limit + 1e-9)), MakePoint(3, 0.9, 0.9)});
    current->CalculateDisplacementVectors(previous);
    rejector.TagRejectedFingers(current);
    EXPECT_EQ(Rejected(current), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(current->Point(1).rejectionReasons, RejectedSpurious);
}

TEST_F(Rejectors, TapArea) {
    const double threshold = 700.0 / 1428;
    auto all = Frame({MakePoint(1, 0.5, threshold - 0.1), MakePoint(2, 0.5, threshold + 0.1)});
    TapAreaMouseFingerRejector(&engine, true, 700).TagRejectedFingers(all);
    EXPECT_EQ(Rejected(all), (std::vector<bool>{true, true}));
    auto some = Frame({MakePoint(1, 0.5, threshold - 0.1), MakePoint(2, 0.5, threshold + 0.1)});
    TapAreaMouseFingerRejector(&engine, false, 700).TagRejectedFingers(some);
    EXPECT_EQ(Rejected(some), (std::vector<bool>{false, true}));
}

TEST_F(Rejectors, DoubleTapSpacing) {
    MouseDoubleTapSpacingFingerRejector rejector(&engine, 0.25);
    auto exact = Frame({MakePoint(1, 0.5, 0.25), MakePoint(2, 0.5, 0.5)});
    rejector.TagRejectedFingers(exact);
    EXPECT_EQ(Rejected(exact), (std::vector<bool>{false, false}));
    auto wide = Frame({MakePoint(1, 0.5, 0.1), MakePoint(2, 0.5, 0.5)});
    rejector.TagRejectedFingers(wide);
    EXPECT_EQ(Rejected(wide), (std::vector<bool>{true, true}));
    auto three = Frame({MakePoint(1, 0.5, 0.1), MakePoint(2, 0.5, 0.5), MakePoint(3, 0.5, 0.9)});
    rejector.TagRejectedFingers(three);
    EXPECT_EQ(Rejected(three), (std::vector<bool>{false, false, false}));
    auto oneRejected = Frame({MakePoint(1, 0.5, 0.1), MakePoint(2, 0.5, 0.5)});
    oneRejected->SetRejectedFinger(1, true);
    rejector.TagRejectedFingers(oneRejected);
    EXPECT_EQ(Rejected(oneRejected), (std::vector<bool>{true, false}));
}

TEST_F(Rejectors, RestingFingersOfATouchpad) {
    auto rejector = std::make_shared<TouchPadRestingFingerRejector>(&engine);
    auto frame = [&] {
        auto f = Frame({MakePoint(1, 0.1, 0.1), MakePoint(2, 0.2, 0.1), MakePoint(3, 0.3, 0.1), MakePoint(4, 0.4, 0.1)});
        for (int id = 1; id <= 3; ++id) f->SetRestingFinger(id, true);
        return f;
    };
    auto disabled = frame();
    rejector->TagRejectedFingers(disabled);
    EXPECT_EQ(Rejected(disabled), (std::vector<bool>{false, false, false, false}));
    engine.SetProperty<bool>(TouchPadRestingFingerRejector::kEnabledId, true);
    engine.SetProperty<int>(TouchPadRestingFingerRejector::kFingerMaskId, 0b110);
    auto masked = frame();
    rejector->TagRejectedFingers(masked);
    EXPECT_EQ(Rejected(masked), (std::vector<bool>{false, false, true, false}));
    engine.SetProperty<bool>(TouchPadRestingFingerRejector::kEnabledId, false);
    EXPECT_EQ(engine.GetProperty<int>(TouchPadRestingFingerRejector::kFingerMaskId), 0);
}

// ---- detectors and trackers used by the touchpads ----

TEST_F(Rejectors, TwoFingersDownDetector) {
    const struct {
        uint64_t secondAt;
        double secondHeight, secondY;
        bool detected;
    } cases[] = {
        {50, 9, 0.2, true},   // taller, lower, in time
        {51, 9, 0.2, false},  // delay too big
        {30, 4, 0.2, false},  // not taller
        {30, 9, 0.6, false},  // not lower
    };
    for (const auto& c : cases) {
        TwoFingersDownDetector detector(&engine);
        bool detected = true;
        detector.Event(Frame({MakePoint(1, 0.5, 0.5, 5, 5)}, 1000), detected);
        EXPECT_FALSE(detected);
        detector.Event(Frame({MakePoint(1, 0.5, 0.5, 5, 5), MakePoint(2, 0.5, c.secondY, 5, c.secondHeight)},
                             1000 + c.secondAt),
                       detected);
        EXPECT_EQ(detected, c.detected) << c.secondAt;
        EXPECT_EQ(detector.CurrentState(), TwoFingersDownDetector::RequiresLiftOff);
        detector.Event(Frame({}), detected);
        EXPECT_EQ(detector.CurrentState(), TwoFingersDownDetector::FingersLifted);
    }
    TwoFingersDownDetector detector(&engine);
    bool detected = false;
    detector.Event(Frame({MakePoint(1, 0, 0), MakePoint(2, 0, 0), MakePoint(3, 0, 0)}), detected);
    EXPECT_EQ(detector.CurrentState(), TwoFingersDownDetector::RequiresLiftOff);
}

TEST_F(Rejectors, FingerTimeTracker) {
    FingerTimeTracker tracker(&engine);
    auto first = Frame({MakePoint(1, 0, 0), MakePoint(11, 0, 0)}, 1000);
    tracker.OnTouchFrame(first);
    auto later = Frame({MakePoint(1, 0, 0), MakePoint(11, 0, 0)}, 1320);
    tracker.OnTouchFrame(later);
    EXPECT_EQ(tracker.GetPointDownDuration(1, later), 320u);
    EXPECT_EQ(tracker.GetPointDownDuration(11, later), 4294967295u);
    EXPECT_EQ(tracker.GetPointDownDuration(-1, later), 4294967295u);
    tracker.OnTouchFrame(Frame({MakePoint(2, 0, 0)}, 1400));
    auto back = Frame({MakePoint(1, 0, 0)}, 1500);
    tracker.OnTouchFrame(back);
    EXPECT_EQ(tracker.GetPointDownDuration(1, back), 0u);
}

} // namespace
} // namespace gesture
