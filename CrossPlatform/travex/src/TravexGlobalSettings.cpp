#include "CrossPlatform/travex/src/TravexGlobalSettings.h"

namespace corvane::travex {

void TravexGlobalSettings::Serialize(JSONWriter& writer) const {
  writer.StartObject();
  json::WriteUint(writer, "enabled", enabled);
  json::WriteUint(writer, "linked_keyboard_device_id", linked_keyboard_device_id);
  json::WriteUint(writer, "linked_keyboard_unit_id", linked_keyboard_unit_id);
  json::WriteUint(writer, "global_revision", global_revision);
  json::WriteUint(writer, "clipboard_sync", clipboard_sync ? 1 : 0);
  json::WriteUint(writer, "hot_corner_enabled", hot_corner_enabled);
  json::WriteUint(writer, "ctrl_key_enabled", ctrl_key_enabled);
  writer.EndObject();
}

void TravexGlobalSettings::Parse(const rapidjson::Value& object) {
  *this = TravexGlobalSettings{};
  json::ReadUint32(object, "enabled", enabled);
  json::ReadUint32(object, "linked_keyboard_device_id", linked_keyboard_device_id);
  json::ReadUint32(object, "linked_keyboard_unit_id", linked_keyboard_unit_id);
  json::ReadUint32(object, "global_revision", global_revision);
  std::uint32_t sync = 0;
  json::ReadUint32(object, "clipboard_sync", sync);
  clipboard_sync = sync != 0;
  json::ReadUint32(object, "hot_corner_enabled", hot_corner_enabled);
  json::ReadUint32(object, "ctrl_key_enabled", ctrl_key_enabled);
}

}  // namespace corvane::travex
