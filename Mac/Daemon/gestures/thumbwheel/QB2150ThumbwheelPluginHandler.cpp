#include "Mac/Daemon/gestures/thumbwheel/QB2150ThumbwheelPluginHandler.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionInjector.h"

namespace {
constexpr const char* kTag = "QB2150ThumbwheelPluginHandler";
constexpr std::uint16_t kShiftVirtualKey = 56;
}  // namespace

QB2150ThumbwheelPluginHandler::QB2150ThumbwheelPluginHandler(GestureDevice* device, std::string taskName)
    : QBGestureHandlerBase(device), taskName_(std::move(taskName)) {}

void QB2150ThumbwheelPluginHandler::setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings,
                                                              int context) {
  QBGestureHandlerBase::setupDevicePidDictContext(device, settings, context);
  thumbwheelSensitivity_ = static_cast<int>(settings.getInteger("thumbwheelSensitivity"));
  bool natural = false;
  if (settings.contains("horizontalDirectionNatural"))
    natural = settings.getBool("horizontalDirectionNatural");
  else
    corv::trace(kTag, 0, "[QB2150ThumbwheelPluginHandler::setupDevice] configuration error for kDaemonKeyHorizontalDirectionNatural.");
  corv::trace(kTag, 3, "[QB2150ThumbwheelPluginHandler::setupDevice] Horizontal natural direction: %d", natural ? 1 : 0);
  invertedHorizontal_ = !natural;
}

QBPluginHost::Event2150Info QB2150ThumbwheelPluginHandler::eventFor(int eventType, int period, int dx) const {
  QBPluginHost::Event2150Info event;
  if (eventType >= gesturetype::kStart && eventType <= gesturetype::kEnd)
    event.state = static_cast<QBPluginHost::GestureState>(eventType);
  event.delta = invertedHorizontal_ ? -dx : dx;
  event.ratchet = false;
  event.period = period;
  event.minimumSensitivity = kMinimumSensitivity;
  event.maximumSensitivity = kMaximumSensitivity;
  event.sensitivity = thumbwheelSensitivity_;
  return event;
}

void QB2150ThumbwheelPluginHandler::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned, unsigned, int eventType,
                                                                                     int period, int dx, int, int,
                                                                                     int) {
  GestureDevice* device = dravikDevice();
  if (!device) return;
  device->pluginHost().Feature2150Event(device->modelId(), device->unitId(), taskName_,
                                        eventFor(eventType, period, dx));
}

void QB2150ThumbwheelPluginHandler::injectShiftKey() {
  GestureDevice* device = dravikDevice();
  ActionInjector* injector = device ? device->injector() : nullptr;
  if (!injector) return;
  injector->postKeyboardEvent(kShiftVirtualKey, 0, true);
  injector->postKeyboardEvent(kShiftVirtualKey, 0, false);
}
