#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "CrossPlatform/GestureLibrary/FourFingerHorzSwipeRecognizerTouchPad.h"
#include "CrossPlatform/GestureLibrary/FourFingerSpreadPinchRecognizer.h"
#include "CrossPlatform/GestureLibrary/FourFingerVertSwipeRecognizerTouchPad.h"
#include "CrossPlatform/GestureLibrary/ThreeFingerDrag.h"
#include "CrossPlatform/GestureLibrary/ThreeFingerHorzSwipeRecognizerWindows.h"
#include "CrossPlatform/GestureLibrary/ThreeFingerVertSwipeRecognizerWindows.h"
#include "CrossPlatform/GestureLibrary/TwoFingerBackPlateRecognizer.h"
#include "CrossPlatform/GestureLibrary/TwoFingerHorzEdgeSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/TwoFingerHorzSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/TwoFingerRotateRecognizer.h"
#include "CrossPlatform/GestureLibrary/TwoFingerVertSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/TwoFingerZoomRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;

bool Finite(const GestureInfo& info) {
    for (double v : {info.confidence, info.startThreshold, info.winFactor, info.x, info.y, info.deltaX, info.deltaY,
                     info.velocityX, info.velocityY, info.angle, info.zoomFactor, info.progress}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Seeded random touches, including repeated positions, equal time stamps,
// lifts, fingers coming and going and flags flipping: every recognizer of
// this part keeps its results finite and its state machine defined.
TEST(RecognizersBRandomFrames, ResultsStayFiniteWhateverTheFrames) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        HarnessEngine e;
        e.Add<TwoFingerZoomRecognizer>();
        e.Add<TwoFingerRotateRecognizer>();
        e.Add<FourFingerSpreadPinchRecognizer>();
        e.Add<TwoFingerBackPlateRecognizer>();
        e.Add<ThreeFingerHorzSwipeRecognizerWindows>();
        e.Add<ThreeFingerVertSwipeRecognizerWindows>();
        e.Add<FourFingerHorzSwipeRecognizerTouchPad>();
        e.Add<FourFingerVertSwipeRecognizerTouchPad>();
        e.Add<TwoFingerHorzSwipeRecognizer>();
        e.Add<TwoFingerVertSwipeRecognizer>();
        e.Add<TwoFingerHorzEdgeSwipeRecognizer>();
        e.Add<ThreeFingerDrag>();
        e.Install();
        e.SetProperty<bool>(ThreeFingerDrag::THREE_FINGER_DRAG_ENABLE, seed % 2 == 0);
        e.SetProperty<bool>(ThreeFingerDrag::THREE_FINGER_DRAG_LOCK_ENABLED, seed % 4 == 0);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<Finger> fingers;
        uint64_t t = 1000;
        int nextId = 1;
        for (int frame = 0; frame < 400; ++frame) {
            const double roll = unit(random);
            if (roll < 0.05) {
                fingers.clear();
            } else if (roll < 0.15 && fingers.size() < 6) {
                fingers.push_back({nextId++ % 30 + 1, unit(random), unit(random)});
            } else if (roll < 0.22 && !fingers.empty()) {
                fingers.erase(fingers.begin() + static_cast<long>(random() % fingers.size()));
            }
            for (Finger& f : fingers) {
                if (unit(random) < 0.8) {
                    f.x = std::clamp(f.x + (unit(random) - 0.45) * 0.02, 0.0, 1.0);
                    f.y = std::clamp(f.y + (unit(random) - 0.5) * 0.02, 0.0, 1.0);
                }
                f.resting = unit(random) < 0.05;
            }
            t += unit(random) < 0.05 ? 0 : static_cast<uint64_t>(1 + unit(random) * 300);
            const FrameFlags flags{unit(random) < 0.05, unit(random) < 0.03, unit(random) < 0.1};
            e.Feed(t, fingers, flags);
            for (uint64_t i = 0; i < e.results.gestureCount; ++i) {
                ASSERT_TRUE(Finite(e.results.gestures[i])) << "frame " << frame << " gesture "
                                                           << e.results.gestures[i].gestureId;
            }
        }
        EXPECT_FALSE(e.Traced("bug: event")) << "an event reached a state that does not handle it";
    }
}

} // namespace
} // namespace gesture
