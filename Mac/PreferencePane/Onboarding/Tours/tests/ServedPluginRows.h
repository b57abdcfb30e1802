#pragma once
// The shared fake agent (the real settings-interface server on a private bus) with plug-in
// profile rows of a test's own: rows per model, each application path a row, white list,
// publishers and developer mode as the test sets them; and the window's link to it, which the
// tours are handed.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/Neighbours.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"
#include "testing/agent/ServedAgent.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"

namespace onboarder::tours::testing {

class ScriptedPluginRows final : public agent::PluginHost {
 public:
  struct Row {
    std::uint32_t modelId;
    std::string guid, path, name;
  };
  std::vector<Row> rows;
  std::set<std::string> whiteListed;
  std::map<std::string, std::string> publishers;
  bool developerMode = false;

  std::optional<ProfileInfo> pluginProfileInfoAtIndex(std::int32_t index, std::uint32_t modelId) override {
    std::int32_t at = 0;
    for (const Row& row : rows)
      if (row.modelId == modelId && at++ == index) return ProfileInfo{row.guid, row.path, row.name};
    return std::nullopt;
  }
  std::optional<ProfileInfo> pluginApplicationProfile(const std::string& guid, std::int32_t index) override {
    std::int32_t at = 0;
    for (const Row& row : rows)
      if (row.guid == guid && at++ == index) return ProfileInfo{row.guid, row.path, row.name};
    return std::nullopt;
  }
  std::string pluginGalleryPath(const std::string& guid) override { return "/nonexistent/gallery/" + guid; }
  bool isWhiteListedPluginGUID(const std::string& guid) override { return whiteListed.count(guid) > 0; }
  std::string publisherNameForPluginGUID(const std::string& guid) override {
    auto it = publishers.find(guid);
    return it == publishers.end() ? std::string() : it->second;
  }
  std::string versionForPluginGUID(const std::string&) override { return "1.0.0"; }
  bool isDeveloperMode() override { return developerMode; }
};

// The agent on its private bus and the window's link to it.
struct ServedPluginRows {
  ServedPluginRows()
      : rows(std::make_shared<ScriptedPluginRows>()),
        agent(bus.address(), nullptr, [this](agent::Neighbours& n) { n.plugins = rows; }),
        paneBus(loop, bus.address(), corv::testing::patience()),
        hostDefaults("com.corvane.brivel", folder / "defaults"),
        link(prefpane::QBUIDaemonInterface::Context{&loop, &paneBus, &hostDefaults,
                                                    folder / "com.corvane.manager.daemon.plist"}) {
    // Made as the window's is, before its tours ask the agent.
    prefpane::testing::linkedProxyOf(loop, link);
  }

  ipc::testing::PrivateBus bus;
  std::shared_ptr<ScriptedPluginRows> rows;
  agent::testing::ServedAgent agent;
  corv::testing::TempDir folder;
  runloop::ManualRunLoop loop;
  prefpane::DBusAgentBus paneBus;
  defaults::UserDefaults hostDefaults;
  prefpane::QBUIDaemonInterface link;
};

}  // namespace onboarder::tours::testing
