/*
 * Turns the parsed JSON of a plug-in's message into a message object. Each parser runs its reading
 * steps inside one shared guard, which logs a GUID or JSON failure and lets the parser return null
 * instead of throwing. The message is created as the last step, after the GUID and the other
 * members have been read, so a failure leaves nothing half built. The caller receives a raw
 * pointer and owns it.
 */
#include "CrossPlatform/plugin_manager/src/InboundMessages.h"

#include <functional>
#include <memory>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

using Corvane::RapidJsonUtils::RapidJsonDoc;
using Corvane::RapidJsonUtils::RapidJsonValue;
using plugin_log::kPluginMessage;
using plugin_log::kUntagged;
using JsonException = Corvane::RapidJsonUtils::Exception;

namespace {

// The log lines of a parser that failed: the GUID kit's report, or the JSON helpers' message.
struct FailureTexts {
  const char* guidFailure;
  const char* jsonFailure;
};

// Runs one parse step; a failure is logged with the parser's signature and ends the parse.
template <typename Step>
bool guarded(const char* function, const FailureTexts& texts, Step&& step) {
  // Only the GUID and JSON exceptions are turned into a false result; any other, such as
  // std::bad_alloc, passes through to the caller. The function name comes in as an argument
  // because __PRETTY_FUNCTION__ used here would name this helper and not the parser that failed.
  try {
    step();
    return true;
  } catch (const GUID::Exception& error) {
    plugin_log::trace(kUntagged, 0, function, texts.guidFailure, error.Report());
  } catch (const JsonException& error) {
    plugin_log::trace(kUntagged, 0, function, texts.jsonFailure, error.what());
  }
  return false;
}

// An optional text member: absent or null gives the empty text.
std::string optionalText(const RapidJsonDoc& document, const char* name) {
  return document.HasMember(name) ? document[name].Get<std::string>() : std::string();
}

GUID guidMember(const RapidJsonDoc& document, const char* name) {
  return GUID::FromString(document[name].Get<std::string>());
}

// Each text holds exactly one %s, which guarded fills with the exception's report; a new text must
// keep to that.
constexpr FailureTexts kRegistrationFailure = {
    "Caught exception trying to create Registration message obj.Exception report: %s",
    "Caught RapidJsonUtils Exception: %s"};
constexpr FailureTexts kToolChangeFailure = {
    "Caught exception trying to create ToolChangeMessage message obj. Exception report: %s",
    "Caught RapidJsonUtils Exception: %s"};
constexpr FailureTexts kToolOptionsFailure = {
    "%s", "Caught RapidJsonUtils::Exception trying to create ToolUpdateMessage message obj. Exception: %s"};
constexpr FailureTexts kToolUpdateFailure = {
    "Caught exception trying to parse tool update message. Exception report: %s",
    "Caught RapidJsonUtils::Exception trying to parse tool update message. Exception: %s"};
constexpr FailureTexts kGenericResponseFailure = {
    "Caught exception trying to parse generic plugin reponse message. Exception report: %s",
    "Caught RapidJsonUtils::Exception trying to parse generic plugin reponse message. Exception: %s"};

}  // namespace

RegistrationMessage::RegistrationMessage(const GUID& pluginGUID, std::uint32_t processId,
                                         std::string applicationVersion)
    : PluginMessage(pluginGUID, processId), applicationVersion_(std::move(applicationVersion)) {}

RegistrationMessage::~RegistrationMessage() { PLUGIN_LOG(kUntagged, 4, "~RegistrationMessage()"); }

JSONMessage* RegistrationMessage::ParsePluginMessage(RapidJsonDoc& document) {
  // Stays null unless the last step of the guarded block is reached, so null is the one sign of
  // failure.
  JSONMessage* message = nullptr;
  guarded(__PRETTY_FUNCTION__, kRegistrationFailure, [&] {
    std::string version;
    // The version is optional and stays empty when the member is absent; the GUID and the process
    // id have no such check.
    if (document.HasMember("application_version")) version = document["application_version"].Get<std::string>();
    const GUID pluginGUID = guidMember(document, "plugin_guid");
    const unsigned processId = document["PID"].Get<unsigned int>();
    message = new RegistrationMessage(pluginGUID, processId, std::move(version));
  });
  return message;
}

ToolChangeMessage::ToolChangeMessage(const GUID& sessionGUID, std::string toolId)
    : sessionGUID_(sessionGUID), toolId_(std::move(toolId)) {}

ToolChangeMessage::~ToolChangeMessage() { PLUGIN_LOG(kUntagged, 4, "ToolChangeMessage::~ToolChangeMessage()"); }

JSONMessage* ToolChangeMessage::ParsePluginMessage(RapidJsonDoc& document) {
  JSONMessage* message = nullptr;
  guarded(__PRETTY_FUNCTION__, kToolChangeFailure, [&] {
    // An empty session_id text does not fail here: it reads as the empty GUID, so the receiver has
    // to cope with a session that matches nothing.
    const GUID session = guidMember(document, "session_id");
    message = new ToolChangeMessage(session, document["tool_id"].Get<std::string>());
  });
  return message;
}

// The default member initializers run first, then the assignment copies the part in use.
ToolUpdateMessage::ToolValue::ToolValue(const ToolValue& other) { *this = other; }

// Copies only the field that kind selects. The other field of the target keeps its former content,
// so number and text may be read only after kind has been checked.
ToolUpdateMessage::ToolValue& ToolUpdateMessage::ToolValue::operator=(const ToolValue& other) {
  kind = other.kind;
  if (kind == Number) number = other.number;
  if (kind == Text) text = other.text;
  return *this;
}

// Compares in the same way as the assignment copies: a field that kind does not select is ignored,
// and two NoValue values are equal whatever their fields hold.
bool ToolUpdateMessage::ToolValue::operator==(const ToolValue& other) const {
  if (kind != other.kind) return false;
  if (kind == Number) return number == other.number;
  if (kind == Text) return text == other.text;
  return true;
}

ToolUpdateMessage::ToolUpdateMessage(const GUID& sessionGUID, std::string toolId, ToolOptions options,
                                     std::string playTask)
    : sessionGUID_(sessionGUID), toolId_(std::move(toolId)), playTask_(std::move(playTask)),
      options_(std::move(options)) {}

ToolUpdateMessage::ToolUpdateMessage(const ToolUpdateMessage& other) = default;

ToolUpdateMessage::~ToolUpdateMessage() { PLUGIN_LOG(kUntagged, 4, "ToolUpdateMessage::~ToolUpdateMessage()"); }

JSONMessage* ToolUpdateMessage::ParsePluginMessage(RapidJsonDoc& document) {
  ToolOptions options;
  // The options are read in a guarded step of their own, so that a bad option and a bad session or
  // tool get different log lines.
  const bool optionsRead = guarded(__PRETTY_FUNCTION__, kToolOptionsFailure, [&] {
    const RapidJsonValue list = document["tool_options"];
    for (const RapidJsonValue element : list) {
      const std::string name = element["name"].Get<std::string>();
      const RapidJsonValue value = element["value"];
      // Starts as NoValue and stays so for a value that is neither text nor number, such as true,
      // null or an array; the option is still stored under its name.
      ToolValue parsed;
      if (value.GetType() == rapidjson::kStringType) {
        parsed.kind = ToolValue::Text;
        parsed.text = value.Get<std::string>();
      } else if (value.GetType() == rapidjson::kNumberType) {
        parsed.kind = ToolValue::Number;
        parsed.number = value.Get<float>();
      }
      // A name that occurs twice keeps its last value, and the map orders the options by name, not
      // as the plug-in sent them.
      options[name] = parsed;
    }
  });
  // One unreadable option rejects the whole update; the options read before it are dropped with
  // the local map.
  if (!optionsRead) return nullptr;
  JSONMessage* message = nullptr;
  guarded(__PRETTY_FUNCTION__, kToolUpdateFailure, [&] {
    std::string playTask = optionalText(document, "play_task");
    const GUID session = guidMember(document, "session_id");
    // The options are moved out of the local map, which must not be read after this.
    message = new ToolUpdateMessage(session, document["tool_id"].Get<std::string>(), std::move(options),
                                    std::move(playTask));
  });
  return message;
}

GenericResponseMessage::GenericResponseMessage(const GUID& sessionGUID, std::string name, std::string message,
                                               std::string extra)
    : sessionGUID_(sessionGUID), name_(std::move(name)), message_(std::move(message)), extra_(std::move(extra)) {}

GenericResponseMessage::~GenericResponseMessage() {
  PLUGIN_LOG(kUntagged, 4, "GenericResponseMessage::~GenericResponseMessage()");
}

JSONMessage* GenericResponseMessage::ParsePluginMessage(RapidJsonDoc& document) {
  JSONMessage* message = nullptr;
  guarded(__PRETTY_FUNCTION__, kGenericResponseFailure, [&] {
    // Both texts may be absent, and an absent one cannot be told from an empty one afterwards.
    std::string text = optionalText(document, "message");
    std::string extra = optionalText(document, "extra");
    const GUID session = guidMember(document, "session_id");
    message = new GenericResponseMessage(session, document["name"].Get<std::string>(), std::move(text),
                                         std::move(extra));
  });
  return message;
}
