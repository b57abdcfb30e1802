// Arbitrary settings into a special-keys device's settings pass and its presses, and
// arbitrary chord tables: the input is a property list (binary or XML) whose
// "pid_dict" is applied to a fake device, whose "buttonTaskAssignments" is its task type
// table and whose "chords" is the chord setting; then every configured control is pressed,
// held and released, its task running through the registry's action classes into a
// recording injector. Checks: only known reporting values are written, only to the
// device's own controls; every stateful action pressed is released.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string_view>

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/buttons/QB1B04DivertedControls.h"
#include "Mac/Daemon/buttons/tests/DivertedControlsTestDoubles.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"
#include "Platform/plist/PropertyList.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

// Runs tasks like the device object: stateless at once, stateful objects kept per task.
class RunningHost : public RecordingControlsFeatureHost {
 public:
  // The actions post through the injector, with the chords of `chords`, and wait on `loop`
  // (all three outlive the host).
  RunningHost(ActionInjector& injector, const LinuxChords& chords, runloop::RunLoop& loop)
      : actions_{injector, clipboardPaste_, actionPlatform_, chords,   microphones_, wheels_,
                 desktop_, injectors_,      texts_,          devices_, loop} {}
  bool executeAction(std::int32_t taskId, const AssignmentData& data, std::uint32_t controlId, bool,
                     bool repeat) override {
    const QBActionClass* actionClass = registry.actionClassForTask(taskId);
    if (!actionClass) return false;
    if (actionClass->isStateLess()) {
      actionClass->executeActionWithData(actions_, data, nullptr, static_cast<std::int32_t>(controlId));
      return true;
    }
    auto& running = running_[taskId];
    if (running && !repeat) {
      running->executeActionKeyPressWithData(plist::Value(), nullptr, false, 0);
      running.reset();
    }
    if (!running) running = actionClass->newAction(actions_);
    running->executeActionKeyPressWithData(data, nullptr, true, static_cast<std::int32_t>(controlId));
    return true;
  }
  void terminateAction(std::int32_t taskId, std::uint32_t controlId) override {
    auto found = running_.find(taskId);
    if (found == running_.end() || found->second->ctrlID() != static_cast<std::int32_t>(controlId)) return;
    found->second->executeActionKeyPressWithData(plist::Value(), nullptr, false, 0);
    running_.erase(found);
  }
  bool allReleased() const { return running_.empty(); }

 private:
  ClipboardPaste clipboardPaste_;
  const ActionPlatform actionPlatform_;
  agent_testing::RecordingMicrophoneMuting microphones_;
  agent_testing::RecordingWheelServices wheels_;
  input::NoDesktopCommands desktop_;
  input::UnavailableOutput nowhere_{"a settings pass posts nothing"};
  const input::PlainInjectorFactory injectors_{nowhere_.queue()};
  const device_strings::Lookup texts_ = agent_testing::noTranslations();
  LiveDeviceObjects devices_;
  const ActionContext actions_;
  std::map<std::int32_t, std::unique_ptr<QBActionProtocol>> running_;
};

bool knownReporting(std::uint8_t value) {
  return value == 0x02 || value == 0x03 || value == 0x23 || value == 0x33;
}

bool knownReporting2(std::uint8_t value) {
  const std::uint8_t withoutAnalytics = value & static_cast<std::uint8_t>(~0x03);
  return withoutAnalytics == 0x00 || withoutAnalytics == 0x08 || withoutAnalytics == 0x0C;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<plist::Value> input;
  if (auto binary = plist::readBinary(std::span<const std::uint8_t>(data, size))) {
    input = std::move(binary).value();
  } else if (auto xml = plist::readXml(std::string_view(reinterpret_cast<const char*>(data), size))) {
    input = std::move(xml).value();
  }
  if (!input || !input->isDict()) return 0;

  const plist::Value* chordSetting = input->get("chords");
  LinuxChords chords(chordSetting ? *chordSetting : plist::Value(), "GNOME:KDE");
  for (std::int32_t id : {45, 801, 1100, 1101, 611}) (void)chords.chordForId(id);

  static RecordingActionInjector injector;
  injector.lines.clear();

  runloop::ManualRunLoop loop;
  RunningHost host(injector, chords, loop);
  FakeSpecialKeys feature;
  feature.featureVersion = 4;
  const std::uint32_t controls[] = {0x52, 0x53, 0x56, 0x5B, 0x5D, 0xC3, 0xC4, 0xD7};
  std::uint8_t capability = 0;
  for (std::uint32_t control : controls) {
    feature.add(control, capability & 0x0D, capability & 1);
    ++capability;
  }

  QB1B04DivertedControls keys(host, loop, nullptr);
  keys.onConnected(&feature, false);
  const plist::Value* pidDict = input->get("pid_dict");
  const plist::Value* taskTypes = input->get("buttonTaskAssignments");
  keys.setupDevice(pidDict ? *pidDict : plist::Value(), taskTypes ? *taskTypes : plist::Value());

  for (const auto& [control, reporting] : feature.writes) {
    if (control == 0xD7) std::abort();  // the virtual gesture button is never written by a pass
    if (!knownReporting(reporting.reporting) || !knownReporting2(reporting.reporting2)) std::abort();
  }

  for (const auto& [control, task] : keys.keys().controlTasks()) {
    keys.onKeyChange({control, 0, 0, 0});
    loop.advance(std::chrono::milliseconds(1300));
    keys.onRawWheel(true, 1, 2);
    keys.onKeyChange({0, 0, 0, 0});
    loop.advance(std::chrono::milliseconds(100));
  }
  keys.onDisconnected();
  if (!host.allReleased()) std::abort();
  return 0;
}
