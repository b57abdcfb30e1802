#include "CrossPlatform/travex/src/TravexHostSwitchMessage.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include "CrossPlatform/travex/src/JsonValues.h"

namespace corvane::travex {

TravexHostSwitchMessage::TravexHostSwitchMessage(const DeviceInfo& device, std::uint32_t sourceHost,
                                                 std::uint32_t targetHost, std::int32_t x, std::int32_t y,
                                                 std::uint32_t resolutionX, std::uint32_t resolutionY,
                                                 std::string edge)
    : device_id(device.deviceId),
      unit_id(device.unitId),
      fw_version(device.firmwareVersion),
      source_host(sourceHost),
      target_host(targetHost),
      x_pointer(x),
      y_pointer(y),
      res_x_pointer(resolutionX),
      res_y_pointer(resolutionY),
      edge(std::move(edge)) {}

std::string TravexHostSwitchMessage::Serialize() const {
  rapidjson::StringBuffer buffer;
  JSONWriter writer(buffer);
  writer.StartObject();
  json::WriteUint(writer, "device_id", device_id);
  json::WriteUint(writer, "unit_id", unit_id);
  json::WriteString(writer, "fw_version", fw_version);
  json::WriteUint(writer, "source_host", source_host);
  json::WriteUint(writer, "target_host", target_host);
  json::WriteInt(writer, "x_pointer", x_pointer);
  json::WriteInt(writer, "y_pointer", y_pointer);
  json::WriteUint(writer, "res_x_pointer", res_x_pointer);
  json::WriteUint(writer, "res_y_pointer", res_y_pointer);
  json::WriteString(writer, "edge", edge);
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool TravexHostSwitchMessage::IsObject(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  return !document.HasParseError() && document.IsObject();
}

TravexHostSwitchMessage TravexHostSwitchMessage::Parse(const std::string& text) {
  TravexHostSwitchMessage message;
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  if (document.HasParseError() || !document.IsObject()) return message;
  json::ReadUint32(document, "device_id", message.device_id);
  json::ReadUint32(document, "unit_id", message.unit_id);
  json::ReadString(document, "fw_version", message.fw_version);
  json::ReadUint32(document, "source_host", message.source_host);
  json::ReadUint32(document, "target_host", message.target_host);
  json::ReadInt32(document, "x_pointer", message.x_pointer);
  json::ReadInt32(document, "y_pointer", message.y_pointer);
  json::ReadUint32(document, "res_x_pointer", message.res_x_pointer);
  json::ReadUint32(document, "res_y_pointer", message.res_y_pointer);
  json::ReadString(document, "edge", message.edge);
  return message;
}

}  // namespace corvane::travex
