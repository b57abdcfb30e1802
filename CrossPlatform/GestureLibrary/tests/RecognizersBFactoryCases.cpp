#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/RecognizerClasses.h"

namespace gesture {
namespace {

GestureEnginePtr Create(eProductId product) { return GestureEnginePtr(GestureEngine::CreateEngine(product)); }

// The swipe and edge values each product's factory (and the recognizers' own
// constructors) leave, on the real product engines.
TEST(RecognizersBFactories, ProductsLeaveTheSwipeAndEdgeValues) {
    const struct {
        eProductId product;
        const char* name;
        double value;
    } rows[] = {
        {ProductKesho, "2_FINGER_VERT_SWIPE_CONTINUOUS_MODE", 1},
        {ProductKesho, "2_FINGER_HORZ_SWIPE_CONFIDENCE_THRESHOLD", 0.07462686567164178},
        {ProductKesho, "2_FINGER_VERT_SWIPE_CONFIDENCE_THRESHOLD", 0.04477611940298507},
        {ProductKesho, "2_FINGER_HORZ_SWIPE_MINIMUM_FINGER_DISPLACEMENT", 0.014925373134328358},
        {ProductKesho, "2_FINGER_HORZ_SWIPE_RESET_IF_RESTING", 1},
        {ProductKesho, "2_FINGER_VERT_SWIPE_RESET_IF_RESTING", 1},
        {ProductKesho, "ONE_FINGER_HORIZONTAL_SWIPE_CONFIDENCE_THRESHOLD_VALUE", 0.08955223880597014},
        {ProductKesho, "ONE_FINGER_HORIZONTAL_SWIPE_SWIPE_MODE_HORIZONTAL", 1},
        {ProductKesho, "ONE_FINGER_HORIZONTAL_SWIPE_VERTICAL", 0},
        {ProductKesho, "2_FINGER_HORZ_SWIPE_MINIMUM_SIGNIFICANT_MOTION", 0.002},
        {ProductKesho, "2_FINGER_VERT_SWIPE_MINIMUM_SIGNIFICANT_MOTION", 0.002},
        {ProductKesho, "TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER", 0.0},
        {ProductKesho, "ONE_FINGER_LEFTEDGE_LEFT_ENABLED", 1},
        {ProductKesho, "ONE_FINGER_LEFTEDGE_TOP_ENABLED", 0},
        {ProductKesho, "ONE_FINGER_LEFTEDGE_RIGHT_ENABLED", 0},
        {ProductKesho, "ONE_FINGER_RIGHTEDGE_LEFT_ENABLED", 0},
        {ProductKesho, "ONE_FINGER_RIGHTEDGE_TOP_ENABLED", 0},
        {ProductKesho, "ONE_FINGER_RIGHTEDGE_RIGHT_ENABLED", 1},
        {ProductKesho, "ONE_FINGER_LEFTEDGE_MINIMUM_VELOCITY", 1.2},
        {ProductKesho, "ONE_FINGER_RIGHTEDGE_LEFT_WIDTH", 0.08},
        {ProductQuibor, "2_FINGER_VERT_SWIPE_CONTINUOUS_MODE", 1},
        {ProductQuibor, "2_FINGER_HORZ_SWIPE_CONFIDENCE_THRESHOLD", 0.08333333333333333},
        {ProductQuibor, "2_FINGER_VERT_SWIPE_CONFIDENCE_THRESHOLD", 0.05},
        {ProductQuibor, "2_FINGER_HORZ_SWIPE_MINIMUM_FINGER_DISPLACEMENT", 0.016666666666666666},
        {ProductQuibor, "2_FINGER_HORZ_SWIPE_RESET_IF_RESTING", 1},
        {ProductQuibor, "2_FINGER_VERT_SWIPE_RESET_IF_RESTING", 1},
        {ProductQuibor, "TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER", 0.0005},
        {ProductVunel, "3_FINGER_VERT_SWIPE_STOP_TRACKING_IF_ANY_RESTING", 1},
        {ProductVunel, "4_FINGER_VERT_SWIPE_STOP_TRACKING_IF_ANY_RESTING", 1},
        {ProductVunel, "3_FINGER_VERT_SWIPE_MINIMUM_FINGER_DISPLACEMENT", 0.025},
        {ProductVunel, "4_FINGER_VERT_SWIPE_MINIMUM_FINGER_DISPLACEMENT", 0.025},
        {ProductVunel, "THREE_FINGER_HORZ_SWIPE_MINIMUM_TRACKING_TIME", 0},
        {ProductVunel, "THREE_FINGER_VERT_SWIPE_MINIMUM_TRACKING_TIME", 0},
        {ProductVunel, "3_FINGER_HORZ_WORST_ANGLE_BETWEEN_MOTION_VECTORS", -1.0},
        {ProductVunel, "3_FINGER_VERT_WORST_ANGLE_BETWEEN_MOTION_VECTORS", -1.0},
        {ProductVunel, "4_FINGER_HORZ_WORST_ANGLE_BETWEEN_MOTION_VECTORS", -1.0},
        {ProductVunel, "4_FINGER_VERT_WORST_ANGLE_BETWEEN_MOTION_VECTORS", -1.0},
        {ProductVunel, "ONE_FINGER_EDGE_MINIMUM_VELOCITY", 0.2},
        {ProductVunel, "ONE_FINGER_EDGE_TOP_MINIMUM_VELOCITY", 0.0},
        {ProductVunel, "ONE_FINGER_EDGE_LEFT_WIDTH", 0.03333333333333333},
        {ProductVunel, "ONE_FINGER_EDGE_RIGHT_WIDTH", 0.03333333333333333},
        {ProductVunel, "ONE_FINGER_EDGE_TOP_WIDTH", 0.03333333333333333},
        {ProductVunel, "ONE_FINGER_EDGE_DISTANCE_TO_RISE_CONFIDENCE", 0.016666666666666666},
        {ProductVunel, "ONE_FINGER_EDGE_TOP_DISTANCE_TO_RISE_CONFIDENCE", 0.0},
        {ProductVunel, "TOUCHPAD_ONE_FINGER_EDGE_COOLOFF", 900},
        {ProductVunel, "ZOOM_NONEXCLUSIVE_DURATION", 0},
        {ProductVunel, "ZOOM_CONFIDENCE_THRESHOLD_VALUE", 0.0125},
        {ProductVunel, "THREE_FINGER_VERT_SWIPE_FLICKS_ENABLED", 0},
        // Products without the factory settings keep the registered defaults.
        {ProductRavik, "THREE_FINGER_HORZ_SWIPE_MINIMUM_TRACKING_TIME", 50},
        {ProductDoltra, "3_FINGER_VERT_WORST_ANGLE_BETWEEN_MOTION_VECTORS", 2.356194490192345},
        {ProductDoltra, "4_FINGER_SWIPE_EXTRA_FINGERS", 0},
        {ProductDoltra, "TWO_FINGER_EDGE_SWIPE_RIGHT_EDGE_SIZE", 0.05},
        {ProductDoltra, "THREE_FINGER_DRAG_ENABLE", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "product " << row.product << " " << row.name);
        GestureEnginePtr engine = Create(row.product);
        const SEngineProperty* p = engine->Engine().FindProperty(row.name);
        ASSERT_NE(p, nullptr);
        switch (p->type) {
        case PropertyReal: EXPECT_EQ(p->realValue, row.value); break;
        case PropertyInteger: EXPECT_EQ(p->intValue, static_cast<int>(row.value)); break;
        case PropertyBoolean: EXPECT_EQ(p->boolValue, row.value != 0.0); break;
        }
    }
}

// The Quibor threshold filter reaches the vertical swipe through its change
// event; on Kesho the filter keeps its construction value 0.1.
TEST(RecognizersBFactories, TheVerticalSwipeFilterFollowsItsPropertyOnlyWhenChanged) {
    const struct {
        eProductId product;
        double filter;
    } rows[] = {{ProductQuibor, 0.0005}, {ProductKesho, 0.1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.product);
        GestureEnginePtr engine = Create(row.product);
        const RecognizerPtr r = engine->Engine().Recognizer(Gesture2FingerVerticalSwipe);
        auto swipe = std::dynamic_pointer_cast<TwoFingerVertSwipeRecognizer>(r);
        ASSERT_NE(swipe, nullptr);
        EXPECT_EQ(swipe->ThresholdFilter(), row.filter);
    }
}

// Which class serves each gesture of this family, per product; absent gestures are absent.
TEST(RecognizersBFactories, ProductsCreateTheirVariants) {
    using Check = bool (*)(const RecognizerPtr&);
    const auto is = []<class T>(T*) -> Check {
        return [](const RecognizerPtr& r) { return dynamic_cast<T*>(r.get()) != nullptr; };
    };
    const struct {
        eProductId product;
        eGestureId gesture;
        Check check;  // null: the product has no recognizer for the gesture
        const char* what;
    } rows[] = {
        {ProductRavik, Gesture2FingerSpreadPinch, is((TwoFingerZoomRecognizer*)nullptr), "zoom"},
        {ProductRavik, GestureRotate, nullptr, "no rotate"},
        {ProductRavik, Gesture3FingerHorizontalSwipe, is((ThreeFingerHorzSwipeRecognizer*)nullptr), "3F horz"},
        {ProductRavik, Gesture4FingerHorizontalSwipe, is((FourFingerHorzSwipeRecognizer*)nullptr), "4F horz"},
        {ProductRavik, Gesture2FingerEdgeSwipe, is((TwoFingerHorzEdgeSwipeRecognizer*)nullptr), "2F edge"},
        {ProductRavik, Gesture3FingerDrag, nullptr, "no drag"},
        {ProductDoltra, GestureRotate, is((TwoFingerRotateRecognizer*)nullptr), "rotate"},
        {ProductDoltra, Gesture3FingerDrag, is((ThreeFingerDrag*)nullptr), "drag"},
        {ProductDoltra, Gesture4FingerSpreadPinch, is((FourFingerSpreadPinchRecognizer*)nullptr), "spread"},
        {ProductDoltra, Gesture4FingerHorizontalSwipe, is((FourFingerHorzSwipeRecognizerTouchPad*)nullptr), "4F TP"},
        {ProductDoltra, Gesture4FingerVerticalSwipe, is((FourFingerVertSwipeRecognizerTouchPad*)nullptr), "4F TP v"},
        {ProductDoltra, Gesture1FingerEdgeSwipe, nullptr, "no 1F edge"},
        {ProductVunel, Gesture3FingerHorizontalSwipe, is((ThreeFingerHorzSwipeRecognizerWindows*)nullptr), "3F win"},
        {ProductVunel, Gesture3FingerVerticalSwipe, is((ThreeFingerVertSwipeRecognizerWindows*)nullptr), "3F win v"},
        {ProductVunel, Gesture1FingerEdgeSwipe, is((OneFingerEdgeRecognizerTouchPad*)nullptr), "1F edge"},
        {ProductVunel, Gesture2FingerEdgeSwipe, nullptr, "no 2F edge"},
        {ProductKesho, Gesture1FingerHorizontalSwipe, is((OneFingerHorizontalSwipe*)nullptr), "1F horz"},
        {ProductKesho, Gesture1FingerLeftMouseEdgeSwipe, is((OneFingerLeftEdgeRecognizerMouse*)nullptr), "left"},
        {ProductKesho, Gesture1FingerRightMouseEdgeSwipe, is((OneFingerRightEdgeRecognizerMouse*)nullptr), "right"},
        {ProductKesho, Gesture2FingersOnTapArea, is((TwoFingerBackPlateRecognizer*)nullptr), "back plate"},
        {ProductKesho, Gesture2FingerHorizontalSwipe, is((TwoFingerHorzSwipeRecognizer*)nullptr), "2F horz"},
        {ProductQuibor, Gesture2FingersOnTapArea, nullptr, "no back plate"},
        {ProductQuibor, Gesture1FingerHorizontalSwipe, nullptr, "no 1F horz"},
        {ProductQuibor, Gesture2FingerVerticalSwipe, is((TwoFingerVertSwipeRecognizer*)nullptr), "2F vert"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "product " << row.product << " " << row.what);
        GestureEnginePtr engine = Create(row.product);
        const RecognizerPtr r = engine->Engine().Recognizer(row.gesture);
        if (row.check == nullptr) {
            EXPECT_EQ(r, nullptr);
        } else {
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(row.check(r));
        }
    }
}

} // namespace
} // namespace gesture
