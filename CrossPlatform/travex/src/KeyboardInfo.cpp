/*
 * Writes and reads the three ids under fixed member names.
 */
#include "CrossPlatform/travex/src/KeyboardInfo.h"

namespace corvane::travex {

void KeyboardInfo::Serialize(JSONWriter& writer) const {
  writer.StartObject();
  json::WriteUint(writer, "device_id", device_id);
  json::WriteUint(writer, "unit_id", unit_id);
  json::WriteInt(writer, "host_index", host_index);
  writer.EndObject();
}

void KeyboardInfo::Parse(const rapidjson::Value& object) {
  // The readers leave a field alone when its member is absent, so zeroing first keeps values of an
  // earlier Parse from staying.
  device_id = 0;
  unit_id = 0;
  host_index = 0;
  json::ReadUint32(object, "device_id", device_id);
  json::ReadUint32(object, "unit_id", unit_id);
  json::ReadInt32(object, "host_index", host_index);
}

}  // namespace corvane::travex
