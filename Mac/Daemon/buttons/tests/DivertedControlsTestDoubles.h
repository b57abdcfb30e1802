/*
 * Stands in for a device and for its surroundings, so that special-keys code runs in memory and a
 * test can look at what it did. The fake feature answers queries from a control list and a map of
 * reporting states; a successful write changes the map, so a later read returns what was written.
 * The host turns the calls it records into text lines in one list, which lets a test compare
 * content and order together. Controls have to be added before the code under test enumerates
 * them.
 */
#pragma once
// Test doubles of the special-keys code: a device's 0x1B04 feature and a recording host.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/buttons/DivertedControlsFeatureAccess.h"
#include "Mac/Daemon/buttons/ControlsFeatureHost.h"

class FakeSpecialKeys : public DivertedControlsFeatureAccess {
 public:
  std::optional<unsigned> getCount() override { return static_cast<unsigned>(controls.size()); }
  // An index equal to the count is already out of range: with two controls, 0 and 1 answer and 2
  // gives nullopt.
  std::optional<ControlInfo> getCtrlIdInfo(unsigned index) override {
    if (index >= controls.size()) return std::nullopt;
    return controls[index];
  }
  std::optional<Reporting> getCtrlIdReporting(std::uint32_t controlId) override {
    // Counted before the lookup, so a read of an unknown control counts too.
    ++reads;
    auto found = device.find(controlId);
    if (found == device.end()) return std::nullopt;
    return found->second;
  }
  bool setCtrlIdReporting(std::uint32_t controlId, const Reporting& reporting) override {
    // Recorded before the failure check, so a test sees attempted writes as well; a refused one
    // leaves the device map as it was.
    writes.push_back({controlId, reporting});
    if (failWrites) return false;
    device[controlId] = reporting;
    return true;
  }
  unsigned version() const override { return featureVersion; }
  Failure lastFailure() const override { return {kWriteFailureCode, "Vxr20Busy"}; }
  static constexpr int kWriteFailureCode = 52;

  // Fills the list and the map together, because enumeration reads one and reporting queries read
  // the other. Adding the same id twice lists it twice but resets its single reporting state.
  void add(std::uint32_t controlId, std::uint8_t additionalFlags, std::uint8_t groupMask = 0, std::uint32_t task = 0) {
    ControlInfo info;
    info.controlId = controlId;
    info.taskId = task;
    info.additionalFlags = additionalFlags;
    info.groupMask = groupMask;
    controls.push_back(info);
    device[controlId] = Reporting{0, controlId, 0};
  }

  std::vector<ControlInfo> controls;
  std::map<std::uint32_t, Reporting> device;
  std::vector<std::pair<std::uint32_t, Reporting>> writes;
  unsigned featureVersion = 3;
  bool failWrites = false;
  int reads = 0;
};

// Records the device-object and analytics calls as text lines.
class RecordingControlsFeatureHost : public ControlsFeatureHost {
 public:
  QBDravikDevice* dravikDevice() const override { return nullptr; }
  const QBActionClass* actionClassForTask(std::int32_t taskId) const override {
    return registry.actionClassForTask(taskId);
  }
  // The classes of the tasks, as the agent's composition makes its registry; a test may
  // register classes of its own in it.
  QBActionRegistry registry = QBActionRegistry::builtIn();
  bool executeAction(std::int32_t taskId, const AssignmentData&, std::uint32_t controlId, bool, bool repeat) override {
    // The assignment data and the first flag are left out of the line. Task 5 on control 0x52
    // gives "execute 5 0x52", with " repeat" at the end for a repeated run.
    calls.push_back("execute " + std::to_string(taskId) + " 0x" + hex(controlId) + (repeat ? " repeat" : ""));
    return true;
  }
  void terminateAction(std::int32_t taskId, std::uint32_t controlId) override {
    calls.push_back("terminate " + std::to_string(taskId) + " 0x" + hex(controlId));
  }
  std::string currentActiveApplicationPath() const override { return {}; }
  std::uint32_t modelId() const override { return 0x4091; }
  std::uint32_t extendedModelId() const override { return 0; }
  std::uint32_t unitId() const override { return 0x12345678; }
  void wheelDisturbance() override {}
  void tiltClickPerformed(int) override {}
  void countClick(std::uint32_t, std::optional<std::int32_t>, const std::string&) override {}
  void rawWheelScroll(bool natural, double, unsigned multiplier, std::int32_t dy) override {
    // The double is not written out, so a test cannot check it through this line. Multiplier 8
    // with a dy of -3 and natural set gives "scroll x8 -3 natural".
    calls.push_back("scroll x" + std::to_string(multiplier) + " " + std::to_string(dy) + (natural ? " natural" : ""));
  }
  void rawWheelUsage(std::uint32_t positive, std::uint32_t negative, std::int64_t seconds) override {
    calls.push_back("usage +" + std::to_string(positive) + " -" + std::to_string(negative) + " " +
                    std::to_string(seconds) + "s");
  }
  std::optional<PluginRepeat> pluginTaskAutoRepeat(std::int32_t) override { return std::nullopt; }

  static std::string hex(std::uint32_t id) {
    char text[16];
    // Pads to two digits but does not cut longer ids: 5 gives "05" and 0x1A2 gives "1a2". A 32-bit
    // id needs at most eight digits, which fits the buffer.
    std::snprintf(text, sizeof text, "%02x", id);
    return text;
  }

  std::vector<std::string> calls;
};
