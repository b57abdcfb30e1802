// The message-kind dispatch of a plug-in's text frame: the "message_type" names the
// parser of the inbound kind.

#include <rapidjson/error/en.h>

#include <array>
#include <string>
#include <string_view>

#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/JSONMessage.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"

using Corvane::RapidJsonUtils::RapidJsonDoc;
using plugin_log::kPluginMessage;
using JsonException = Corvane::RapidJsonUtils::Exception;

namespace {

struct ParserRow {
  std::string_view messageType;
  JSONMessage* (*parse)(RapidJsonDoc&);
};
constexpr std::array<ParserRow, 4> kParsers = {{
    {"register", &RegistrationMessage::ParsePluginMessage},
    {"tool_change", &ToolChangeMessage::ParsePluginMessage},
    {"tool_update", &ToolUpdateMessage::ParsePluginMessage},
    {"generic_response", &GenericResponseMessage::ParsePluginMessage},
}};

}  // namespace

JSONMessage* PluginMessage::ParsePluginMessage(const std::string& text, std::string* why) {
  const auto refuse = [why](const std::string& reason) -> JSONMessage* {
    if (why)
      *why = reason;
    else
      PLUGIN_LOG(kPluginMessage, 0, "%s", reason.c_str());
    return nullptr;
  };
  Corvane::RapidJsonUtils::Document document;
  // Iterative parsing accepts exactly what the recursive parser does, without using the
  // stack for nesting.
  document.Parse<rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag>(text.c_str());
  if (document.HasParseError())
    return refuse("PluginMessage::ParsePluginMessage() - invalid JSON content. IGNORING message.");
  RapidJsonDoc wrapper(&document, false);
  try {
    const std::string type = wrapper["message_type"].Get<std::string>();
    for (const ParserRow& row : kParsers)
      if (row.messageType == type) return row.parse(wrapper);
  } catch (const JsonException& error) {
    return refuse(std::string("Caught RapidJsonUtils Exception: ") + error.what());
  }
  return nullptr;
}
