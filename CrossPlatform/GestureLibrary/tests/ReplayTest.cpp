// Replays every finger script of testing/gestures/<product>/ through its
// product's engine, checks the invariants and compares the result lines with
// the golden file beside the script (CORV_UPDATE_GOLDEN=1 rewrites them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CrossPlatform/GestureLibrary/replay/GestureReplay.h"

namespace gesture::replay {
namespace {

namespace fs = std::filesystem;

const struct {
    const char* folder;
    eProductId product;
} kProducts[] = {{"ravik", ProductRavik},
                 {"doltra", ProductDoltra},
                 {"kesho", ProductKesho},
                 {"vunel", ProductVunel},
                 {"quibor", ProductQuibor}};

fs::path ScriptsFolder() {
    // ctest hands the source folder in; run by hand, the test finds it where it was built.
    const char* source = std::getenv("CORV_SOURCE_DIR");
    return fs::path(source != nullptr ? source : CORV_BUILT_SOURCE_DIR) / "testing" / "gestures";
}

TEST(GestureReplay, ScriptsMatchTheirGoldenFiles) {
    const bool update = std::getenv("CORV_UPDATE_GOLDEN") != nullptr;
    int replayed = 0;
    for (const auto& product : kProducts) {
        const fs::path folder = ScriptsFolder() / product.folder;
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".jsonl") continue;
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path());
            FingerScript script;
            std::string error;
            ASSERT_TRUE(ParseFingerScript(in, script, error)) << error;
            const ReplayOutcome outcome = Replay(product.product, script);
            EXPECT_TRUE(outcome.violations.empty()) << outcome.violations.front();
            EXPECT_GT(outcome.frames, 0u);
            std::string text;
            for (const auto& line : outcome.lines) text += line + "\n";
            fs::path golden = entry.path();
            golden.replace_extension(".golden");
            if (update) {
                std::ofstream(golden) << text;
            } else {
                std::ifstream g(golden);
                ASSERT_TRUE(g) << "missing " << golden;
                const std::string expected((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>());
                EXPECT_EQ(text, expected);
            }
            ++replayed;
        }
    }
    EXPECT_GE(replayed, 25);
}

TEST(GestureReplay, MalformedScriptsAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{\"time\": 1}\nnot json\n", "line 2: not JSON"},
        {"{\"fingers\": []}\n", "line 1: a frame needs a non-negative integer \"time\""},
        {"{\"time\": 5, \"fingers\": [{\"id\": 1, \"x\": 0.5}]}\n", "line 1: a finger needs \"id\", \"x\" and \"y\""},
        {"{\"time\": 5, \"mouse\": [1]}\n", "line 1: \"mouse\" is [dx, dy]"},
        {"{\"time\": 5, \"set\": [1]}\n", "line 1: \"set\" is an object of property names and values"},
        {"{\"device_clock\": \"soon\"}\n", "line 1: \"device_clock\" is a 32-bit unsigned number"},
        {"{\"time\": 5, \"set\": {\"A\": \"x\"}}\n", "line 1: the value of \"A\" is not a number or a bool"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        FingerScript script;
        std::string error;
        EXPECT_FALSE(ParseFingerScript(in, script, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(GestureReplay, SettingsApplyBeforeTheirFrameAndUnknownNamesAreViolations) {
    std::istringstream in("{\"time\": 5, \"set\": {\"FLICK_ONE_FINGER_ENABLED\": true, \"NO_SUCH_THING\": 1}}\n");
    FingerScript script;
    std::string error;
    ASSERT_TRUE(ParseFingerScript(in, script, error)) << error;
    ASSERT_EQ(script.frames.size(), 1u);
    ASSERT_EQ(script.frames[0].settings.size(), 2u);
    EXPECT_EQ(script.frames[0].settings[0].value, 1.0);
    const ReplayOutcome outcome = Replay(ProductDoltra, script);
    ASSERT_EQ(outcome.violations.size(), 1u);
    EXPECT_EQ(outcome.violations[0], "no property NO_SUCH_THING");
}

TEST(GestureReplay, AgentCallbacksComeWhenTheRequestedDelayRunsOutBeforeTheNextReport) {
    // A one-finger tap on the Vunel touchpad waits 150 ms with the finger lifted before it is reported.
    const std::string tap =
        "{\"time\": 1000, \"fingers\": [{\"id\": 1, \"x\": 0.5, \"y\": 0.5}]}\n"
        "{\"time\": 1050, \"fingers\": []}\n"
        "{\"time\": 3000, \"fingers\": []}\n";
    auto replay = [](const std::string& text) {
        std::istringstream in(text);
        FingerScript script;
        std::string error;
        EXPECT_TRUE(ParseFingerScript(in, script, error)) << error;
        return Replay(ProductVunel, script);
    };
    const ReplayOutcome plain = replay(tap);
    const ReplayOutcome agent = replay("{\"agent_callbacks\": true}\n" + tap);
    auto count = [](const ReplayOutcome& o, const std::string& text) {
        size_t n = 0;
        for (const auto& line : o.lines) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(plain, " callback points:"), 0u);
    EXPECT_GE(count(agent, " callback points:"), 1u);
    // The tap starts in the callback 150 ms after the lift, not at the next real report 2 s later.
    const auto started = std::find_if(agent.lines.begin(), agent.lines.end(), [](const std::string& line) {
        return line.find("GestureTapClick gestureStarted") != std::string::npos;
    });
    ASSERT_NE(started, agent.lines.end());
    ASSERT_NE(started, agent.lines.begin());
    EXPECT_EQ(std::prev(started)->rfind("frame 3 t=1200 callback points:", 0), 0u) << *std::prev(started);
    EXPECT_TRUE(agent.violations.empty());
}

} // namespace
} // namespace gesture::replay
