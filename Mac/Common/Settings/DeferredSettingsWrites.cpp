#include "Mac/Common/Settings/DeferredSettingsWrites.h"

#include <utility>

#include "Mac/Common/OtherAdditions/ScopeTimer.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/plist/File.h"
#include "Platform/plist/OwnFile.h"
#include "Platform/plist/PropertyList.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kTag = "QBSettingsManager";
constexpr int kError = 1;
}  // namespace

plist::Result<void> DeferredSettingsWrites::writeBinaryFile(const fs::path& path, const plist::Value& state) {
  auto bytes = plist::writeBinary(state);
  if (!bytes) return plist::Error{"dataFromPropertyList Error " + bytes.error()};
  if (auto folder = plist::makePrivateFolder(path.parent_path()); !folder) return plist::Error{folder.error()};
  if (auto written = plist::writeFileAtomically(path, *bytes); !written)
    return plist::Error{"writeToFile Error " + written.error()};
  return {};
}

DeferredSettingsWrites::DeferredSettingsWrites(std::string queueName, FileWriter writer)
    : writer_(std::move(writer)), queue_(std::make_unique<runloop::SerialQueue>(std::move(queueName))) {}

DeferredSettingsWrites::~DeferredSettingsWrites() {
  waitForPendingWrites();
  {
    std::lock_guard lock(mutex_);
    for (auto& [path, snapshot] : failed_) {
      corv::trace(kTag, kError, "-- [storePesistentDictionary] writing %s once more before the store ends",
                  path.c_str());
      pending_.emplace(path, std::move(snapshot));
      queue_->async([this, file = path] { writeLatest(file); });
    }
    failed_.clear();
  }
  // Destroying the queue carries out what it holds.
  queue_.reset();
}

void DeferredSettingsWrites::queue(const fs::path& path, Snapshot snapshot) {
  bool alreadyQueued;
  {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = pending_.try_emplace(path);
    alreadyQueued = !inserted;
    it->second = std::move(snapshot);
    failed_.erase(path);
  }
  // One queued block per file: a later write replaces an earlier one not carried out yet.
  if (!alreadyQueued) queue_->async([this, path] { writeLatest(path); });
}

void DeferredSettingsWrites::waitForPendingWrites() { queue_->sync([] {}); }

void DeferredSettingsWrites::writeLatest(const fs::path& path) {
  Snapshot snapshot;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(path);
    if (it == pending_.end()) return;
    snapshot = std::move(it->second);
    pending_.erase(it);
  }
  const std::shared_ptr<const plist::Value> state = snapshot();
  if (!state) return;
  plist::Result<void> written;
  {
    ScopeTimer timer("deferredWritingQueue writing to: " + path.string());
    written = writer_(path, *state);
  }
  std::lock_guard lock(mutex_);
  if (written) {
    failed_.erase(path);
    return;
  }
  corv::trace(kTag, kError, "-- [storePesistentDictionary] %s; the file keeps what it held", written.error().c_str());
  // A write queued meanwhile carries the same state or a later one.
  if (!pending_.count(path)) failed_[path] = std::move(snapshot);
}
