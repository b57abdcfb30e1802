/*
 * Answers whether a hello's public key digest was met within the last `seconds_` seconds, from a
 * list ordered by sighting and a map from digest to list position that change together under one
 * mutex. SeenBefore and Note both drop expired entries first; a caller looks up with SeenBefore
 * and later records with Note. Note marks the memory unwritten and saves at once or leaves that to
 * a later Note, Flush or the destructor. KeepIn names the file and merges what it holds through
 * Insert.
 */
#include "CrossPlatform/travex/lib/orsolo/src/HelloReplayMemory.h"

#include <openssl/sha.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/KeptArray.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/plist/File.h"
#include "Platform/plist/PropertyList.h"

namespace corvane::orsolo {
namespace {

constexpr const char* kDigestKey = "digest";
constexpr const char* kSeenKey = "seen";

}  // namespace

HelloReplayMemory::Digest HelloReplayMemory::DigestOf(std::span<const uint8_t> publicKey) {
  Digest digest{};
  SHA256(publicKey.data(), publicKey.size(), digest.data());
  return digest;
}

void HelloReplayMemory::KeepIn(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  Load();
}

HelloReplayMemory::~HelloReplayMemory() {
  // An exception leaving a destructor would end the process, so a failed last write is only
  // logged.
  try {
    Flush();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

bool HelloReplayMemory::SeenBefore(const Digest& digest, int64_t now) {
  std::lock_guard lock(mutex_);
  Forget(now);
  auto found = entries_.find(digest);
  if (found == entries_.end()) return false;
  // Splicing moves the node without copying it, so the iterator held in `entries_` stays valid and
  // the map needs no update.
  sightings_.splice(sightings_.end(), sightings_, found->second);
  found->second->second = now;
  return true;
}

bool HelloReplayMemory::Note(const Digest& digest, int64_t now) {
  std::lock_guard lock(mutex_);
  Forget(now);
  if (entries_.contains(digest)) return false;
  Insert(digest, now);
  // Example: after a write at 100, a key noted at 103 only stays marked; one noted at 105 writes
  // both, since 105 - 100 is no longer below kWriteSpacing.
  unwritten_ = true;
  // A clock that stepped back writes at once.
  if (lastWrite_ && now >= *lastWrite_ && now - *lastWrite_ < kWriteSpacing) return true;
  lastWrite_ = now;
  Save();
  return true;
}

void HelloReplayMemory::Flush() {
  std::lock_guard lock(mutex_);
  if (unwritten_) Save();
}

size_t HelloReplayMemory::GetRememberedCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void HelloReplayMemory::Forget(int64_t now) {
  // Stops at the first entry still young enough, which is why the list must keep the oldest
  // sighting in front. With 86400 seconds, a key seen at 1000 is kept at 87399 and dropped at
  // 87400.
  while (!sightings_.empty() && now - sightings_.front().second >= seconds_) {
    entries_.erase(sightings_.front().first);
    sightings_.pop_front();
  }
}

void HelloReplayMemory::Insert(const Digest& digest, int64_t seen) {
  if (entries_.contains(digest)) return;
  if (entries_.size() >= kMaxRemembered) {
    // The map entry goes first because its key is read from the list node that is popped next.
    entries_.erase(sightings_.front().first);
    sightings_.pop_front();
  }
  sightings_.emplace_back(digest, seen);
  entries_.emplace(digest, std::prev(sightings_.end()));
}

void HelloReplayMemory::Load() {
  std::optional<plist::Array> entries = ReadKeptArray(file_, kMaxFileSize, "hello keys seen");
  if (!entries) return;
  std::vector<std::pair<int64_t, Digest>> kept;
  size_t skipped = 0;
  for (const plist::Value& entry : *entries) {
    const plist::Dictionary* fields = entry.asDict();
    const plist::Value* digest = fields ? fields->get(kDigestKey) : nullptr;
    const plist::Value* seen = fields ? fields->get(kSeenKey) : nullptr;
    // The size must match exactly: the copy below fills a fixed 32-byte array and checks no bounds
    // itself.
    if (!digest || !digest->asData() || digest->asData()->size() != Digest().size() || !seen || !seen->asInt64()) {
      ++skipped;
      continue;
    }
    Digest read{};
    std::copy(digest->asData()->begin(), digest->asData()->end(), read.begin());
    kept.emplace_back(*seen->asInt64(), read);
  }
  if (skipped > 0) {
    ORSOLO_LOG(kWarning, "Ignored %zu malformed hello keys seen in '%s'.\n", skipped, file_.string().c_str());
  }
  // Taken in the order they were seen, so that the one seen longest ago still goes first.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [seen, digest] : kept) Insert(digest, seen);
}

void HelloReplayMemory::Save() {
  // Cleared even when no file is set, so a memory kept only in RAM gives Flush nothing to do.
  unwritten_ = false;
  if (file_.empty()) return;
  plist::Array entries;
  entries.reserve(sightings_.size());
  for (const auto& [digest, seen] : sightings_) {
    plist::Dictionary fields;
    fields.set(kDigestKey, plist::Data(digest.begin(), digest.end()));
    fields.set(kSeenKey, seen);
    entries.emplace_back(std::move(fields));
  }
  WriteKeptArray(file_, std::move(entries), "hello keys seen", writeFailing_);
}

}  // namespace corvane::orsolo
