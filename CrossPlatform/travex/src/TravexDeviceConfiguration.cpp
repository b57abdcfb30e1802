/*
 * Turns a mouse's configuration into JSON text and back. Both directions name the members by the
 * same literals, so a name changed in one must change in the other or that value is lost between
 * computers. Reading is lenient: unusable text yields a default record, and host entries that are
 * not objects are passed over. The map's keys are not written separately; reading rebuilds them
 * from the index inside each entry.
 */
#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

TravexDeviceConfiguration TravexDeviceConfiguration::Parse(const std::string& text) {
  TravexDeviceConfiguration configuration;
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  if (document.HasParseError()) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "TravexDeviceConfiguration::Parse() - invalid JSON content. IGNORING message and returning empty "
                 "configuration.");
    return configuration;
  }
  // Text such as [1] parses without error, so the type needs its own check before members are
  // looked up.
  if (!document.IsObject()) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "TravexDeviceConfiguration::Parse() - the JSON content is not an object. IGNORING message and "
                 "returning empty configuration.");
    return configuration;
  }
  if (const rapidjson::Value* global = json::Member(document, "global_settings"); global && global->IsObject())
    configuration.global_settings.Parse(*global);
  json::ReadNumber(document, "updated", configuration.updated);
  json::ReadNumber(document, "created", configuration.created);
  json::ReadString(document, "version", configuration.version);
  std::uint32_t deviceId = 0, unitId = 0;
  std::string firmware;
  json::ReadUint32(document, "device_id", deviceId);
  json::ReadUint32(document, "unit_id", unitId);
  json::ReadString(document, "fw_version", firmware);
  configuration.device = DeviceInfo(deviceId, unitId, "test", firmware);
  // A JSON object without this member therefore reads as channel 0, while the early returns above
  // keep NO_CURRENT_HOST.
  configuration.current_host = 0;
  json::ReadUint32(document, "current_host", configuration.current_host);
  if (const rapidjson::Value* hosts = json::Member(document, "hostsinfos"); hosts && hosts->IsArray()) {
    for (const rapidjson::Value& element : hosts->GetArray()) {
      if (!element.IsObject()) continue;
      HostInfo host;
      host.Parse(element);
      // Two entries with the same host_index leave only the later one.
      configuration.hostsinfos[host.host_index] = host;
    }
  }
  return configuration;
}

std::string TravexDeviceConfiguration::Serialize() const {
  rapidjson::StringBuffer buffer;
  JSONWriter writer(buffer);
  writer.StartObject();
  writer.Key("global_settings");
  global_settings.Serialize(writer);
  json::WriteInt64(writer, "updated", updated);
  json::WriteInt64(writer, "created", created);
  json::WriteString(writer, "version", version);
  json::WriteUint(writer, "device_id", device.deviceId);
  json::WriteUint(writer, "unit_id", device.unitId);
  json::WriteString(writer, "fw_version", device.firmwareVersion);
  json::WriteInt(writer, "current_host", static_cast<std::int32_t>(current_host));
  writer.Key("hostsinfos");
  writer.StartArray();
  // The map yields the entries in ascending key order, so equal records list their hosts in the
  // same order.
  for (const auto& [index, host] : hostsinfos) host.Serialize(writer);
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace corvane::travex
