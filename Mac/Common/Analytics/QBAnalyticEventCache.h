#pragma once
// The usage counters the agent's collectors gather between two sends, per device, kept in
// one property-list file of the user's own data folder so that they survive a restart:
// pointer travel, button clicks, scroll wheel and thumbwheel use.
//
//   root: device key (decimal text) -> device entry
//   device entry: "MouseMovement Events" (dictionary), "MouseClick Events" (array),
//                 "ScrollWheel Events", "ThumbWheel Events" (dictionaries)
//
// Memory is the master once the file has been read at creation. A save writes the whole
// file atomically (0600 in a 0700 folder); a removal writes only when it leaves its
// device entry empty, and deletes the file once nothing is left. Failures are logged and
// the memory stays as it was changed. Used on the main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace corv {

class QBAnalyticEventCache {
 public:
  // The agent's cache file: $XDG_DATA_HOME/corvane/com.corvane.Brivel.eventCache.plist.
  static std::filesystem::path agentFile();
  // A cache backed by `file`, read at once (a missing or unreadable file: empty).
  explicit QBAnalyticEventCache(std::filesystem::path file);
  ~QBAnalyticEventCache();
  QBAnalyticEventCache(const QBAnalyticEventCache&) = delete;
  QBAnalyticEventCache& operator=(const QBAnalyticEventCache&) = delete;

  static constexpr const char* kMouseMovementEvents = "MouseMovement Events";
  static constexpr const char* kMouseClickEvents = "MouseClick Events";
  static constexpr const char* kScrollWheelEvents = "ScrollWheel Events";
  static constexpr const char* kThumbWheelEvents = "ThumbWheel Events";

  static std::string keyForInteger(std::int64_t value);
  std::optional<plist::Value> dictionaryForDeviceKey(std::int64_t device, const std::string& key) const;
  void saveDictionaryForDeviceKey(const plist::Value& value, std::int64_t device, const std::string& key);
  void removeDictionaryForDeviceKey(std::int64_t device, const std::string& key);
  void cleanCacheForDevice(std::int64_t device);
  void saveCache();

  const plist::Dictionary& dictionary() const { return dictionary_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  plist::Dictionary dictionary_;
};

}  // namespace corv
