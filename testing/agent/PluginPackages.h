#pragma once
// Plug-in packages written at test time into a temporary folder and served by the plug-in
// host over it (the packages are not signed, so the host runs in developer mode, which
// finds packages of its development folder by their application paths). The feature
// services it gives ask the host the device objects' questions (QBPluginHost); those of
// manifestPaths() also find manifests where the host does.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "Mac/Daemon/plugins/PluginManagerDeviceQueries.h"
#include "Mac/Daemon/plugins/PluginManagerServerQueries.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace plugin_fixture {

// Manifests of one package: file name ("info.json", "tools_6b025.json", ...) to JSON text.
using Manifests = std::map<std::string, std::string>;

// The feature services' manifest paths, answered by the host.
class HostManifestPaths : public agent_testing::TestFeatureServices {
 public:
  HostManifestPaths(runloop::RunLoop& loop, agent::PluginHost& host) : TestFeatureServices(loop), host_(host) {}
  std::optional<std::string> manifestFilePath(std::uint32_t modelId, const std::string& manifestName,
                                              const std::string& guid) override {
    return host_.manifestFilePath(modelId, manifestName, guid);
  }

 private:
  agent::PluginHost& host_;
};

class PluginPackages {
 public:
  // The host's jobs wait on a loop of the fixture's own, which no one turns.
  PluginPackages() : PluginPackages(ownLoop_) {}
  // The host's jobs run on `mainLoop`, the test's main loop, which outlives the fixture.
  explicit PluginPackages(runloop::RunLoop& mainLoop) : loop_(mainLoop) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-packages-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for plug-in packages");
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/Plugins");
  }
  ~PluginPackages() { std::filesystem::remove_all(root_); }
  PluginPackages(const PluginPackages&) = delete;
  PluginPackages& operator=(const PluginPackages&) = delete;

  // Writes a package's manifests (before start()).
  void add(const std::string& guid, const Manifests& manifests) {
    std::filesystem::create_directories(manifestFolder(guid));
    for (const auto& [name, text] : manifests) std::ofstream(manifestFolder(guid) + name) << text;
  }
  std::string manifestFolder(const std::string& guid) const { return root_ + "/SDK/" + guid + "/Manifest/"; }

  // Starts the host over the packages; `host` stands for the device objects' view of it
  // (a recording one, say), made over the host's facade.
  void start(std::shared_ptr<QBPluginHost> host = nullptr) {
    manager_.Initialize(root_ + "/Plugins", nullptr, root_ + "/SDK");
    manager_.EnableDeveloperMode(true);
    host_ = host ? std::move(host) : std::make_shared<agent::PluginManagerDeviceQueries>(manager_);
  }
  // The host start() made or was given, for device doubles handed it directly, and for the
  // device objects a test wires with it (after start()).
  QBPluginHost& host() const { return *host_; }
  std::shared_ptr<QBPluginHost> sharedHost() const { return host_; }
  // Feature services that find manifests where that host does (they do not outlive the
  // fixture; after start()).
  std::shared_ptr<QBFeatureServices> manifestPaths() { return std::make_shared<HostManifestPaths>(loop_, server_); }

  PluginManager& manager() { return manager_; }
  agent::PluginManagerServerQueries& server() { return server_; }

 private:
  std::string root_;
  runloop::ManualRunLoop ownLoop_;
  runloop::RunLoop& loop_;  // the host's main loop
  PluginManager manager_{host_clock::MonotonicMilliseconds, loop_};
  agent::PluginManagerServerQueries server_{manager_};
  std::shared_ptr<QBPluginHost> host_;
};

// A version 2 info.json naming the package's application.
inline std::string infoManifest(const std::string& guid, const std::string& name, const std::string& applicationPath,
                                const std::string& macParams = "[]") {
  return R"({"GUID": ")" + guid + R"(", "info": {"name": ")" + name + R"(", "api_version": "2.0", "mac_paths": [{"path": ")" +
         applicationPath + R"("}], "mac_params": )" + macParams + "}}";
}

}  // namespace plugin_fixture
