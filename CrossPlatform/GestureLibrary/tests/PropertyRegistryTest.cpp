#include <gtest/gtest.h>

#include "CrossPlatform/GestureLibrary/tests/TestEngine.h"

namespace gesture {
namespace {

using testing::TestEngine;

struct RecordingSink : PropertyChangeSink {
    void OnPropertyChange(const SEngineProperty& p) override { seen.push_back(p); }
    std::vector<SEngineProperty> seen;
};

class PropertyRegistry : public ::testing::Test {
protected:
    PropertyRegistry() {
        engine.RegisterProperty<int>("AN_INTEGER", 10, 5, 0, 100, "An integer.", GestureTapClick, false, true);
        engine.RegisterProperty<bool>("A_SWITCH", 11, false, false, true, "A switch.", GestureTapClick, true, false);
    }
    TestEngine engine;
};

TEST_F(PropertyRegistry, EngineRegistersItsRestingFingerProperties) {
    const struct {
        uint32_t id;
        double value, min, max;
    } rows[] = {{20000, 0.3, 0.0, 1.0}, {20001, 0.6, 0.0, 10.0}, {20002, 0.0005, 0.0, 1.0},
                {20003, 0.99, 0.0, 10.0}, {20004, 1.1, 1.0, 10.0}};
    for (const auto& row : rows) {
        SEngineProperty p;
        p.id = row.id;
        ASSERT_TRUE(engine.GetProperty(p)) << row.id;
        EXPECT_EQ(p.realValue, row.value);
        EXPECT_EQ(p.realMin, row.min);
        EXPECT_EQ(p.realMax, row.max);
        EXPECT_EQ(p.gesture, GestureEngineEvent);
        EXPECT_FALSE(p.exposed);
        EXPECT_TRUE(p.chart);
    }
}

TEST_F(PropertyRegistry, TypedSetsAndTypeMismatches) {
    EXPECT_FALSE(engine.SetProperty<double>(10, 7.5));  // integer property by id: refused
    EXPECT_EQ(engine.GetProperty<int>(10), 5);
    EXPECT_FALSE(engine.SetProperty<double>(std::string("AN_INTEGER"), 7.5));  // by name: refused as well
    EXPECT_EQ(engine.GetProperty<int>(10), 5);
    EXPECT_TRUE(engine.SetProperty<int>(std::string("an_integer"), 7));
    EXPECT_EQ(engine.GetProperty<int>(10), 7);
    EXPECT_FALSE(engine.SetProperty<int>(999, 1));
    EXPECT_NE(engine.TraceText().find("property () not found!"), std::string::npos);
    EXPECT_FALSE(engine.SetProperty<int>(std::string("NO_SUCH"), 1));
    EXPECT_EQ(engine.GetProperty<int>(999), 0);
    EXPECT_EQ(engine.GetProperty<double>(999), 0.0);
    EXPECT_FALSE(engine.GetProperty<bool>(999));
    EXPECT_DOUBLE_EQ(engine.GetProperty<double>(10), 7.0);  // read as another type: converted
}

TEST_F(PropertyRegistry, OutOfRangeValuesAreStoredBySets) {
    EXPECT_TRUE(engine.SetProperty<int>(10, 1000));
    EXPECT_EQ(engine.GetProperty<int>(10), 1000);
}

TEST_F(PropertyRegistry, SinksHearRealChangesOnlyUnderTheExactName) {
    RecordingSink exact, lower;
    engine.RegisterForPropertyChangeEvent("A_SWITCH", &exact);
    engine.RegisterForPropertyChangeEvent("a_switch", &lower);
    engine.ResetPropertyChangedFlags();
    EXPECT_TRUE(engine.SetProperty<bool>(11, true));
    ASSERT_EQ(exact.seen.size(), 1u);
    EXPECT_TRUE(exact.seen[0].boolValue);
    EXPECT_TRUE(engine.SetProperty<bool>(11, true));
    EXPECT_EQ(exact.seen.size(), 1u);
    EXPECT_TRUE(lower.seen.empty());
    engine.EnumerateProperties();
    SEngineProperty p;
    ASSERT_TRUE(engine.GetNextChangedProperty(p));
    EXPECT_EQ(p.id, 11u);
    EXPECT_FALSE(engine.GetNextChangedProperty(p));
}

TEST_F(PropertyRegistry, RegisteringAnIdAgainReplacesIt) {
    engine.SetProperty<double>(RestingMaximumTravel, 0.5);
    engine.RegisterProperty<double>("OTHER", RestingMaximumTravel, 0.25, 0.1, 0.9, "Other.", GestureFlick, true, false);
    SEngineProperty p;
    p.id = RestingMaximumTravel;
    ASSERT_TRUE(engine.GetProperty(p));
    EXPECT_EQ(p.name, "OTHER");
    EXPECT_EQ(p.realValue, 0.25);
    EXPECT_EQ(p.realMin, 0.1);
    EXPECT_EQ(p.description, "Other.");
    EXPECT_FALSE(p.changed);
}

TEST_F(PropertyRegistry, LookupsByNameIgnoreCase) {
    const SEngineProperty* upper = engine.FindProperty("GESTURE_ENGINE_RESTING_FINGERS_CONFIDENCE_INCREMENT");
    const SEngineProperty* lower = engine.FindProperty("gesture_engine_resting_fingers_confidence_increment");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper, lower);
    SEngineProperty record;
    record.name = "a_switch";
    record.type = PropertyInteger;
    EXPECT_FALSE(engine.GetProperty(record));  // type differs
    record.type = PropertyBoolean;
    EXPECT_TRUE(engine.GetProperty(record));
    EXPECT_EQ(record.id, 11u);
}

TEST_F(PropertyRegistry, RecordSetWithAnotherTypeChangesNothingSilently) {
    SEngineProperty record;
    record.id = 10;
    record.type = PropertyReal;
    record.realValue = 3.0;
    engine.ClearTrace();
    EXPECT_FALSE(engine.SetProperty(record));
    EXPECT_EQ(engine.GetProperty<int>(10), 5);
    EXPECT_EQ(engine.TraceText(), "");
}

TEST_F(PropertyRegistry, SinksMaySetFurtherProperties) {
    struct Chain : PropertyChangeSink {
        TestEngine* engine;
        void OnPropertyChange(const SEngineProperty&) override { engine->SetProperty<int>(10, 42); }
    } chain;
    chain.engine = &engine;
    RecordingSink second;
    engine.RegisterForPropertyChangeEvent("A_SWITCH", &chain);
    engine.RegisterForPropertyChangeEvent("AN_INTEGER", &second);
    engine.SetProperty<bool>(11, true);
    ASSERT_EQ(second.seen.size(), 1u);
    EXPECT_EQ(second.seen[0].intValue, 42);
}

TEST_F(PropertyRegistry, RangeCheck) {
    SEngineProperty range = *engine.FindProperty("GESTURE_ENGINE_RESTING_FINGERS_MAXIMUM_TRAVEL");
    SEngineProperty value = range;
    const struct {
        double v;
        bool ok;
    } cases[] = {{1.0 + 5e-12, true}, {1.0 + 2e-11, false}, {-5e-12, true}, {-2e-11, false}, {0.5, true}};
    for (const auto& c : cases) {
        value.realValue = c.v;
        EXPECT_EQ(engine.VerifyPropertyRange(value, range), c.ok) << c.v;
    }
    range.exposed = true;  // a user-level setting is checked all the same
    value.realValue = 50;
    EXPECT_FALSE(engine.VerifyPropertyRange(value, range));
    SEngineProperty integer = *engine.FindProperty("AN_INTEGER");
    integer.intValue = 101;
    EXPECT_FALSE(engine.VerifyPropertyRange(integer, *engine.FindProperty("AN_INTEGER")));
    EXPECT_NE(engine.TraceText().find("Property value: 101 outside allowed range (0 => 100) !"), std::string::npos);
}

TEST_F(PropertyRegistry, EnumerationInAscendingIds) {
    engine.EnumerateProperties();
    SEngineProperty p;
    std::vector<uint32_t> ids;
    while (engine.GetNextProperty(p)) ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 11, 20000, 20001, 20002, 20003, 20004}));
}

} // namespace
} // namespace gesture
