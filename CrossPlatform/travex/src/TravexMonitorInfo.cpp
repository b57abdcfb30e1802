/*
 * Writes a display's size, origin and main flag as a flat JSON object and reads them back under
 * the same keys.
 */
#include "CrossPlatform/travex/src/TravexMonitorInfo.h"

namespace corvane::travex {

void TravexMonitorInfo::Serialize(JSONWriter& writer) const {
  writer.StartObject();
  json::WriteUint(writer, "width", frame.width);
  json::WriteUint(writer, "height", frame.height);
  json::WriteInt64(writer, "work_offset_x", frame.origin.x);
  json::WriteInt64(writer, "work_offset_y", frame.origin.y);
  json::WriteBool(writer, "is_main", isMain);
  writer.EndObject();
}

void TravexMonitorInfo::Parse(const rapidjson::Value& object) {
  // Resetting first keeps values of an earlier display from surviving in a reused object when keys
  // are absent.
  frame = Rect{};
  isMain = true;
  json::ReadUint32(object, "width", frame.width);
  json::ReadUint32(object, "height", frame.height);
  json::ReadNumber(object, "work_offset_x", frame.origin.x);
  json::ReadNumber(object, "work_offset_y", frame.origin.y);
  json::ReadBool(object, "is_main", isMain);
}

}  // namespace corvane::travex
