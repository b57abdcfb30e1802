#include <gtest/gtest.h>

#include <string>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {
namespace {

// The property values each product's factory leaves after creating its recognizers.
TEST(FactoryOverrides, ProductsSetTheValuesTheirRecognizersExpect) {
    const struct {
        eProductId product;
        const char* name;
        double value;
    } rows[] = {
        {ProductVunel, "MOVE_NONEXCLUSIVE_DURATION", 0},
        {ProductDoltra, "MOVE_NONEXCLUSIVE_DURATION", 100},
        {ProductDoltra, "SCROLL_INITIAL_ANGLE_SNAPPING", 30},
        {ProductDoltra, "SCROLL_ANGLE_SNAPPING", 30},
        {ProductVunel, "SCROLL_NONEXCLUSIVE_DURATION", 0},
        {ProductVunel, "SCROLL_GESTURE_MINIMUM_TRACKING_TIME_NO_CONDITIONS", 0},
        {ProductVunel, "SCROLL_INITIAL_ANGLE_SNAPPING", 45},
        {ProductKesho, "ONE_FINGER_PANSCROLL_CONFIDENCE_THRESHOLD_VALUE", 3.0 / 67},
        {ProductQuibor, "ONE_FINGER_PANSCROLL_CONFIDENCE_THRESHOLD_VALUE", 0.05},
        {ProductQuibor, "ONE_FINGER_PANSCROLL_ANGLE_SNAPPING", 30},
        {ProductQuibor, "ONE_FINGER_PANSCROLL_THRESHOLD_FILTER", 0.0005},
        {ProductDoltra, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", 0},
        {ProductDoltra, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", 30},
        {ProductDoltra, "TWO_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", 0.02},
        {ProductDoltra, "THREE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", 0.02},
        {ProductVunel, "ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", 1.0 / 48},
        {ProductVunel, "ONE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF", 32},
        {ProductVunel, "ONE_FINGER_DOUBLETAP_GESTURE_ENABLE", 1},
        {ProductKesho, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", 320},
        {ProductKesho, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", 498},
        {ProductQuibor, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", 320},
        {ProductKesho, "ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", 4.0 / 67},
        {ProductKesho, "TWO_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", 15.0 / 67},
        {ProductQuibor, "TWO_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", 1.0 / 15},
        {ProductKesho, "TWO_FINGER_DOUBLETAP_MAXIMUM_VERTICAL_DISTANCE", 15.0 / 67},
        {ProductQuibor, "TWO_FINGER_DOUBLETAP_MAXIMUM_VERTICAL_DISTANCE", 0.25},
        {ProductKesho, "ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM", 753},
        {ProductQuibor, "ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM", 1428},
        {ProductQuibor, "TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM", 1428},
        {ProductDoltra, "ONEFINGERTAP_MINIMUM_TIME", 30},
        {ProductDoltra, "ONEFINGERTAP_MAXIMUM_TIME", 200},
        {ProductDoltra, "ONEFINGERTAP_MAXIMUM_DISTANCE", 0.02},
        {ProductVunel, "ONEFINGERTAP_MINIMUM_TIME", 0},
        {ProductVunel, "ONEFINGERTAP_MAXIMUM_DISTANCE", 1.0 / 48},
        {ProductVunel, "ONEFINGERTAP_TIME_BEFORE_REPORTING", 150},
        {ProductRavik, "ONEFINGERTAP_TIME_BEFORE_REPORTING", 0},
        {ProductDoltra, "THIRDFINGERTAP_MINIMUM_TIME", 22},
        {ProductDoltra, "TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION", 220},
        {ProductVunel, "TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION", 0},
        {ProductVunel, "THREE_FINGER_SINGLETAP_MAXIMUM_DISTANCE", 1.0 / 48},
        {ProductDoltra, "THREE_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION", 30},
        {ProductVunel, "ONE_FINGER_TAPDRAG_GESTURE_ENABLE", 1},
        {ProductDoltra, "FLICK_ANGLE_SNAPPING", 30},
        {ProductDoltra, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", 200},
        {ProductDoltra, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", 200},
        {ProductDoltra, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", 0},
        {ProductDoltra, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", 200},
        {ProductDoltra, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", 30},
        {ProductDoltra, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", 200},
        {ProductVunel, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", 0},
        {ProductVunel, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", 200},
        {ProductVunel, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", 30},
        {ProductVunel, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", 200},
        {ProductKesho, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", 0},
        {ProductQuibor, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", 0},
        {ProductKesho, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", 32},
        {ProductQuibor, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", 320},
        {ProductQuibor, "ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", 0.05},
        {ProductKesho, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", 10},
        {ProductQuibor, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", 10},
        {ProductKesho, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", 500},
        {ProductQuibor, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", 32},
        {ProductQuibor, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", 498},
        {ProductKesho, "TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM", 753},
        {ProductVunel, "ONEFINGERTAP_MAXIMUM_TIME", 200},
        {ProductRavik, "ONEFINGERTAP_MINIMUM_TIME", 22},
        {ProductDoltra, "TWO_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION", 0},
        {ProductDoltra, "TWO_FINGER_SINGLETAP_MAXIMUM_DISTANCE", 0.02},
        {ProductDoltra, "THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION", 220},
        {ProductDoltra, "THREE_FINGER_SINGLETAP_MAXIMUM_DISTANCE", 0.02},
        {ProductVunel, "TWO_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION", 0},
        {ProductVunel, "TWO_FINGER_SINGLETAP_MAXIMUM_DISTANCE", 1.0 / 48},
        {ProductVunel, "THREE_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION", 0},
        {ProductVunel, "THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION", 0},
        {ProductRavik, "TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION", 300},
        {ProductDoltra, "ONE_FINGER_TAPDRAG_GESTURE_ENABLE", 1},
        {ProductDoltra, "FOUR_FINGER_CURSOR_SCROLL_GESTURE_ENABLE", 1},
        {ProductKesho, "ONE_FINGER_PANSCROLL_THRESHOLD_FILTER", 0.002},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "product " << row.product << " " << row.name);
        GestureEnginePtr engine(GestureEngine::CreateEngine(row.product));
        const SEngineProperty* p = engine->Engine().FindProperty(row.name);
        ASSERT_NE(p, nullptr);
        switch (p->type) {
        case PropertyReal: EXPECT_DOUBLE_EQ(p->realValue, row.value); break;
        case PropertyInteger: EXPECT_EQ(p->intValue, static_cast<int>(row.value)); break;
        case PropertyBoolean: EXPECT_EQ(p->boolValue, row.value != 0.0); break;
        }
    }
}

} // namespace
} // namespace gesture
