#include "CrossPlatform/travex/src/TravexHostSwitchMagnetChangeMessage.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include "CrossPlatform/travex/src/JsonValues.h"
#include "Platform/net/Exception.h"

namespace corvane::travex {
namespace {

[[noreturn]] void Missing(const char* member, const char* kind) {
  throw net::Exception::Formatted(NET_HERE, "'%s' JSON attribute is missing or not a %s", member, kind);
}

const rapidjson::Value& Number(const rapidjson::Value& object, const char* member) {
  const rapidjson::Value* value = json::Member(object, member);
  if (!value || !value->IsNumber()) Missing(member, "number");
  return *value;
}

}  // namespace

std::string TravexHostSwitchMagnetChangeMessage::Serialize() const {
  rapidjson::StringBuffer buffer;
  JSONWriter writer(buffer);
  writer.StartObject();
  json::WriteUint(writer, "device_id", device_id);
  json::WriteUint(writer, "unit_id", unit_id);
  json::WriteInt(writer, "channel", channel);
  json::WriteInt(writer, "origin", origin);
  json::WriteBool(writer, "enable", enable);
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

TravexHostSwitchMagnetChangeMessage TravexHostSwitchMagnetChangeMessage::Parse(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  if (document.HasParseError())
    throw net::Exception::Formatted(NET_HERE, "JSON parser failed, ParseErrorCode: %d",
                                    static_cast<int>(document.GetParseError()));
  TravexHostSwitchMagnetChangeMessage message;
  Number(document, "device_id");
  json::ReadUint32(document, "device_id", message.device_id);
  Number(document, "unit_id");
  json::ReadUint32(document, "unit_id", message.unit_id);
  Number(document, "channel");
  json::ReadInt32(document, "channel", message.channel);
  Number(document, "origin");
  json::ReadInt32(document, "origin", message.origin);
  if (!json::ReadBool(document, "enable", message.enable)) Missing("enable", "boolean");
  return message;
}

}  // namespace corvane::travex
