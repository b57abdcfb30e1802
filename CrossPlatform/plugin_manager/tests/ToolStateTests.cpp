// The tool state as a part of its own: its host hands in the shared state and the
// hand-over to the main thread; here a fake host keeps the handed-over jobs until the test
// runs them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/PluginHostState.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPlugin.h"
#include "CrossPlatform/plugin_manager/src/ToolState.h"
#include "CrossPlatform/plugin_manager/tests/RecordingMessageSender.h"

namespace plugin_test {
namespace {

class HeldHandOvers : public ToolStateServices {
 public:
  void HandOver(HandOverJob job, std::function<void()> body) override { jobs.emplace_back(job, std::move(body)); }
  void RunAll() {
    auto held = std::move(jobs);
    jobs.clear();
    for (auto& [job, body] : held) body();
  }
  std::vector<std::pair<HandOverJob, std::function<void()>>> jobs;
};

class ToolStateTest : public ::testing::Test {
 protected:
  ToolStateTest() {
    state.registeredPlugins.Append(plugin);
    plugin->SetCurrentToolId("brush");
  }

  const GUID pluginGUID = GUID::FromString("1b2c3d4e-0000-4000-8000-00000000a001");
  const GUID sessionGUID = GUID::FromString("1b2c3d4e-0000-4000-8000-00000000b001");
  const std::string path = "/opt/made-up-paint/paint";
  RecordingMessageSender sender;
  std::shared_ptr<RegisteredPlugin> plugin =
      std::make_shared<RegisteredPlugin>(sender, host_clock::MonotonicMilliseconds, pluginGUID, sessionGUID, 4242,
                                         path);
  PluginHostState state{host_clock::MonotonicMilliseconds};
  HeldHandOvers host;
  ToolState tools{state, host};
};

TEST_F(ToolStateTest, AToolChangeTakesEffectWhenItsHandedOverJobRuns) {
  tools.HandleToolChangeMessage(ToolChangeMessage(sessionGUID, "eraser"));
  ASSERT_EQ(host.jobs.size(), 1u);
  EXPECT_EQ(host.jobs[0].first, HandOverJob::ToolChange);
  EXPECT_EQ(plugin->CurrentToolId(), "brush");
  host.RunAll();
  EXPECT_EQ(plugin->CurrentToolId(), "eraser");
}

TEST_F(ToolStateTest, AToolChangeOfAnUnknownSessionChangesNoPlugin) {
  tools.HandleToolChangeMessage(ToolChangeMessage(GUID::FromString("1b2c3d4e-0000-4000-8000-00000000b0ff"), "eraser"));
  host.RunAll();
  EXPECT_EQ(plugin->CurrentToolId(), "brush");
}

TEST_F(ToolStateTest, AToolOptionIsSetForTheForegroundApplicationsPluginOnly) {
  EXPECT_FALSE(tools.SetToolOption("brush", "size"));
  EXPECT_EQ(plugin->CurrentToolOption("brush"), "");
  state.foregroundPath = path;
  state.foregroundProcessId = 4242;
  EXPECT_TRUE(tools.SetToolOption("brush", "size"));
  EXPECT_EQ(plugin->CurrentToolOption("brush"), "size");
}

TEST(ToolStateTools, UnsupportedIsRecognisedInAnyCaseAndOnlyWhole) {
  const std::pair<const char*, bool> cases[] = {
      {"Unsupported", true}, {"unsupported", true}, {"UNSUPPORTED", true},  {"Unsupporte", false},
      {"Unsupported ", false}, {"", false},         {"Unsupportedx", false}, {"brush", false},
  };
  for (const auto& [tool, unsupported] : cases) EXPECT_EQ(ToolState::IsUnsupportedTool(tool), unsupported) << tool;
}

}  // namespace
}  // namespace plugin_test
