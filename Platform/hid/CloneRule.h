#pragma once
// The driver host's clones (CorvBrivelDriver/host) in a listing of HID nodes. The host drives
// a legacy Bluetooth device on its real node and publishes a uhid clone of it whose HID_PHYS
// is kClonePhysPrefix followed by the real node's hid id. In a listing the clone stands in
// for the device: it counts as classic Bluetooth (not as the Bluetooth Low Energy of other
// uhid nodes), is served on the real node's socket, and the real node is hidden while its
// clone is there, so the device is listed once.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hid {

inline constexpr std::string_view kClonePhysPrefix = "corv-clone:";

// The hid id a node whose HID_PHYS is `phys` is a clone of, or nullopt for no clone.
std::optional<std::string> clonedHidId(std::string_view phys);
// The hid id of a node: the last part of its sysfs path.
std::string hidIdOfPath(std::string_view path);

// What a listing shows of the nodes it was told of, as they come and go.
class CloneRule {
 public:
  struct Added {
    bool visible = true;
    std::vector<std::string> hidden;  // listed nodes that the new clone now stands in for
  };
  // `cloned`: the hid id the node is a clone of, empty for a node that is no clone.
  Added add(const std::string& path, const std::string& cloned);
  // The node went; the real node its clone stood in for, listed again, if any.
  std::optional<std::string> remove(const std::string& path);
  bool visible(const std::string& path) const;
  void clear() { clones_.clear(), reals_.clear(); }

 private:
  bool isCloned(const std::string& hidId) const;

  std::map<std::string, std::string> clones_;  // clone's path -> the hid id it is a clone of
  std::map<std::string, std::string> reals_;   // other nodes' path -> their hid id
};

}  // namespace hid
