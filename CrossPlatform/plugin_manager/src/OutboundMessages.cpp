/*
 * Turns each outbound message into one JSON text. A `ToJSON` method creates an `ObjectWriter`,
 * whose constructor opens the object, appends members in the order of its calls, and takes the
 * text from `Finish`, which closes it. Enumerated states are translated through the two tables
 * first.
 */
#include "CrossPlatform/plugin_manager/src/OutboundMessages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <utility>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

namespace {

// The texts of the gesture and button states; a value not in its table is written as
// "unknown" (gesture) or left out (button).
constexpr std::array<std::pair<PluginManager::GestureState, const char*>, 3> kGestureStateTexts = {{
    {PluginManager::GestureState::Start, "start"},
    {PluginManager::GestureState::Continue, "continue"},
    {PluginManager::GestureState::Stop, "stop"},
}};
constexpr std::array<std::pair<PluginManager::ButtonState, const char*>, 3> kButtonStateTexts = {{
    {PluginManager::ButtonState::Pressed, "down"},
    {PluginManager::ButtonState::Repeated, "repeat"},
    {PluginManager::ButtonState::Released, "up"},
}};

// Returns nullptr for a state outside the table, so each caller must test the result before
// writing it.
template <typename State, std::size_t N>
const char* stateText(const std::array<std::pair<State, const char*>, N>& table, State state) {
  for (const auto& [value, text] : table)
    if (value == state) return text;
  return nullptr;
}

// One compact JSON object; texts are written up to their first NUL byte.
class ObjectWriter {
 public:
  ObjectWriter() : writer_(buffer_) { writer_.StartObject(); }

  ObjectWriter& Text(const char* key, const std::string& value) {
    writer_.Key(key);
    writer_.String(value.c_str());
    return *this;
  }
  // `value` must not be null, as the writer measures its length; `ThumbwheelTurnMessage`
  // substitutes a text for that reason.
  ObjectWriter& Text(const char* key, const char* value) {
    writer_.Key(key);
    writer_.String(value);
    return *this;
  }
  ObjectWriter& Unsigned(const char* key, std::uint64_t value) {
    writer_.Key(key);
    writer_.Uint64(value);
    return *this;
  }
  ObjectWriter& Signed(const char* key, std::int32_t value) {
    writer_.Key(key);
    writer_.Int(value);
    return *this;
  }
  ObjectWriter& Bool(const char* key, bool value) {
    writer_.Key(key);
    writer_.Bool(value);
    return *this;
  }
  // An empty list is written as []; leaving the key out is up to the caller.
  ObjectWriter& Texts(const char* key, const std::vector<std::string>& values) {
    writer_.Key(key);
    writer_.StartArray();
    for (const std::string& value : values) writer_.String(value.c_str());
    writer_.EndArray();
    return *this;
  }
  // Starts the device messages alike, with the type first and the three ids after it. It writes
  // "message_type" itself, so callers must not add another.
  ObjectWriter& Device(const char* type, std::uint32_t deviceId, std::uint32_t unitId, std::uint32_t featureId) {
    Text("message_type", type);
    return Unsigned("device_id", deviceId).Unsigned("unit_id", unitId).Unsigned("feature_id", featureId);
  }
  // For nested values the helpers do not cover. Each object or array started through it must be
  // ended again before the helpers or `Finish` are used.
  rapidjson::Writer<rapidjson::StringBuffer>& raw() { return writer_; }

  // Call it once, last. The returned string is a copy, so it outlives the buffer even when the
  // `ObjectWriter` is a temporary in a call chain.
  std::string Finish() {
    writer_.EndObject();
    return std::string(buffer_.GetString());
  }

 private:
  // Must be declared before `writer_`, which is constructed on it; members are initialized in
  // declaration order.
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

}  // namespace

std::string PluginActivationMessage::ToJSON() const {
  return ObjectWriter()
      .Text("message_type", activate_ ? "activate_plugin" : "deactivate_plugin")
      .Text("session_id", sessionGUID_.ToString())
      .Finish();
}

std::string PluginEnablingMessage::ToJSON() const {
  return ObjectWriter().Text("message_type", "enable_plugin").Bool("enabled", enabled_).Finish();
}

RegistrationAcknowledgeMessage::RegistrationAcknowledgeMessage(const GUID& pluginGUID, const GUID& sessionGUID,
                                                               std::uint32_t number, std::int32_t status, bool enable,
                                                               const std::vector<std::string>& flags)
    : RegistrationMessage(pluginGUID, number, std::string()), sessionGUID_(sessionGUID), status_(status),
      enable_(enable), flags_(flags) {}

RegistrationAcknowledgeMessage::~RegistrationAcknowledgeMessage() {
  PLUGIN_LOG(plugin_log::kUntagged, 3, "~RegistrationAcknowledgeMessage()");
}

std::string RegistrationAcknowledgeMessage::ToJSON() const {
  ObjectWriter object;
  // "sequence_id" is a constant 0 here; the constructor's `number` goes to the base class and is
  // not written.
  object.Text("message_type", "register_ack")
      .Unsigned("sequence_id", 0)
      .Text("session_id", sessionGUID_.ToString())
      .Signed("status", status_)
      .Bool("enable", enable_);
  // Without flags the key is absent rather than an empty array.
  if (!flags_.empty()) object.Texts("flags", flags_);
  return object.Finish();
}

std::string ControlIdClickMessage::ToJSON() const {
  ObjectWriter object;
  // The stamp is written in full here, not cut to 32 bits as in the turn message of the dial.
  object.Device("controlid_click_event", deviceId_, unitId_, featureId_)
      .Text("task_id", taskId_)
      .Unsigned("time_stamp", timeStampMs_);
  if (const char* state = stateText(kButtonStateTexts, state_)) object.Text("state", state);
  return object.Finish();
}

std::string VantorTouchMessage::ToJSON() const {
  return ObjectWriter()
      .Device("vantor_touch_event", deviceId_, unitId_, featureId_)
      .Unsigned("touch_state", touchState_)
      .Finish();
}

std::string VantorTurnMessage::ToJSON() const {
  ObjectWriter object;
  object.Device("vantor_turn_event", deviceId_, unitId_, featureId_).Text("task_id", taskId_);
  auto& writer = object.raw();
  // The nested object has to be closed before the deltas and the stamp are added, or they would
  // become members of "task_options".
  writer.Key("task_options");
  writer.StartObject();
  writer.Key("current_tool");
  writer.String(currentTool_.c_str());
  writer.Key("current_tool_option");
  writer.String(currentToolOption_.c_str());
  writer.EndObject();
  // Only the low 32 bits: the dial's stamp returns to 0 every 2^32 milliseconds.
  const auto stamp = static_cast<std::uint32_t>(timeStampMs_);
  // A stamp of 4294967301 is written as 5. The deltas go through `Signed`, so turns in the
  // negative direction keep their sign.
  return object.Signed("delta", delta_).Signed("ratchet_delta", ratchetDelta_).Unsigned("time_stamp", stamp).Finish();
}

std::string ThumbwheelTurnMessage::ToJSON() const {
  const char* state = stateText(kGestureStateTexts, state_);
  return ObjectWriter()
      .Device("thumbwheel_turn_event", deviceId_, unitId_, featureId_)
      .Text("task_id", taskId_)
      .Bool("ratchet", ratchet_)
      .Signed("delta", delta_)
      .Unsigned("time_stamp", timeStampMs_)
      .Text("state", state ? state : "unknown")
      .Finish();
}
