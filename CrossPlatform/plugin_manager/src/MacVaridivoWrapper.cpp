#include "CrossPlatform/plugin_manager/src/MacVaridivoWrapper.h"

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

using plugin_log::kUntagged;

namespace {

constexpr const char* kChangeToolValueTask = "changetoolvalue";

VaridivoRequest ofType(std::uint32_t type) {
  VaridivoRequest request;
  request.type = type;
  return request;
}

}  // namespace

MacVaridivoWrapper::MacVaridivoWrapper(std::unique_ptr<OverlayVaridivo> renderer) : renderer_(std::move(renderer)) {
  renderer_->init();
}

VaridivoAnswer MacVaridivoWrapper::Dispatch(const std::string& plugin, const std::string& session,
                                            const VaridivoRequest& request) {
  return renderer_->dispatchToOverlayForPlugin(plugin, session, request);
}

void MacVaridivoWrapper::Touch(const std::string& plugin, const std::string& session, bool touching,
                               const std::string& taskName, const VaridivoRequest& extras) {
  VaridivoRequest request = extras;
  if (!touching) {
    PLUGIN_LOG(kUntagged, 3, "WHEEL_RELEASE (pluginGUID = %s)", plugin.c_str());
    request.type = VaridivoRequest::WheelRelease;
    Dispatch(plugin, session, request);
    return;
  }
  if (taskName != kChangeToolValueTask) {
    PLUGIN_LOG(kUntagged, 3, "CHANGE_TOOL_EVENT (pluginGUID = %s)", plugin.c_str());
    VaridivoRequest change = extras;
    change.type = VaridivoRequest::ChangeTool;
    change.taskName = taskName;
    renderer_->changeToolOptionForPlugin(plugin, session, change);
  }
  PLUGIN_LOG(kUntagged, 3, "WHEEL_TOUCH (pluginGUID = %s)", plugin.c_str());
  request.type = VaridivoRequest::WheelTouch;
  Dispatch(plugin, session, request);
}

void MacVaridivoWrapper::vantorTouch(const std::string& plugin, const std::string& session, bool touching,
                                     const std::string& taskName) {
  Touch(plugin, session, touching, taskName, VaridivoRequest());
}

void MacVaridivoWrapper::vantorTouch(const std::string& plugin, const std::string& session, bool touching,
                                     const std::string& taskName, const std::string& extraText,
                                     std::uint32_t extraNumber, bool extraFlag) {
  VaridivoRequest extras;
  extras.extraText = extraText;
  extras.number2 = extraNumber;
  extras.touchFlag = extraFlag;
  Touch(plugin, session, touching, taskName, extras);
}

std::string MacVaridivoWrapper::vantorTap(const std::string& plugin, const std::string& session) {
  PLUGIN_LOG(kUntagged, 3, "WHEEL_TAP (pluginGUID = %s)", plugin.c_str());
  return Dispatch(plugin, session, ofType(VaridivoRequest::WheelTap)).text;
}

void MacVaridivoWrapper::vantorTurn(const std::string& plugin, const std::string& session, bool start, bool active,
                                    std::int32_t slotDelta) {
  VaridivoRequest request = ofType(start ? VaridivoRequest::TurnStart
                                         : (active ? VaridivoRequest::TurnStep : VaridivoRequest::TurnEnd));
  if (request.type == VaridivoRequest::TurnStep) request.slotDelta = slotDelta;
  Dispatch(plugin, session, request);
}

void MacVaridivoWrapper::vantorPress(const std::string& plugin, const std::string& session, bool pressed) {
  Dispatch(plugin, session, ofType(pressed ? VaridivoRequest::PressDown : VaridivoRequest::PressUp));
}

void MacVaridivoWrapper::pluginRegister(const std::string& plugin, const std::string& applicationPath,
                                        const std::string& session, const std::string& toolsManifestPath,
                                        bool flag) {
  renderer_->registerPlugin(plugin, applicationPath, session, toolsManifestPath, flag);
}

void MacVaridivoWrapper::pluginUnregister(const std::string& plugin, const std::string& session) {
  renderer_->unregisterPlugin(plugin, session, nullptr);
}

void MacVaridivoWrapper::toolChange(const std::string& plugin, const std::string& session, const std::string& tool,
                                    const std::string& option) {
  PLUGIN_LOG(kUntagged, 3, "CHANGE_TOOL_EVENT (pluginGUID = %s)", plugin.c_str());
  VaridivoRequest request = ofType(VaridivoRequest::ChangeTool);
  request.tool = tool;
  request.option = option;
  renderer_->changeToolOptionForPlugin(plugin, session, request);
}

void MacVaridivoWrapper::Update(const std::string& plugin, const std::string& session, VaridivoRequest request,
                                const std::string& value) {
  PLUGIN_LOG(kUntagged, 3, "UPDATE_OPTION_VAL (pluginGUID = %s) at (2)", plugin.c_str());
  request.type = VaridivoRequest::UpdateOptionValue;
  request.value = value;
  const VaridivoAnswer answer = Dispatch(plugin, session, request);
  PLUGIN_LOG(kUntagged, 3, "Tool value 2update event %d: changed value of option %s to %s",
             static_cast<int>(answer.code), answer.text.c_str(), value.c_str());
}

void MacVaridivoWrapper::toolUpdate(const std::string& plugin, const std::string& session, const std::string&,
                                    const std::string& option, const std::string& value) {
  VaridivoRequest request;
  request.option = option;
  Update(plugin, session, request, value);
}

void MacVaridivoWrapper::toolUpdate(const std::string& plugin, const std::string& session, const std::string&,
                                    const std::string& option, const std::string& value, bool flag) {
  VaridivoRequest request;
  request.option = option;
  request.updateFlag = flag;
  Update(plugin, session, request, value);
}

void MacVaridivoWrapper::toolUpdate(const std::string& plugin, const std::string& session, const std::string&,
                                    const std::string& option, const std::string& value,
                                    const std::string& secondText, std::uint32_t number) {
  VaridivoRequest request;
  request.option = option;
  request.extraText = secondText;
  request.number2 = number;
  Update(plugin, session, request, value);
}

void MacVaridivoWrapper::toolUpdate(const std::string& plugin, const std::string& session, const std::string&,
                                    const std::string& option, const std::string& value,
                                    const std::string& secondText, std::uint32_t number, bool flag) {
  VaridivoRequest request;
  request.option = option;
  request.extraText = secondText;
  request.number2 = number;
  request.updateFlag = flag;
  Update(plugin, session, request, value);
}

void MacVaridivoWrapper::hideOverlay(const std::string& plugin, const std::string& session) {
  PLUGIN_LOG(kUntagged, 3, "WD_TIMEOUT (pluginGUID = %s)", plugin.c_str());
  Dispatch(plugin, session, ofType(VaridivoRequest::Timeout));
}

void MacVaridivoWrapper::showOverlay(const std::string& plugin, const std::string& session) {
  PLUGIN_LOG(kUntagged, 3, "Showing ovelray for (pluginGUID = %s)", plugin.c_str());
  Dispatch(plugin, session, ofType(VaridivoRequest::WheelTouch));
}

void MacVaridivoWrapper::pluginActivate(const std::string&, const std::string&, std::uint32_t) {}

void MacVaridivoWrapper::pluginDeactivate(const std::string&, const std::string&) {}

bool MacVaridivoWrapper::isScreenMasked() { return renderer_->shouldIgnoreEvents(); }
