#pragma once
// A device, a run loop on a fake clock and recorders of everything the gesture code puts
// out: keys and wheel motion (the output queue's recording sink), desktop commands,
// gesture and scroll events built by injectors, device-object calls and agent services.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Mac/Daemon/gestures/tests/BuiltInHandlerTable.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/gestures/GestureDevice.h"
#include "CrossPlatform/plugin_manager/src/IVaridivo.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Mac/Daemon/gestures/tests/RecordingGestureDevice.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace gesturetest {

class RecordingDesktop : public input::DesktopCommands {
 public:
  explicit RecordingDesktop(Journal& journal) : journal_(journal) {}
  bool perform(input::DesktopCommand command) override {
    journal_.add("desktop " + std::string(input::desktopCommandName(command)));
    return true;
  }
  bool isNotificationCenterOpen() override { return open; }
  bool open = false;

 private:
  Journal& journal_;
};

// Records the gesture and scroll events injectors build.
class RecordingGestures : public input::QBGestureLogger, public input::GestureTranslator {
 public:
  explicit RecordingGestures(Journal& journal) : journal_(journal) {}
  void logActionEventTime(const input::ScrollWheelEvent& e, uint64_t) override {
    std::ostringstream line;
    line << "scroll " << e.pointDelta1 << "," << e.pointDelta2 << " phase " << e.scrollPhase << " momentum "
         << e.momentumPhase;
    scrolls.push_back(e);
    if (recordScrolls) journal_.add(line.str());
  }
  void logActionEventTime(const input::GestureEvent& e, uint64_t) override { events.push_back(e); }
  void postGestureEvent(const input::GestureEvent& e) override {
    std::ostringstream line;
    switch (e.kind) {
      case input::GestureKind::Zoom: line << "zoom state " << e.state << " mask " << e.swipeMask; break;
      case input::GestureKind::Rotate: line << "rotate state " << e.state << " mask " << e.swipeMask; break;
      default:
        line << "gesture " << e.type << "/" << e.subtype << " state " << e.state << " mask " << e.swipeMask;
    }
    if (e.type != 29 || (e.subtype != 6 && e.subtype != 0) || recordAppSwipes) journal_.add(line.str());
    if (desktopTranslator) desktopTranslator->postGestureEvent(e);
  }
  // Set, the events also go through the translator the agent uses on Linux, so a test
  // sees the keys and wheel motion they give.
  std::shared_ptr<input::GestureTranslator> desktopTranslator;
  std::vector<input::ScrollWheelEvent> scrolls;
  std::vector<input::GestureEvent> events;
  bool recordScrolls = false;
  bool recordAppSwipes = false;

 private:
  Journal& journal_;
};

// The overlay calls as journal lines: the forms the pointer-speed handler shows, updates
// and dismisses with read "overlay touch|shown|release ..." and "overlay <tool> <value>";
// any other call is journalled as unexpected.
class RecordingOverlay : public IVaridivo {
 public:
  explicit RecordingOverlay(Journal& journal) : journal_(journal) {}
  void vantorTouch(const std::string&, const std::string&, bool touched, const std::string& tool) override {
    journal_.add(std::string("overlay ") + (touched ? "unexpected touch " : "release ") + tool);
  }
  void vantorTouch(const std::string&, const std::string&, bool touched, const std::string& tool,
                   const std::string&, std::uint32_t, bool) override {
    journal_.add(std::string("overlay ") + (touched ? "touch " : "unexpected release ") + tool);
  }
  std::string vantorTap(const std::string&, const std::string&) override {
    journal_.add("overlay tap");
    return {};
  }
  void toolUpdate(const std::string&, const std::string&, const std::string& tool, const std::string&,
                  const std::string& value, bool) override {
    journal_.add("overlay " + tool + " " + value);
  }
  void toolUpdate(const std::string&, const std::string&, const std::string& tool, const std::string&,
                  const std::string& value, const std::string&, std::uint32_t, bool) override {
    journal_.add("overlay shown " + tool + " " + value);
  }
  void toolUpdate(const std::string&, const std::string&, const std::string& tool, const std::string&,
                  const std::string& value) override {
    unexpected("toolUpdate " + tool + " " + value);
  }
  void toolUpdate(const std::string&, const std::string&, const std::string& tool, const std::string&,
                  const std::string& value, const std::string&, std::uint32_t) override {
    unexpected("toolUpdate " + tool + " " + value);
  }
  void vantorTurn(const std::string&, const std::string&, bool, bool, std::int32_t) override { unexpected("turn"); }
  void vantorPress(const std::string&, const std::string&, bool) override { unexpected("press"); }
  void pluginRegister(const std::string&, const std::string&, const std::string&, const std::string&, bool) override {
    unexpected("pluginRegister");
  }
  void pluginUnregister(const std::string&, const std::string&) override { unexpected("pluginUnregister"); }
  void toolChange(const std::string&, const std::string&, const std::string&, const std::string&) override {
    unexpected("toolChange");
  }
  void hideOverlay(const std::string&, const std::string&) override { unexpected("hideOverlay"); }
  void showOverlay(const std::string&, const std::string&) override { unexpected("showOverlay"); }
  void pluginActivate(const std::string&, const std::string&, std::uint32_t) override { unexpected("pluginActivate"); }
  void pluginDeactivate(const std::string&, const std::string&) override { unexpected("pluginDeactivate"); }
  bool isScreenMasked() override { return false; }

 private:
  void unexpected(const std::string& call) { journal_.add("overlay unexpected " + call); }

  Journal& journal_;
};

// A plug-in host without plug-ins whose overlay renderer is the one a test hands.
class OverlayPluginHost : public QBPluginHost {
 public:
  explicit OverlayPluginHost(std::shared_ptr<IVaridivo> overlay) : overlay_(std::move(overlay)) {}
  std::shared_ptr<IVaridivo> varidivo() override { return overlay_; }

 private:
  std::shared_ptr<IVaridivo> overlay_;
};

class GestureRig : public ::testing::Test {
 protected:
  GestureRig() {
    desktop = std::make_shared<RecordingDesktop>(journal);
    gestures = std::make_shared<RecordingGestures>(journal);
    auto recorder = gestures;
    sharedState = std::make_shared<input::InjectorSharedState>([this] { return loop.now(); });
    // The handlers' and engines' injectors: the rig's gesture recorder is their logger and
    // their translator.
    injectors = std::make_unique<input::QBInjectorFactory>(
        *queue, sharedState,
        [recorder](double unit, double width, double height, input::QBGestureLogger*,
                   std::shared_ptr<input::InjectorSharedState> shared, input::OutputQueue& output) {
          auto injector =
              std::make_unique<input::QBInjector>(unit, width, height, recorder.get(), std::move(shared), output);
          injector->setGestureTranslator(recorder);
          return injector;
        });
    device.injectors = injectors.get();
    device.actionInjector = &injector;
    device.desktop = desktop.get();
    device.overlay = std::make_shared<RecordingOverlay>(journal);
    loop.clock().advance(std::chrono::hours(1));
  }
  ~GestureRig() override {
    handler.reset();
  }

  std::unique_ptr<QBGestureHandlerBase> make(std::int32_t id) {
    return agent_testing::builtInHandlerTable().newHandlerImplementationWithDravikDevice(id, &device);
  }
  void use(std::int32_t id) {
    handler = make(id);
    ASSERT_TRUE(handler) << id;
  }
  void setup() { handler->setupDevicePidDictContext(&device, *device.settings, 0); }
  void event(int type, int dx = 0, int dy = 0, unsigned gesture = 0x52) {
    handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, gesture, type, 8, dx, dy, 0, 0);
  }
  void press(unsigned gesture = 0x52) { event(1, 0, 0, gesture); }
  void move(int dx, int dy, unsigned gesture = 0x52) { event(2, dx, dy, gesture); }
  void release(unsigned gesture = 0x52) { event(3, 0, 0, gesture); }
  void wait(std::chrono::milliseconds ms) { loop.advance(ms); }
  // Runs a script of events: "press [gesture]", "move dx dy [gesture]", "release
  // [gesture]", "wait ms", "stop", "cancel", "setup"; returns the output.
  Lines run(const std::vector<std::string>& script) {
    for (const std::string& line : script) {
      std::istringstream in(line);
      std::string verb;
      in >> verb;
      if (verb == "press" || verb == "release") {
        unsigned gesture = 0x52;
        in >> gesture;
        event(verb == "press" ? 1 : 3, 0, 0, gesture);
      } else if (verb == "move") {
        int dx = 0, dy = 0;
        unsigned gesture = 0x52;
        in >> dx >> dy >> gesture;
        move(dx, dy, gesture);
      } else if (verb == "wait") {
        int ms = 0;
        in >> ms;
        wait(std::chrono::milliseconds(ms));
      } else if (verb == "stop") {
        handler->stopPendingGesture();
      } else if (verb == "cancel") {
        handler->requestCancel();
      } else if (verb == "setup") {
        setup();
      } else {
        ADD_FAILURE() << "unknown script line: " << line;
      }
    }
    return output();
  }
  // Journal lines plus the keys that reached the output queue.
  Lines output() {
    loop.runUntilIdle();
    Lines lines = journal.take();
    for (const auto& key : sink->describe()) lines.push_back(key);
    sink->clear();
    return lines;
  }

  runloop::ManualRunLoop loop;
  Journal journal;
  input::RecordingSink* sink = nullptr;
  std::unique_ptr<input::OutputQueue> queue = input::recordingQueue(loop, sink);
  std::shared_ptr<RecordingDesktop> desktop;
  std::shared_ptr<RecordingGestures> gestures;
  std::shared_ptr<input::InjectorSharedState> sharedState;
  std::unique_ptr<input::QBInjectorFactory> injectors;
  // The handlers' keys and chords, onto the output queue above.
  QueuedActionInjector injector{*queue};
  RecordingDevice device{loop, journal};
  std::unique_ptr<QBGestureHandlerBase> handler;
};

// A handler, its settings, a script of events and the output it must give.
struct ScriptCase {
  const char* name;
  std::int32_t handler;
  plist::Dictionary settings;
  std::vector<std::string> script;
  Lines expected;
};

class ScriptedHandler : public GestureRig, public ::testing::WithParamInterface<ScriptCase> {
 protected:
  Lines runCase() {
    const ScriptCase& c = GetParam();
    device.settings = c.settings;
    use(c.handler);
    setup();
    return run(c.script);
  }
};

inline std::string caseName(const ::testing::TestParamInfo<ScriptCase>& info) {
  return "case" + std::to_string(info.index);
}

}  // namespace gesturetest
