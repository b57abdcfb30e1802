#pragma once
// The host with a global package and one plug-in package for the dial keyboard, the
// plug-in registered for its application (a record that writes what it is sent into the
// agent's journal, so the order between the plug-in and the agent shows) and in front.
// Dial reports go in through the facade, as the dial's feature implementation sends them;
// the confirm-end window passes on the fixture's fake clock.

#include "CrossPlatform/plugin_manager/src/CAdobeIllustratorGarbageCollector.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPlugin.h"
#include "CrossPlatform/plugin_manager/tests/PluginHostFixture.h"

namespace plugin_test {

inline constexpr const char* kGlobalGUID = "95a7c72d-86dd-4e81-90f5-7e7c9cb2c472";
inline constexpr const char* kSketcher = "/opt/sketcher/bin/sketcher";
inline constexpr std::uint32_t kDialModel = 0x6B350;
inline constexpr std::uint32_t kDialUnit = 0x1A2B3C4D;
inline constexpr std::uint32_t kMouseModel = 0x6B023;

using Journal = std::vector<std::string>;
using VantorEvent = PluginManager::EventHandler::VantorEvent;

class JournalRegisteredPlugin : public RegisteredPlugin {
 public:
  JournalRegisteredPlugin(PluginMessageSender& sender, Journal& journal, const std::string& guid, std::uint32_t pid,
                          const std::string& path)
      : RegisteredPlugin(sender, host_clock::MonotonicMilliseconds, GUID::FromString(guid), GUID::FromRandom(), pid,
                         path),
        journal_(journal) {}
  void TouchEvent(bool touched, std::uint32_t, std::uint32_t, const std::string& task) override {
    journal_.push_back(std::string("plugin touch ") + (touched ? "start " : "stop ") + task);
  }
  void TurnEvent(std::uint32_t, std::uint32_t, const std::string& task, std::int32_t delta, std::int32_t ratchet,
                 const std::string& tool, const std::string& option) override {
    journal_.push_back("plugin turn " + task + " " + std::to_string(delta) + " " + std::to_string(ratchet) + " " +
                       tool + " " + option);
  }
  void ThumbwheelTurnEvent(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t featureId,
                           const std::string& task, PluginManager::GestureState state, std::int32_t delta,
                           bool ratchet) override {
    journal_.push_back("plugin thumbwheel " + std::to_string(modelId) + "/" + std::to_string(unitId) + " " +
                       std::to_string(featureId) + " " + task + " state " +
                       std::to_string(static_cast<int>(state)) + " delta " + std::to_string(delta) +
                       (ratchet ? " ratchet" : ""));
  }
  void ButtonEvent(std::uint32_t, std::uint32_t, const std::string& task, PluginManager::ButtonState state) override {
    journal_.push_back("plugin button " + task + " " + std::to_string(static_cast<int>(state)));
  }

 private:
  Journal& journal_;
};

class CollectionRecorder : public CAdobeIllustratorGarbageCollector::Collector {
 public:
  void startGarbageCollectionTimer() override {}
  void stopGarbageCollectionTimer() override {}
  void performGarbageCollection(const std::string& path) override { collected.push_back(path); }
  std::vector<std::string> collected;
};

class DialHostTest : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    manager_->SetIllustratorCollector(collector_);
    Sign(WritePackage(PluginsFolder(), kGlobalGUID, "Global", "/opt/corvane/global", GlobalTools()));
    const std::string sketcher = WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", kSketcher, SketcherTools());
    Write(sketcher + "/Manifest/tools_6b023.json", SketcherTools().dump());
    Write(sketcher + "/Manifest/defaults_6b023.json", R"({"control_ids": []})");
    Sign(sketcher);
    Initialize();
    plugin_ = std::make_shared<JournalRegisteredPlugin>(impl(), journal(), kSignedGUID, 10, kSketcher);
    impl().RegisteredPlugins().Append(plugin_);
    plugin_->SetCurrentToolId("Brush");
    plugin_->SetToolOption("Brush", "Size");
    manager_->ApplicationDidGoToForeground(kSketcher, 10);
    renderer_->Clear();
  }

  // Tasks of the global package: two turns (one in ratchet mode), a press-and-turn.
  static nlohmann::json GlobalTools() {
    return {{"tools", nlohmann::json::array()},
            {"tasks",
             {{{"name", "volume"}, {"mac_id", 200}, {"ratchet_enabled", false}},
              {{"name", "scroll"}, {"mac_id", 201}, {"ratchet_enabled", true}},
              {{"name", "zoom"}, {"mac_id", 202}, {"ratchet_enabled", false}}}}};
  }
  // The plug-in's tools: the brush's size in ratchet mode, its flow run by the agent; a
  // text tool; tasks of the dial and of the mouse's thumbwheel.
  static nlohmann::json SketcherTools() {
    const auto option = [](const char* name, bool ratchet) {
      return nlohmann::json{{"name", name}, {"enabled", true}, {"ratchet_enabled", ratchet}};
    };
    nlohmann::json flow = option("Flow", false);
    flow["builtin_action"] = true;
    flow["task"] = "brushflow";
    return {{"tools",
             {{{"name", "Brush"}, {"tool_options", {option("Size", true), flow}}},
              {{"name", "typeCreateOrEditTool"}, {"tool_options", {option("textSize", false), option("leading", true)}}}}},
            {"tasks",
             {{{"name", "changetoolvalue"}, {"mac_id", 1}, {"ratchet_enabled", false}},
              {{"name", "brushflow"}, {"mac_id", 77}, {"ratchet_enabled", false}},
              {{"name", "undo"}, {"mac_id", 5}, {"ratchet_enabled", false}},
              {{"name", "pan"}, {"mac_id", 30}, {"thumbwheel_factor", 50}},
              {{"name", "nudge"}, {"mac_id", 31}, {"thumbwheel_factor", 0}},
              {{"name", "zoomwheel"}, {"mac_id", 32}}}}};
  }

  Journal& journal() { return handler_.dialCalls; }
  void Profile(VantorEvent event, const std::string& path, const std::string& task) {
    handler_.dialTasks[{static_cast<int>(event), path}] = task;
  }

  // Raw dial reports.
  using Report = PluginManager::VantorEventData;
  static Report Touch() { return Report{.touch = 1}; }
  static Report Lift() { return Report{.touch = 3}; }
  static Report Turn(std::uint8_t rotation, std::int32_t slot, std::int32_t ratchet = 0, std::int32_t speed = 0) {
    return Report{.rotation = rotation, .slot = slot, .ratchet = ratchet, .speed = speed};
  }
  static Report Press(std::uint8_t press) { return Report{.press = press}; }
  static Report TapReport() { return Report{.tap = 1}; }
  void Send(const Report& report) { manager_->Feature4600Event(kDialModel, kDialUnit, report); }
  void Send(std::initializer_list<Report> reports) {
    for (const Report& report : reports) Send(report);
  }
  // Touch, then turns past the rotate threshold: the rotation's start.
  void StartRotation(std::int32_t slot = 10, std::int32_t ratchet = 1) { Send({Touch(), Turn(1, 1), Turn(2, slot, ratchet)}); }
  // Stop and lift, then the confirmation window runs out.
  void EndRotation() {
    Send({Turn(3, 0), Lift()});
    loop_.advance(VantorStateMachine::kConfirmEndWindow);
  }
  std::vector<std::uint32_t> RendererTypes() const {
    std::vector<std::uint32_t> types;
    for (const auto& call : renderer_->CallsOf("dispatch")) types.push_back(call.request.type);
    return types;
  }

  std::shared_ptr<JournalRegisteredPlugin> plugin_;
  std::shared_ptr<CollectionRecorder> collector_ = std::make_shared<CollectionRecorder>();
};

}  // namespace plugin_test
