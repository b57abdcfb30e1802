// The registry as a part of its own: everything it asks of its host goes through the
// services it is given. A fake host records the calls and keeps the handed-over jobs until
// the test runs them; no server runs and no package is installed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CrossPlatform/plugin_manager/src/OverlayBinding.h"
#include "CrossPlatform/plugin_manager/src/PluginActivation.h"
#include "CrossPlatform/plugin_manager/src/PluginHostState.h"
#include "CrossPlatform/plugin_manager/src/PluginRegistry.h"
#include "CrossPlatform/plugin_manager/src/ToolState.h"

namespace plugin_test {
namespace {

// Checks the registry against a fake host, with the real state, overlay, tool and activation
// objects wired around it. Calls the registry or tool state makes on the host land as text in one
// list, while the work they hand over waits in a second list. A test can therefore look at the
// state before that work has run, call RunAll, and look again. One test follows a native plug-in
// through registering and unregistering, the other a disconnect whose effect comes only with the
// job.
class NoEvents : public PluginManager::INativePlugin::Events {
 public:
  void ToolChanged(const GUID&, const std::string&) override {}
  void ToolOptionUpdated(const GUID&, const GUID&, const std::string&, const std::string&,
                         const std::string&) override {}
  void HandleGenericResponseMessage(const GenericResponseMessage&) override {}
  void HandleToolChangeMessage(const ToolChangeMessage&) override {}
  void HandleToolUpdateMessage(const ToolUpdateMessage&) override {}
  void HandleDisconnect(const GUID&) override {}
  void HandleGetPluginFlags(const GUID&, std::vector<std::string>&) override {}
};

// One object serves as both service interfaces, so calls from the registry and from the tool state
// share a single list in the order they were made.
class FakeHost : public PluginRegistryServices, public ToolStateServices {
 public:
  void AddConnection(const GUID&, const ConnectionHandle&) override { calls.push_back("AddConnection"); }
  void CloseConnection(const ConnectionHandle&, std::uint16_t, const std::string& reason) override {
    calls.push_back("CloseConnection " + reason);
  }
  void SendMessageToPlugin(const GUID&, const std::string&) override { calls.push_back("SendMessageToPlugin"); }
  // Forwards with an empty `ended`, so a job is recorded once whichever overload was called.
  void HandOver(HandOverJob job, std::function<void()> body) override { HandOver(job, std::move(body), {}); }
  void HandOver(HandOverJob job, std::function<void()> body, std::function<void()> ended) override {
    calls.push_back(std::string("HandOver ") + HandOverJobName(job));
    // `ended` runs after `body`, and either may be empty: calling an empty std::function would
    // throw.
    jobs.push_back([body = std::move(body), ended = std::move(ended)] {
      if (body) body();
      if (ended) ended();
    });
  }
  PluginManager::INativePlugin::Events& NativePluginEvents() override { return events; }
  void RunAll() {
    // The list is moved out before the loop because a running job may hand over another. That one
    // is added to the emptied `jobs` and waits for the next RunAll, instead of growing the vector
    // being iterated.
    auto held = std::move(jobs);
    jobs.clear();
    for (auto& job : held) job();
  }

  NoEvents events;
  std::vector<std::string> calls;
  std::vector<std::function<void()>> jobs;
};

class SilentNativePlugin : public PluginManager::INativePlugin {
 public:
  void SetSessionGUID(const GUID& sessionGUID) override { session = sessionGUID; }
  void ButtonEvent(std::uint32_t, std::uint32_t, const std::string&, PluginManager::ButtonState) override {}
  void TouchEvent(std::uint32_t, std::uint32_t, bool, const std::string&, const std::string&) override {}
  void TurnEvent(std::uint32_t, std::uint32_t, const std::string&, std::int32_t, std::int32_t, const std::string&,
                 const std::string&) override {}
  void ThumbwheelTurnEvent(std::uint32_t, std::uint32_t, std::uint32_t, const std::string&, PluginManager::GestureState,
                           std::int32_t) override {}
  void ToolOptionUpdated(std::uint32_t, std::uint32_t, const std::string&, const std::string&) override {}
  GUID session = GUID::Empty();
};

class PluginRegistryServicesTest : public ::testing::Test {
 protected:
  const GUID pluginGUID = GUID::FromString("1b2c3d4e-0000-4000-8000-00000000a002");
  const std::string path = "/opt/made-up-notes/notes";
  // Members are built in declaration order and destroyed in reverse, so each object must stay
  // below the ones its initializer names.
  PluginHostState state{host_clock::MonotonicMilliseconds};
  FakeHost host;
  OverlayBinding overlay{state};
  ToolState tools{state, host};
  PluginActivation activation{state, overlay, tools};
  PluginRegistry registry{state, host, overlay, tools, activation};
  // The registration owns the native plug-in handed to it.
  SilentNativePlugin* native = new SilentNativePlugin;
};

TEST_F(PluginRegistryServicesTest, ANativePluginHearsFromTheHostItsServicesName) {
  ASSERT_TRUE(registry.RegisterNativePlugin(pluginGUID, path, native));
  // Compares addresses: the plug-in must hold the host's own events object, not another of the
  // same type.
  EXPECT_EQ(native->GetEvents(), &host.events);
  const auto registered = state.registeredPlugins.FindByPluginGUID(pluginGUID);
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->SessionGUID(), native->session);
  EXPECT_EQ(registered->ExecutablePath(), path);
  // NativePluginEvents leaves no entry, so an empty list means registering opened no connection,
  // sent no message and handed over no job.
  EXPECT_TRUE(host.calls.empty());

  EXPECT_TRUE(registry.UnregisterNativePlugin(pluginGUID));
  EXPECT_FALSE(state.registeredPlugins.FindByPluginGUID(pluginGUID));
  EXPECT_FALSE(registry.UnregisterNativePlugin(pluginGUID));
}

TEST_F(PluginRegistryServicesTest, ADisconnectMarksTheToolUnsupportedWhenItsHandedOverJobRuns) {
  ASSERT_TRUE(registry.RegisterNativePlugin(pluginGUID, path, native));
  const auto registered = state.registeredPlugins.FindByPluginGUID(pluginGUID);
  ASSERT_TRUE(registered);
  // A starting value other than "Unsupported" makes the job's change visible.
  registered->SetCurrentToolId("pen");

  registry.HandleDisconnect(registered->SessionGUID());
  // Comparing the whole list also proves that the disconnect made no second recorded call.
  EXPECT_EQ(host.calls, std::vector<std::string>{std::string("HandOver ") + HandOverJobName(HandOverJob::Disconnect)});
  EXPECT_EQ(registered->CurrentToolId(), "pen");
  host.RunAll();
  // The test's own pointer keeps the registration readable here, whether or not the job took it
  // off the list.
  EXPECT_EQ(registered->CurrentToolId(), "Unsupported");
}

}  // namespace
}  // namespace plugin_test
