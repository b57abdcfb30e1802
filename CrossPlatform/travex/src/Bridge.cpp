#include "CrossPlatform/travex/src/Bridge.h"

namespace corvane::travex {

bool Bridge::Equals(const Bridge& other) const {
  return target_host_index == other.target_host_index && edge == other.edge && offset_start == other.offset_start &&
         offset_end == other.offset_end && offset_start_percent == other.offset_start_percent &&
         offset_end_percent == other.offset_end_percent && interpolated == other.interpolated;
}

void Bridge::Serialize(JSONWriter& writer) const {
  writer.StartObject();
  json::WriteUint(writer, "target_host_index", target_host_index);
  json::WriteString(writer, "edge", edge);
  json::WriteUint(writer, "offset_start", offset_start);
  json::WriteUint(writer, "offset_end", offset_end);
  json::WriteUint(writer, "offset_start_percent", offset_start_percent);
  json::WriteUint(writer, "offset_end_percent", offset_end_percent);
  json::WriteUint(writer, "interpolated", interpolated);
  writer.EndObject();
}

void Bridge::Parse(const rapidjson::Value& object) {
  *this = Bridge{};
  target_host_index = 0;
  interpolated = 0;
  json::ReadUint32(object, "target_host_index", target_host_index);
  json::ReadString(object, "edge", edge);
  json::ReadUint32(object, "offset_start", offset_start);
  json::ReadUint32(object, "offset_end", offset_end);
  json::ReadUint32(object, "offset_start_percent", offset_start_percent);
  json::ReadUint32(object, "offset_end_percent", offset_end_percent);
  json::ReadUint32(object, "interpolated", interpolated);
}

BridgeSet MakeBridgeSet() {
  BridgeSet bridges;
  bridges.max_load_factor(1.0f);
  return bridges;
}

}  // namespace corvane::travex
