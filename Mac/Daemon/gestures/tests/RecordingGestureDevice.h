/*
 * Stands between gesture code and a test: the test sets the public fields, the overrides answer
 * from them, and calls with an outside effect append a line to the Journal, which the test drains
 * with take(). Some setters, such as those for properties and the overlay flag, change a field
 * without a line, so a test reads the field instead. Helpers that a test does not hand in fall
 * back to the device's own private ones or to null. Nothing is locked, so device and journal
 * belong to one thread.
 */
#pragma once
// A device object double for the gesture code: settings, profiles and properties held in
// memory, every call the handlers make written to a journal as a short line.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/gestures/GestureDevice.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"

namespace gesturetest {

using Lines = std::vector<std::string>;

// Everything recorded, in order, as short text lines.
struct Journal {
  Lines lines;
  // While this is false, lines are dropped, not kept back, so switching it on again does not bring
  // them back.
  bool enabled = true;
  void add(std::string line) {
    if (enabled) lines.push_back(std::move(line));
  }
  // The swap leaves the journal empty, so the next call returns just what was recorded since this
  // one.
  Lines take() {
    Lines out;
    out.swap(lines);
    return out;
  }
};

class RecordingDevice : public GestureDevice {
 public:
  // Loop and journal are held by reference and must outlive the device.
  RecordingDevice(runloop::RunLoop& loop, Journal& journal) : loop_(loop), journal_(journal) {}

  runloop::RunLoop& loop() const override { return loop_; }
  std::uint32_t modelId() const override { return 0x4099; }
  std::uint32_t unitId() const override { return 0x1234abcd; }
  std::uint32_t extendedModelId() const override { return 0; }
  int deviceType() const override { return type; }
  std::optional<plist::Dictionary> currentDeviceSettings() const override { return settings; }
  // Merges: keys missing from preferences keep their stored value, so sending DPISwitchToggle=1
  // leaves a trackingSpeed of 40 alone. The journal line names no keys; a test reads settings for
  // the values.
  void updateCurrentDeviceSettings(const plist::Dictionary& preferences) override {
    if (!settings) settings = plist::Dictionary{};
    for (const auto& [key, value] : preferences) settings->set(key, value);
    journal_.add("update current settings");
  }
  std::optional<plist::Dictionary> getDeviceSettingsForAppPathForSettingsGroup(const std::string& path,
                                                                              const std::string& group) const override {
    // Looks up with find so that asking for an unknown profile does not create one. Path /a with
    // group Fn is stored under "/a|Fn".
    auto it = profiles.find(path + "|" + group);
    if (it == profiles.end()) return std::nullopt;
    return it->second;
  }
  void updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& preferences, const std::string& path,
                                                      const std::string& group) override {
    // The first store creates the profile, even with empty preferences; from then on the getter
    // returns a dictionary instead of nullopt.
    auto& stored = profiles[path + "|" + group];
    for (const auto& [key, value] : preferences) stored.set(key, value);
    journal_.add("store settings for '" + path + "' group '" + group + "'");
  }
  // Independent of profiles: storing settings for a path does not make this true, so a test fills
  // profilePaths itself.
  bool hasProfileWithPath(const std::string& path) const override { return profilePaths.count(path) > 0; }
  std::optional<plist::Dictionary> deviceProperties() const override { return properties; }
  void setDeviceProperty(const std::string& key, const plist::Value& value) override {
    if (!properties) properties = plist::Dictionary{};
    properties->set(key, value);
  }
  std::string currentActiveApplicationPath() const override { return activeApplicationPath; }
  const QBActionClass* actionClassForTask(std::int32_t taskId) const override {
    return agent_testing::actionsWithGestures().actionClassForTask(taskId);
  }
  // Runs nothing and reports success. Task 157 on control 0x53 is recorded as "run 157 control
  // 83", in decimal, with " repeat" added for a repeat; the assignment data and the unnamed flag
  // do not show.
  bool executeAction(std::int32_t taskId, const AssignmentData&, std::int32_t controlId, bool, bool repeat) override {
    journal_.add("run " + std::to_string(taskId) + " control " + std::to_string(controlId) +
                 (repeat ? " repeat" : ""));
    return true;
  }
  void terminateAction(std::int32_t taskId, std::int32_t controlId) override {
    journal_.add("end " + std::to_string(taskId) + " control " + std::to_string(controlId));
  }
  void onGestureStarted(bool) override { journal_.add("gesture started"); }
  void onGestureEnded(bool) override { journal_.add("gesture ended"); }
  void startUsingFeatureNamedWithPriority(const std::string& name, unsigned priority) override {
    journal_.add("claim " + name + " " + std::to_string(priority));
  }
  void stopUsingFeatureNamed(const std::string& name) override { journal_.add("release " + name); }
  // Gives the same answer for every feature name and priority.
  bool anotherDeviceUsingFeatureNamedWithPriority(const std::string&, unsigned) const override {
    return anotherDeviceHoldsOverlay;
  }
  std::optional<bool> customOverlayEditedOnce() const override { return editedOnce; }
  void setCustomOverlayEditedOnce(bool edited) override { editedOnce = edited; }
  void completeConfiguration(int context) override { journal_.add("apply configuration " + std::to_string(context)); }
  void postDeviceNotification(std::int64_t type, const plist::Dictionary& data) override {
    std::ostringstream line;
    line << "notify " << type;
    // The fixed key order makes the line independent of the dictionary's own order: speed 70 and
    // toggle 1 with type 6 give "notify 6 trackingSpeed=70 DPISwitchToggle=1". Other keys are left
    // out of the line.
    for (const char* key : {"trackingSpeed", "DPISwitchToggle"}) {
      if (data.contains(key)) line << " " << key << "=" << data.getInteger(key);
    }
    journal_.add(line.str());
  }
  bool hasPointerResolution() const override { return pointerResolution; }
  // The wheel answers at once: `wheelMode` read, a write taken unless `wheelRefusesWrites`.
  void readWheelMode(WheelModeRead done) override { done(wheelMode); }
  // The line is added before done runs, so whatever done records follows it, and a refused write
  // is recorded as well. wheelMode stays as the test set it, so a later read does not return the
  // written mode. done runs before this call returns.
  void writeWheelMode(int mode, WheelModeWritten done) override {
    journal_.add("write wheel mode " + std::to_string(mode));
    done(!wheelRefusesWrites);
  }
  QBPluginHost& pluginHost() override { return plugins ? *plugins : noPlugins_; }

  // The agent around the device: analytics, local notifications and media commands as
  // journal lines; keys through the injector a test hands; the overlay a test hands; the
  // application in front switched by the test.
  ActionInjector* injector() override { return actionInjector; }
  const LinuxChords* chords() override { return chordTable; }
  input::DesktopCommands* desktopCommands() override { return desktop; }
  const input::QBInjectorFactory& injectorFactory() override { return injectors ? *injectors : plainInjectors_; }
  void suspendVurovRunloopEvents() override {}
  void resumeVurovRunloopEvents() override {}
  void gesturePerformed(const std::string& name, int context) override {
    journal_.add("analytics " + name + " " + std::to_string(context));
  }
  // Writes the same line as gesturePerformed, so the journal does not tell the two calls apart;
  // the group passed in is ignored.
  std::string gesturePerformedWithGroup(const std::string& name, int context, const std::string&) override {
    journal_.add("analytics " + name + " " + std::to_string(context));
    return "group";
  }
  void dpiModeChanged(int mode, std::uint16_t value) override {
    journal_.add("analytics DPI mode " + std::to_string(mode) + " value " + std::to_string(value));
  }
  std::shared_ptr<IVaridivo> varidivo() override { return overlay; }
  std::string foregroundApplicationPath() override { return {}; }
  // The returned token owns the observer and the list holds a weak pointer, so dropping the token
  // ends the observation.
  std::shared_ptr<void> observeForegroundApplication(ForegroundObserver observer) override {
    auto token = std::make_shared<ForegroundObserver>(std::move(observer));
    foregroundObservers.push_back(token);
    return token;
  }
  // Observers whose token is gone are skipped. lock() keeps an observer alive during its call even
  // if it drops its own token. An observer must not register another from inside the call, since
  // push_back can reallocate the vector being walked. The path reaches observers alone; the path
  // getters keep their answers.
  void changeForegroundApplication(const std::string& path) {
    for (auto& weak : foregroundObservers) {
      if (auto observer = weak.lock()) (*observer)(path);
    }
  }
  void postLocalNotification(const std::string& name) override { journal_.add("local notification " + name); }
  bool mediaCommand(MediaCommand command, const std::string&) override {
    // Indexed by the enumerator's value, so the order must follow MediaCommand: value 1 gives
    // "media next". A new command needs its name added here, or the index runs past the end.
    static const char* const kNames[] = {"previous", "next", "seek backward", "seek forward", "volume down",
                                         "volume up"};
    journal_.add(std::string("media ") + kNames[static_cast<int>(command)]);
    return true;
  }

  // Starts present but empty; a test resets it to nullopt to act as a device without settings.
  std::optional<plist::Dictionary> settings = plist::Dictionary{};
  std::map<std::string, plist::Dictionary> profiles;
  std::set<std::string> profilePaths;
  std::optional<plist::Dictionary> properties = plist::Dictionary{};
  std::string activeApplicationPath;
  bool anotherDeviceHoldsOverlay = false;
  std::optional<bool> editedOnce;
  bool pointerResolution = true;
  int type = 3;
  // Without a value, a read reports that the wheel gave no answer.
  std::optional<int> wheelMode;
  bool wheelRefusesWrites = false;
  // The plug-in host a test hands the device; none: one without plug-ins.
  QBPluginHost* plugins = nullptr;
  // Not owned; none: nothing is posted.
  ActionInjector* actionInjector = nullptr;
  // Not owned; none: no desktop command is performed.
  input::DesktopCommands* desktop = nullptr;
  // What the handlers make their injectors with (not owned); none: plain injectors over a
  // state of the device's own, posting to a queue that reaches nothing.
  const input::QBInjectorFactory* injectors = nullptr;
  // The chords of chord ids: the built-in table, of no desktop in particular, unless a
  // test hands another (not owned).
  const LinuxChords* chordTable = &builtInChords_;
  std::shared_ptr<IVaridivo> overlay;
  std::vector<std::weak_ptr<ForegroundObserver>> foregroundObservers;

 private:
  QBPluginHost noPlugins_;
  // Must stay declared before plainInjectors_, whose initializer calls queue() on it, since
  // members are built in order of declaration.
  input::UnavailableOutput nowhere_{"a recording gesture device's own injectors"};
  input::PlainInjectorFactory plainInjectors_{nowhere_.queue()};
  // chordTable takes this member's address before it is constructed, which is fine because nothing
  // is read through the pointer until later.
  const LinuxChords builtInChords_{plist::Value(), ""};
  runloop::RunLoop& loop_;
  Journal& journal_;
};

}  // namespace gesturetest
