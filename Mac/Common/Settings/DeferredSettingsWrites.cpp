#include "Mac/Common/Settings/DeferredSettingsWrites.h"

#include <algorithm>
#include <chrono>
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
constexpr int kInfo = 2;
}  // namespace

plist::Result<void> DeferredSettingsWrites::writeBinaryFile(const fs::path& path, const plist::Value& state) {
  auto bytes = plist::writeBinary(state);
  if (!bytes) return plist::Error{"dataFromPropertyList Error " + bytes.error()};
  if (auto folder = plist::makePrivateFolder(path.parent_path()); !folder) return plist::Error{folder.error()};
  if (auto written = plist::writeFileAtomically(path, *bytes); !written)
    return plist::Error{"writeToFile Error " + written.error()};
  return {};
}

DeferredSettingsWrites::DeferredSettingsWrites(std::string queueName, FileWriter writer, runloop::RunLoop* timers)
    : writer_(std::move(writer)),
      timers_(timers),
      queue_(std::make_unique<runloop::SerialQueue>(std::move(queueName))) {
  gate_->writes = this;
}

DeferredSettingsWrites::~DeferredSettingsWrites() {
  {
    std::lock_guard lock(gate_->mutex);
    gate_->writes = nullptr;
  }
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    for (auto& [path, file] : files_) {
      if (file.timer) file.timer->cancel();
      file.timer.reset();
      if (!file.pending && file.failed) {
        corv::trace(kTag, kError, "-- [storePesistentDictionary] writing %s once more before the store ends",
                    path.c_str());
        file.pending = file.failed;
      }
      if (file.pending) {
        file.arranged = true;
        queue_->async([this, at = path] { writeLatest(at); });
      }
    }
  }
  // Destroying the queue carries out what it holds.
  queue_.reset();
}

runloop::RunLoop& DeferredSettingsWrites::timers() { return timers_ ? *timers_ : queue_->loop(); }

void DeferredSettingsWrites::queue(const fs::path& path, Snapshot snapshot, Pace pace) {
  std::lock_guard lock(mutex_);
  File& file = files_[path];
  file.pending = std::move(snapshot);
  file.failed = nullptr;
  // A retry waits longer than the spacing: the new state goes at the spacing's pace.
  if (file.arranged && file.timer && file.timerIsRetry) {
    file.timer->cancel();
    file.timer.reset();
    file.arranged = false;
  }
  arrange(path, file, pace);
}

void DeferredSettingsWrites::arrange(const fs::path& path, File& file, Pace pace) {
  if (file.arranged) {
    // A later write replaces one whose turn has not come; one asked for at once does not
    // wait for the spacing's timer.
    if (pace == Pace::AtOnce && file.timer) queueNow(path, file);
    return;
  }
  file.arranged = true;
  const runloop::TimePoint now = timers().now();
  const runloop::TimePoint allowed = file.lastAttempt + kWriteSpacing;
  if (pace == Pace::Spaced && file.written && now < allowed) {
    queueAfter(allowed - now, path, file);
    file.timerIsRetry = false;
    return;
  }
  queue_->async([this, path] { writeLatest(path); });
}

void DeferredSettingsWrites::queueNow(const fs::path& path, File& file) {
  if (file.timer) file.timer->cancel();
  file.timer.reset();
  file.timerIsRetry = false;
  queue_->async([this, path] { writeLatest(path); });
}

void DeferredSettingsWrites::afterWritesQueuedAtOnce(std::function<void()> then) {
  // The writes queued at once are blocks on the queue already.
  queue_->async(std::move(then));
}

void DeferredSettingsWrites::queueAfter(runloop::Duration wait, const fs::path& path, File& file) {
  file.timer = timers().addTimer(wait, [gate = gate_, path] {
    std::lock_guard lock(gate->mutex);
    if (DeferredSettingsWrites* writes = gate->writes)
      writes->queue_->async([writes, path] { writes->writeLatest(path); });
  });
}

void DeferredSettingsWrites::waitForPendingWrites() {
  {
    std::lock_guard lock(mutex_);
    for (auto& [path, file] : files_)
      if (file.timer && !file.timerIsRetry) queueNow(path, file);
  }
  queue_->sync([] {});
}

void DeferredSettingsWrites::writeLatest(const fs::path& path) {
  Snapshot snapshot;
  {
    std::lock_guard lock(mutex_);
    File& file = files_[path];
    file.arranged = false;
    file.timer.reset();
    file.timerIsRetry = false;
    snapshot = std::move(file.pending);
    file.pending = nullptr;
    if (!snapshot) return;  // carried out by a write queued before
    // The spacing counts from here: a write queued while this one is under way waits for it.
    file.written = true;
    if (!ending_) file.lastAttempt = timers().now();  // ending, the queue may be going
  }
  const std::shared_ptr<const plist::Value> state = snapshot();
  if (!state) return;
  plist::Result<void> written;
  {
    ScopeTimer timer("deferredWritingQueue writing to: " + path.string());
    written = writer_(path, *state);
  }
  std::lock_guard lock(mutex_);
  File& file = files_[path];
  if (written) {
    if (file.retryWait != runloop::Duration::zero())
      corv::trace(kTag, kInfo, "-- [storePesistentDictionary] %s is written again", path.c_str());
    file.failed = nullptr;
    file.retryWait = runloop::Duration::zero();
    return;
  }
  // A write queued meanwhile carries the same state or a later one; ending, none is tried again.
  if (file.pending || ending_) {
    corv::trace(kTag, kError, "-- [storePesistentDictionary] %s; the file keeps what it held", written.error().c_str());
    if (!file.pending) file.failed = std::move(snapshot);
    return;
  }
  file.retryWait =
      file.retryWait == runloop::Duration::zero() ? kFirstRetry : std::min(2 * file.retryWait, kLongestRetry);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(file.retryWait).count();
  corv::trace(kTag, kError, "-- [storePesistentDictionary] %s; the file keeps what it held; tried again in %lld s",
              written.error().c_str(), static_cast<long long>(seconds));
  file.failed = snapshot;
  file.pending = std::move(snapshot);
  file.arranged = true;
  file.timerIsRetry = true;
  queueAfter(file.retryWait, path, file);
}
