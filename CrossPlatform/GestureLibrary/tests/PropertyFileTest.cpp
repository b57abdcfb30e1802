#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {
namespace {

namespace fs = std::filesystem;

class PropertyFileTest : public ::testing::Test {
protected:
    PropertyFileTest() {
        char pattern[] = "/tmp/gesture-properties-XXXXXX";
        folder = mkdtemp(pattern);
        chars.resize(1 << 20);
        trace = {chars.data(), chars.size(), 0};
        engine->SetTraceBuffer(&trace);
    }
    ~PropertyFileTest() override { fs::remove_all(folder); }

    std::string Trace() const {
        std::string text;
        for (size_t i = 0; i < trace.length; ++i) {
            if (chars[i] == '\0') {
                i += 2;
                continue;
            }
            text += chars[i];
        }
        return text;
    }
    double Real(const char* name) { return engine->Engine().FindProperty(name)->realValue; }
    int Integer(const char* name) { return engine->Engine().FindProperty(name)->intValue; }
    std::string Load(const std::string& body) {
        trace.length = 0;
        engine->LoadPropertiesFromString("<properties>" + body + "</properties>");
        return Trace();
    }

    GestureEnginePtr engine{GestureEngine::CreateEngine(ProductKesho)};
    std::string folder;
    std::vector<char> chars;
    GeFixedString trace;
};

TEST_F(PropertyFileTest, SaveThenLoadGivesTheSameValues) {
    GestureEnginePtr source(GestureEngine::CreateEngine(ProductKesho));
    SEngineProperty p;
    p.name = "ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE";
    p.type = PropertyReal;
    p.realValue = 0.1;
    ASSERT_TRUE(source->SetProperty(p));
    p.name = "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION";
    p.type = PropertyInteger;
    p.intValue = 777;
    ASSERT_TRUE(source->SetProperty(p));
    p.name = "FLICK_GESTURE_ENABLE";
    p.type = PropertyBoolean;
    p.boolValue = false;
    ASSERT_TRUE(source->SetProperty(p));
    const std::string path = folder + "/TarselProperties.xml";
    ASSERT_TRUE(source->SaveProperties(path, true));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    engine->ResetPropertyChangedFlags();
    engine->LoadProperties(path);
    source->EnumerateProperties();
    SEngineProperty expected;
    int compared = 0;
    while (source->GetNextProperty(expected)) {
        const SEngineProperty* loaded = engine->Engine().FindProperty(expected.name);
        ASSERT_NE(loaded, nullptr);
        switch (expected.type) {
        case PropertyReal:
            // Six significant digits in the file, read back at single precision.
            EXPECT_NEAR(loaded->realValue, expected.realValue, 5e-6 * std::max(1.0, std::fabs(expected.realValue)))
                << expected.name;
            break;
        case PropertyInteger:
            EXPECT_EQ(loaded->intValue, expected.intValue) << expected.name;
            break;
        case PropertyBoolean:
            EXPECT_EQ(loaded->boolValue, expected.boolValue) << expected.name;
            break;
        }
        EXPECT_FALSE(loaded->changed);
        ++compared;
    }
    EXPECT_GT(compared, 50);
    EXPECT_EQ(Real("ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE"), static_cast<double>(0.1f));
    EXPECT_NE(Trace().find("  - loading completed.\n"), std::string::npos);
}

TEST_F(PropertyFileTest, SavedFileReadsWithPythonsXmlParser) {
    const std::string path = folder + "/saved.xml";
    ASSERT_TRUE(engine->SaveProperties(path, true));
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "<?xml version=\"1.0\"?>");
    std::string second;
    std::getline(in, second);
    EXPECT_EQ(second, "<properties>");
    std::string third;
    std::getline(in, third);
    EXPECT_EQ(third.substr(0, 5), "\t<!--");
    const std::string script =
        "import sys, xml.etree.ElementTree as ET\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "assert root.tag == 'properties', root.tag\n"
        "names = [p.get('name') for p in root.findall('property')]\n"
        "assert 'KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT' in names\n"
        "print(len(names))\n";
    const std::string scriptPath = folder + "/check.py";
    std::ofstream(scriptPath) << script;
    const std::string command = "/usr/bin/python3 " + scriptPath + " " + path + " > " + folder + "/out.txt";
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3 on this machine";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int count = 0;
    std::ifstream(folder + "/out.txt") >> count;
    engine->EnumerateProperties();
    SEngineProperty p;
    int registered = 0;
    while (engine->GetNextProperty(p)) ++registered;
    EXPECT_EQ(count, registered);
}

TEST_F(PropertyFileTest, StringFormIndentationAndComments) {
    std::string text;
    ASSERT_TRUE(engine->SavePropertiesToXMLString(text, 2, false));
    EXPECT_EQ(text.rfind("<properties>\n  <property name=\"", 0), 0u);
    EXPECT_EQ(text.find("<!--"), std::string::npos);
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    ASSERT_TRUE(engine->SavePropertiesToXMLString(text, 200, true));
    EXPECT_NE(text.find("\n" + std::string(31, ' ') + "<!--Range: "), std::string::npos);
    EXPECT_EQ(text.find(std::string(32, ' ') + "<"), std::string::npos);
    EXPECT_NE(text.find("<!--Range: false, true-->"), std::string::npos);
    EXPECT_NE(text.find("<!--Range: 0 => 10000-->"), std::string::npos);
    // The "-" after each property (XML forbids a comment ending in "-": the writer adds a space).
    EXPECT_NE(text.find("<!--- -->"), std::string::npos);
}

TEST_F(PropertyFileTest, LoadingCases) {
    const struct {
        const char* body;
        const char* name;  // the property to read afterwards
        double expected;
        const char* traceLine;
    } cases[] = {
        // names match regardless of case
        {"<property name='gesture_engine_resting_fingers_maximum_travel' value='0.5'/>",
         "GESTURE_ENGINE_RESTING_FINGERS_MAXIMUM_TRAVEL", 0.5, "      value: 0.5\n"},
        // outside the range: not taken (the 0.5 just loaded stays), the range line is written
        {"<property name='GESTURE_ENGINE_RESTING_FINGERS_MAXIMUM_TRAVEL' value='2'/>",
         "GESTURE_ENGINE_RESTING_FINGERS_MAXIMUM_TRAVEL", 0.5, "Property value: 2 outside allowed range (0 => 1) !\n"},
        {"<property name='KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_DURATION' value='20000'/>",
         "KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_DURATION", 100,
         "Property value: 20000 outside allowed range (0 => 10000) !\n"},
        // not a number, not finite: not taken
        {"<property name='KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT' value='fast'/>",
         "KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT", 5.0, "is not a number"},
        {"<property name='KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT' value='nan'/>",
         "KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT", 5.0, "is not a number"},
        {"<property name='KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT' value='1e999'/>",
         "KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT", 5.0, "is not a number"},
        {"<property name='KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_DURATION' value='12abc'/>",
         "KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_DURATION", 100, "is not a number"},
        // a user-level setting is not range-checked
        {"<property name='ONE_FINGER_PANSCROLL_GESTURE_ENABLE' value='TRUE'/>", "ONE_FINGER_PANSCROLL_GESTURE_ENABLE", 1,
         "      value: true\n"},
        // other children are skipped, unknown names reported
        {"<other name='FLICK_GESTURE_ENABLE' value='false'/><PROPERTY name='NOPE' value='1'/>", "FLICK_GESTURE_ENABLE",
         1, "  - property NOPE is not a registered property!\n"},
    };
    for (const auto& c : cases) {
        const std::string trace = Load(c.body);
        const SEngineProperty* p = engine->Engine().FindProperty(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        const double value = p->type == PropertyReal      ? p->realValue
                             : p->type == PropertyInteger ? p->intValue
                                                          : static_cast<double>(p->boolValue);
        EXPECT_NEAR(value, c.expected, 1e-7) << c.body;
        EXPECT_NE(trace.find(c.traceLine), std::string::npos) << c.body << "\n" << trace;
    }
}

// User-level settings are range-checked like every other property.
TEST_F(PropertyFileTest, OutOfRangeUserLevelValuesAreRefused) {
    GestureEngineImpl& impl = engine->Engine();
    std::vector<SEngineProperty> userLevel;
    impl.EnumerateProperties();
    for (SEngineProperty p; impl.GetNextProperty(p);)
        if (p.exposed && p.type != PropertyBoolean) userLevel.push_back(p);
    ASSERT_FALSE(userLevel.empty());
    for (const SEngineProperty& p : userLevel) {
        const bool real = p.type == PropertyReal;
        const std::string above = real ? std::to_string(p.realMax + 1.0) : std::to_string(int64_t{p.intMax} + 1);
        const std::string below = real ? std::to_string(p.realMin - 1.0) : std::to_string(int64_t{p.intMin} - 1);
        for (const std::string& value : {above, below}) {
            const std::string trace = Load("<property name='" + p.name + "' value='" + value + "'/>");
            const SEngineProperty* now = impl.FindProperty(p.name.c_str());
            if (real)
                EXPECT_EQ(now->realValue, p.realValue) << p.name << " = " << value;
            else
                EXPECT_EQ(now->intValue, p.intValue) << p.name << " = " << value;
            EXPECT_NE(trace.find("outside allowed range"), std::string::npos) << p.name << " = " << value;
        }
    }
}

TEST_F(PropertyFileTest, RejectedDocuments) {
    trace.length = 0;
    engine->LoadPropertiesFromString("<Properties><property name='FLICK_GESTURE_ENABLE' value='false'/></Properties>");
    EXPECT_NE(Trace().find("  - expected: Properties node! Load aborted.\n"), std::string::npos);
    EXPECT_TRUE(engine->Engine().FindProperty("FLICK_GESTURE_ENABLE")->boolValue);
    trace.length = 0;
    engine->LoadPropertiesFromString("<properties><property");
    EXPECT_NE(Trace().find("  - failed to load properties from string!\n"), std::string::npos);
    trace.length = 0;
    engine->LoadProperties(folder + "/missing.xml");
    EXPECT_NE(Trace().find("  - failed to load properties from file: "), std::string::npos);

    const std::string big = folder + "/big.xml";
    {
        std::ofstream out(big);
        out << "<properties>";
        out << std::string((1 << 20) + 10, ' ');
        out << "<property name='FLICK_GESTURE_ENABLE' value='false'/></properties>";
    }
    trace.length = 0;
    engine->LoadProperties(big);
    EXPECT_NE(Trace().find("is larger than"), std::string::npos);
    EXPECT_TRUE(engine->Engine().FindProperty("FLICK_GESTURE_ENABLE")->boolValue);
}

TEST_F(PropertyFileTest, LoadedValuesNeitherMarkChangedNorNotify) {
    struct Sink : PropertyChangeSink {
        void OnPropertyChange(const SEngineProperty&) override { ++calls; }
        int calls = 0;
    } sink;
    engine->Engine().RegisterForPropertyChangeEvent("FLICK_GESTURE_ENABLE", &sink);
    engine->ResetPropertyChangedFlags();
    Load("<property name='FLICK_GESTURE_ENABLE' value='false'/>");
    EXPECT_FALSE(engine->Engine().FindProperty("FLICK_GESTURE_ENABLE")->boolValue);
    EXPECT_EQ(sink.calls, 0);
    engine->EnumerateProperties();
    SEngineProperty p;
    EXPECT_FALSE(engine->GetNextChangedProperty(p));
}

TEST_F(PropertyFileTest, SavedRealsUseSixDigits) {
    SEngineProperty p;
    p.name = "KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT";
    p.type = PropertyReal;
    p.realValue = 1.0 / 3;
    ASSERT_TRUE(engine->SetProperty(p));
    std::string text;
    engine->SavePropertiesToXMLString(text, 0, false);
    EXPECT_NE(text.find("name=\"KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT\" value=\"0.333333\""),
              std::string::npos);
}

} // namespace
} // namespace gesture
