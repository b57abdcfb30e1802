/*
 * Compares a host entry, writes it to and reads it from a JSON object, and updates its displays
 * and bridges in place. Serialize and Parse share their member names as plain text, so a name
 * changed in one must change in the other. Parse adds to the lists already in the entry, while
 * UpdateMonitors replaces the monitors. Nothing here raises revision when it changes the entry;
 * that is left to the caller.
 */
#include "CrossPlatform/travex/src/HostInfo.h"

#include <memory>

#include "CrossPlatform/travex/lib/core_cpp/ISystemInfo.h"

namespace corvane::travex {
namespace {

// Compares by position with the element type's own Equals, so the same elements in another order
// count as different.
template <typename T>
bool SameList(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i].Equals(b[i])) return false;
  return true;
}

// Equal sizes and every bridge of one set found in the other are enough, because a set holds no
// duplicates. What counts as the same bridge is the set's own rule.
bool SameBridges(const BridgeSet& a, const BridgeSet& b) {
  if (a.size() != b.size()) return false;
  for (const Bridge& bridge : a)
    if (!b.count(bridge)) return false;
  return true;
}

}  // namespace

HostInfo::HostInfo() : bridges(MakeBridgeSet()) {}

// Makes the file-local list comparison available to other files for monitors.
bool SameMonitors(const std::vector<TravexMonitorInfo>& a, const std::vector<TravexMonitorInfo>& b) {
  return SameList(a, b);
}

// The revision takes part, so entries with the same content but revisions 3 and 4 are unequal. A
// field added to the class has to be added here as well, or a change in it alone goes unnoticed.
bool HostInfo::Equals(const HostInfo& other) const {
  return host_index == other.host_index && host_id == other.host_id && host_name == other.host_name &&
         status == other.status && bus_type == other.bus_type && os_type == other.os_type &&
         left_edge_threshold == other.left_edge_threshold && right_edge_threshold == other.right_edge_threshold &&
         top_edge_threshold == other.top_edge_threshold && bottom_edge_threshold == other.bottom_edge_threshold &&
         desktop_workarea.Equals(other.desktop_workarea) &&
         disable_travex_multiple_monitor == other.disable_travex_multiple_monitor &&
         SameBridges(bridges, other.bridges) && SameList(monitors, other.monitors) && revision == other.revision &&
         SameList(keyboards_device_info, other.keyboards_device_info) && configured == other.configured;
}

// Writes one complete object, so the caller must have the writer at a place where a value may
// stand. The three lists are written even when empty, as empty arrays.
void HostInfo::Serialize(JSONWriter& writer) const {
  writer.StartObject();
  json::WriteUint(writer, "revision", revision);
  json::WriteUint(writer, "host_index", host_index);
  json::WriteString(writer, "host_id", host_id);
  json::WriteString(writer, "host_name", host_name);
  json::WriteUint(writer, "status", status);
  json::WriteString(writer, "bus_type", bus_type);
  json::WriteString(writer, "os_type", os_type);
  json::WriteString(writer, "os_major_version", os_major_version);
  json::WriteString(writer, "os_minor_version", os_minor_version);
  json::WriteString(writer, "os_patch_version", os_patch_version);
  json::WriteUint(writer, "left_edge_threshold", left_edge_threshold);
  json::WriteUint(writer, "right_edge_threshold", right_edge_threshold);
  json::WriteUint(writer, "top_edge_threshold", top_edge_threshold);
  json::WriteUint(writer, "bottom_edge_threshold", bottom_edge_threshold);
  json::WriteUint(writer, "desktop_workarea_width", desktop_workarea.width);
  json::WriteUint(writer, "desktop_workarea_height", desktop_workarea.height);
  // The document keeps the origin's low 32 bits, unsigned: what the other computers read.
  json::WriteUint(writer, "topleft_coordinate_x", static_cast<std::uint32_t>(desktop_workarea.origin.x));
  // A y of -1080, on a display above the main one, is written as 4294966216.
  json::WriteUint(writer, "topleft_coordinate_y", static_cast<std::uint32_t>(desktop_workarea.origin.y));
  json::WriteUint(writer, "disable_travex_multiple_monitor", disable_travex_multiple_monitor);
  json::WriteBool(writer, "configured", configured);
  writer.Key("monitors");
  writer.StartArray();
  for (const TravexMonitorInfo& monitor : monitors) monitor.Serialize(writer);
  writer.EndArray();
  writer.Key("bridges");
  writer.StartArray();
  for (const Bridge& bridge : bridges) bridge.Serialize(writer);
  writer.EndArray();
  writer.Key("keyboards_device_info");
  writer.StartArray();
  for (const KeyboardInfo& keyboard : keyboards_device_info) keyboard.Serialize(writer);
  writer.EndArray();
  writer.EndObject();
}

// Meant for a fresh entry: on one already filled, absent members keep their earlier values and the
// lists grow by the parsed elements.
void HostInfo::Parse(const rapidjson::Value& object) {
  json::ReadUint32(object, "revision", revision);
  json::ReadUint32(object, "host_index", host_index);
  json::ReadString(object, "host_name", host_name);
  // The name has to be read before this line, since it stands in for a missing id: an object with
  // only the host_name "desk" gives "desk" for both.
  if (!json::ReadString(object, "host_id", host_id)) host_id = host_name;
  json::ReadUint32(object, "status", status);
  json::ReadString(object, "bus_type", bus_type);
  json::ReadString(object, "os_type", os_type);
  json::ReadString(object, "os_major_version", os_major_version);
  json::ReadString(object, "os_minor_version", os_minor_version);
  json::ReadString(object, "os_patch_version", os_patch_version);
  json::ReadUint32(object, "left_edge_threshold", left_edge_threshold);
  json::ReadUint32(object, "right_edge_threshold", right_edge_threshold);
  json::ReadUint32(object, "top_edge_threshold", top_edge_threshold);
  json::ReadUint32(object, "bottom_edge_threshold", bottom_edge_threshold);
  json::ReadUint32(object, "desktop_workarea_width", desktop_workarea.width);
  json::ReadUint32(object, "desktop_workarea_height", desktop_workarea.height);
  // Unlike the other members, the origin goes through locals that start at 0, so an absent
  // coordinate sets that part of the origin to 0 instead of leaving it as it was.
  std::uint32_t x = 0, y = 0;
  json::ReadUint32(object, "topleft_coordinate_x", x);
  json::ReadUint32(object, "topleft_coordinate_y", y);
  desktop_workarea.origin = Point(x, y);
  json::ReadUint32(object, "disable_travex_multiple_monitor", disable_travex_multiple_monitor);
  json::ReadBool(object, "configured", configured);
  // Tolerates malformed lists: a missing member or one that is not an array is passed over, and so
  // is an element that is not an object. An array of an object, the number 5 and another object
  // yields two entries.
  auto eachObject = [&object](const char* name, auto&& read) {
    const rapidjson::Value* array = json::Member(object, name);
    if (!array || !array->IsArray()) return;
    for (const rapidjson::Value& element : array->GetArray())
      if (element.IsObject()) read(element);
  };
  eachObject("monitors", [this](const rapidjson::Value& element) {
    TravexMonitorInfo monitor;
    monitor.Parse(element);
    monitors.push_back(monitor);
  });
  // Bridges take their place in set order, so their position in the array is not kept, unlike that
  // of monitors and keyboards.
  eachObject("bridges", [this](const rapidjson::Value& element) {
    Bridge bridge;
    bridge.Parse(element);
    bridges.insert(bridge);
  });
  eachObject("keyboards_device_info", [this](const rapidjson::Value& element) {
    KeyboardInfo keyboard;
    keyboard.Parse(element);
    keyboards_device_info.push_back(keyboard);
  });
}

void HostInfo::UpdateMonitors(ISystemInfo& systemInfo) {
  MonitorInfo main = systemInfo.GetMainMonitor();
  std::vector<MonitorInfo> displays = systemInfo.GetMonitors();
  // An empty answer changes nothing, so the last known monitors and work area survive it.
  if (displays.empty()) return;
  monitors.clear();
  for (const MonitorInfo& display : displays) monitors.emplace_back(display);
  // The size is that of the main display alone, not of the whole desktop: with a main display 1920
  // wide beside one 1280 wide, the width is 1920, not 3200.
  desktop_workarea.width = main.frame.width;
  desktop_workarea.height = main.frame.height;
}

bool HostInfo::RemoveBridgeToTargetHost(std::uint32_t targetHostIndex) {
  for (auto it = bridges.begin(); it != bridges.end(); ++it) {
    if (it->target_host_index == targetHostIndex) {
      // Erasing invalidates the iterator, so the loop must end here. Further bridges to the same
      // host stay; a caller that wants them all gone repeats the call until it returns false.
      bridges.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace corvane::travex
