/*
 * Decides whether an announcement is newer than the last one taken from the same sender, and
 * remembers the answer across restarts. TakeNewer compares, notes and saves in one step under the
 * mutex; KeepIn names the file and merges its contents through the same Note. Load, Save and Note
 * take no lock themselves and count on the caller holding it.
 */
#include "CrossPlatform/travex/lib/orsolo/src/SendingTimes.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "CrossPlatform/travex/lib/orsolo/src/KeptArray.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/plist/File.h"
#include "Platform/plist/PropertyList.h"

namespace corvane::orsolo {
namespace {

constexpr const char* kHostIdKey = "hostId";
constexpr const char* kIdKey = "id";
constexpr const char* kSerialNumberKey = "serialNumber";
constexpr const char* kSendingTimeKey = "sendingTime";

// No value for a missing key, a non-integer, or a number outside 0 to 4,294,967,295, so that the
// cast below cannot wrap a damaged entry onto another device's id.
std::optional<uint32_t> ReadU32(const plist::Dictionary& entry, const char* key) {
  const plist::Value* value = entry.get(key);
  std::optional<int64_t> number = value ? value->asInt64() : std::nullopt;
  if (!number || *number < 0 || *number > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(*number);
}

}  // namespace

void SendingTimes::KeepIn(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  // Nothing is cleared first: times taken before the file was named stay, and are written with the
  // rest at the next save.
  Load();
}

bool SendingTimes::TakeNewer(const std::string& hostId, uint32_t id, uint32_t serialNumber, int64_t sendingTime) {
  std::lock_guard lock(mutex_);
  Sender sender{hostId, id, serialNumber};
  auto found = newest_.find(sender);
  // An equal time is refused as well: after 100 was taken, 99 and 100 give false and 101 gives
  // true.
  if (found != newest_.end() && sendingTime <= found->second) return false;
  Note(sender, sendingTime);
  // The result does not depend on the write; if that fails, the new time still holds in memory.
  Save();
  return true;
}

void SendingTimes::Note(const Sender& sender, int64_t sendingTime) {
  int64_t& newest = newest_.try_emplace(sender, sendingTime).first->second;
  // TakeNewer only brings later times, but a file may not: entries of 5 and then 3 for one sender
  // leave 5.
  newest = std::max(newest, sendingTime);
  if (newest_.size() <= kMaxSenders) return;
  // One entry goes per call, which is enough because a call adds at most one. Of several equally
  // old ones the first in key order goes.
  newest_.erase(std::min_element(newest_.begin(), newest_.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; }));
}

void SendingTimes::Load() {
  std::optional<plist::Array> entries = ReadKeptArray(file_, kMaxFileSize, (kind_ + " sending times").c_str());
  if (!entries) return;
  size_t skipped = 0;
  for (const plist::Value& entry : *entries) {
    const plist::Dictionary* fields = entry.asDict();
    const plist::Value* hostId = fields ? fields->get(kHostIdKey) : nullptr;
    const plist::Value* sendingTime = fields ? fields->get(kSendingTimeKey) : nullptr;
    std::optional<uint32_t> id = fields ? ReadU32(*fields, kIdKey) : std::nullopt;
    std::optional<uint32_t> serialNumber = fields ? ReadU32(*fields, kSerialNumberKey) : std::nullopt;
    // A malformed entry is counted and passed over, and the others are still taken in.
    if (!hostId || !hostId->asData() || !sendingTime || !sendingTime->asInt64() || !id || !serialNumber) {
      ++skipped;
      continue;
    }
    const plist::Data& hostIdBytes = *hostId->asData();
    Note({std::string(hostIdBytes.begin(), hostIdBytes.end()), *id, *serialNumber}, *sendingTime->asInt64());
  }
  if (skipped > 0) {
    ORSOLO_LOG(kWarning, "Ignored %zu malformed %s sending times in '%s'.\n", skipped, kind_.c_str(),
               file_.string().c_str());
  }
}

void SendingTimes::Save() {
  if (file_.empty()) return;
  plist::Array entries;
  entries.reserve(newest_.size());
  for (const auto& [sender, sendingTime] : newest_) {
    const std::string& hostId = std::get<0>(sender);
    plist::Dictionary fields;
    // Stored as data and not as a string, so the id comes back byte for byte whatever it holds.
    fields.set(kHostIdKey, plist::Data(hostId.begin(), hostId.end()));
    fields.set(kIdKey, static_cast<int64_t>(std::get<1>(sender)));
    fields.set(kSerialNumberKey, static_cast<int64_t>(std::get<2>(sender)));
    fields.set(kSendingTimeKey, sendingTime);
    entries.emplace_back(std::move(fields));
  }
  auto written = plist::writePropertyListFile(file_, plist::Value(std::move(entries)), plist::Format::Binary);
  if (!written) {
    ORSOLO_LOG_LIMITED(writeFailureLog_, file_.string(), kWarning, "Unable to keep the %s sending times: %s\n",
                       kind_.c_str(), written.error().c_str());
  }
}

}  // namespace corvane::orsolo
