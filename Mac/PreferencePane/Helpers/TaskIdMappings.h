#pragma once
// The two-way table between the agent's task ids and the window's task-name keys: the
// agent stores every assignment as a number, the window names it (localized texts,
// assignment editors, lists) through the key. Built from one fixed list of pairs in which
// some ids and names repeat; the later pair wins in each direction, so a name may map back
// to an id other than one that names it ("Launchpad" is named by 110, 151 and 179 and maps
// back to 179).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace prefpane {

inline constexpr std::uint32_t kGenericDeviceType = 255;
inline constexpr std::uint32_t kTrackballDeviceType = 5;

class TaskIdMappings {
 public:
  // The table for a device type: task 601 is "TrackballSensitivity" on trackballs (type 5)
  // and "MouseSensitivity" on every other type.
  static TaskIdMappings defaultsForDeviceType(std::uint32_t deviceType);

  // One more pair, both ways (a plug-in's task, say); it wins over what the table held.
  void addMappingFromTaskIdToTaskName(std::int64_t taskId, const std::string& name) { add(taskId, name); }

  std::optional<std::string> nameForTaskId(std::int64_t taskId) const;
  std::optional<std::int64_t> taskIdForName(const std::string& name) const;
  // Ids and names together, as one dictionary of both directions counts its keys.
  std::size_t keyCount() const { return names_.size() + ids_.size(); }
  // The number of (id, name) pairs the table was built from.
  std::size_t pairCount() const { return pairs_; }

  const std::map<std::int64_t, std::string>& names() const { return names_; }
  const std::map<std::string, std::int64_t>& ids() const { return ids_; }

  bool operator==(const TaskIdMappings&) const = default;

 private:
  void add(std::int64_t taskId, const std::string& name);

  std::map<std::int64_t, std::string> names_;
  std::map<std::string, std::int64_t> ids_;
  std::size_t pairs_ = 0;
};

}  // namespace prefpane
