#pragma once
// The plug-in host with its registry over fixture packages: a plug-ins folder and an SDK
// folder in a folder of the test's own (the root its key is trusted up to), a key pair
// made at test time, a recording renderer and a recording agent. Packages are
// written by the tests; `Start` initialises the host and starts its server.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <fstream>
#include <optional>

#include "CrossPlatform/plugin_manager/src/RecordingOverlayVaridivo.h"
#include "CrossPlatform/plugin_manager/tests/ClientProcess.h"
#include "CrossPlatform/plugin_manager/tests/PluginServerFixture.h"
#include "CrossPlatform/plugin_manager/tests/SignedPackages.h"
#include "CrossPlatform/plugin_manager/tests/TrustedKeyFolder.h"
#include "generated/CorvTreePaths.h"
#include "testing/plugins/PluginPackageWriter.h"

namespace plugin_test {

inline constexpr const char* kSignedGUID = "2f4e6a8c-1b3d-4f5a-8c7e-9d0b1a2c3e4f";
inline constexpr const char* kUnsignedGUID = "6c5b4a39-2817-4f6e-9d5c-4b3a29180716";
inline constexpr const char* kOtherApplication = "/opt/painter/bin/painter";

// The agent's side: records what the host asks, answers flags as the agent does (the flags
// file, then "developer_mode" in developer mode) and may refuse to enable a plug-in.
class RecordingEventHandler : public PluginManager::EventHandler {
 public:
  void PluginRegistered(const std::string& path, std::uint32_t processId, const GUID& pluginGUID,
                        bool& enable) override {
    registered.push_back({path, processId, pluginGUID});
    if (refuseEnabling) enable = false;
  }
  void PluginUnregistered(const std::string&, std::uint32_t, const GUID&) override { ++unregisteredCalls; }
  void PluginConnectionLost(const std::string&, std::uint32_t, const GUID&) override { ++unregisteredCalls; }
  void DivertKey(std::int32_t, bool) override {}
  void SetRatchetMode(bool ratchet) override { dialCalls.push_back(ratchet ? "ratchet" : "free wheel"); }
  // The dial task of an event in an application's profile (the empty path: all applications).
  std::string TaskIdForEventAndApplication(std::uint32_t, std::uint32_t, VantorEvent event,
                                           const std::string& path) override {
    const auto found = dialTasks.find({static_cast<int>(event), path});
    return found == dialTasks.end() ? std::string() : found->second;
  }
  void ExecuteTask(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t taskId, VantorEvent event,
                   VantorGestureState state, std::int32_t slot, std::int32_t ratchet, bool fromToolOption) override {
    dialCalls.push_back("execute " + std::to_string(taskId) + " event " + std::to_string(static_cast<int>(event)) +
                        " state " + std::to_string(static_cast<int>(state)) + " slot " + std::to_string(slot) +
                        " ratchet " + std::to_string(ratchet) + (fromToolOption ? " option" : "") + " on " +
                        std::to_string(modelId) + "/" + std::to_string(unitId));
  }
  void ExecuteTask(const GUID& pluginGUID, const std::string& taskName) override {
    executedTasks.push_back(pluginGUID.ToString() + " " + taskName);
  }
  std::vector<ToolOptionEnabled> ToolOptionsEnabledArray(std::uint32_t modelId, std::uint32_t unitId,
                                                         const std::string& path, const std::string& tool) override {
    optionQueries.push_back(std::to_string(modelId) + " " + std::to_string(unitId) + " " + path + " " + tool);
    return toolOptions;
  }
  void SetPluginFlags(const GUID& pluginGUID, std::vector<std::string>& flags) override {
    flags.clear();
    if (!flagsFile.empty() && std::filesystem::exists(flagsFile))
      flags = PluginManager::PluginFlags::ReadFlagsFromJsonFile(pluginGUID, flagsFile);
    if (manager && manager->isDeveloperMode()) flags.push_back("developer_mode");
  }
  void GenericPluginResponse(GUID, GUID, std::string, std::string, std::string) override {}

  struct Registration {
    std::string path;
    std::uint32_t processId;
    GUID pluginGUID;
  };
  std::vector<Registration> registered;
  int unregisteredCalls = 0;
  bool refuseEnabling = false;
  std::string flagsFile;
  PluginManager* manager = nullptr;
  std::vector<ToolOptionEnabled> toolOptions;
  std::vector<std::string> optionQueries;
  std::vector<std::string> executedTasks;
  std::map<std::pair<int, std::string>, std::string> dialTasks;
  std::vector<std::string> dialCalls;  // ratchet modes and dial tasks run, in order
};

class PluginHostTest : public PluginServerTest {
 protected:
  void SetUp() override {
    PluginServerTest::SetUp();
    ASSERT_FALSE(trusted_.path().empty()) << "no folder of the test's own";
    root_ = trusted_.path();
    ::chmod(root_.c_str(), 0755);
    for (const char* folder : {"Plugins", "SDK", "keys"}) {
      std::filesystem::create_directories(root_ + "/" + folder);
      ::chmod((root_ + "/" + folder).c_str(), 0755);
    }
    keys_ = std::make_unique<TestKeyPair>(root_ + "/keys");
    std::filesystem::copy_file(keys_->publicKey, PluginsFolder() + "/public.pem");
    ::chmod((PluginsFolder() + "/public.pem").c_str(), 0644);
    interpreter_ = std::filesystem::canonical("/usr/bin/python3").string();
    handler_.flagsFile = root_ + "/flags.json";
    handler_.manager = manager_.get();
    impl().SetKeyTrust(trusted_.keyTrust());
    impl().SetRendererFactory([this](IVaridivoCallback&) {
      auto renderer = std::make_unique<RecordingOverlayVaridivo>();
      renderer_ = renderer.get();
      return renderer;
    });
  }
  void TearDown() override { PluginServerTest::TearDown(); }

  std::string PluginsFolder() const { return root_ + "/Plugins"; }
  std::string SDKFolder() const { return root_ + "/SDK"; }
  void Write(const std::string& path, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // A version 2 package serving `application`, with a tools file for the dial keyboard;
  // `info` members are merged over the defaults.
  std::string WritePackage(const std::string& folder, const std::string& guid, const std::string& name,
                           const std::string& application, const nlohmann::json& tools = ToolsOf("Brush", "Size"),
                           const nlohmann::json& infoMembers = nlohmann::json::object()) const {
    return writePluginPackage(folder, {guid, name, application, {application}, "1.2.3", infoMembers,
                                       {{"6b350", tools.dump()}}})
        .string();
  }
  static nlohmann::json ToolsOf(const std::string& tool, const std::string& option) {
    return {{"tools", {{{"name", tool}, {"tool_options", {{{"name", option}, {"enabled", true}}}}}}}, {"tasks", nlohmann::json::array()}};
  }
  void Sign(const std::string& package) const { SignPackageFolder(*keys_, package); }
  // The usual pair: a signed package in the plug-ins folder and an unsigned one in the SDK
  // folder, both serving the client's interpreter.
  void WriteUsualPackages() {
    Sign(WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", interpreter_));
    WritePackage(SDKFolder(), kUnsignedGUID, "Doodler", interpreter_);
    Write(handler_.flagsFile, std::string(R"({"global": ["beta"], ")") + kSignedGUID + R"(": ["dial"]})");
  }
  void Initialize() { manager_->Initialize(PluginsFolder(), &handler_, SDKFolder()); }
  void Start() {
    Initialize();
    StartListening();
  }

  // A registering client (the Python plug-in), run as the test's user or through setpriv.
  std::unique_ptr<ClientProcess> Client(const std::string& guid, std::vector<std::string> options = {},
                                        std::vector<std::string> prefix = {}) const {
    std::vector<std::string> argv = std::move(prefix);
    argv.insert(argv.end(), {"/usr/bin/python3", CORV_SOURCE_DIR "/CrossPlatform/plugin_manager/tests/registering_plugin.py",
                             "--port", std::to_string(port_), "--guid", guid});
    argv.insert(argv.end(), options.begin(), options.end());
    return std::make_unique<ClientProcess>(argv);
  }
  // Steps the main loop until the client printed the line `times` times.
  bool PumpUntilLine(const ClientProcess& client, const std::string& line, std::size_t times = 1) {
    return PumpUntil([&] { return client.Count(line) >= times; });
  }
  // The JSON of the client's received frames.
  static std::vector<nlohmann::json> Frames(const ClientProcess& client) {
    std::vector<nlohmann::json> frames;
    for (const std::string& text : client.After("received ")) frames.push_back(nlohmann::json::parse(text));
    return frames;
  }

  TrustedKeyFolder trusted_;
  std::string root_;
  std::unique_ptr<TestKeyPair> keys_;
  std::string interpreter_;
  RecordingEventHandler handler_;
  RecordingOverlayVaridivo* renderer_ = nullptr;
};

}  // namespace plugin_test
