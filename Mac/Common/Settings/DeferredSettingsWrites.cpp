/*
 * Carries out settings-file writes on one serial queue, keeping one record per path with the write
 * still to come, its timer and its numbering. A queued state is only noted under mutex_. arrange()
 * then gives it a turn, directly or by a timer, and writeLatest() takes the state, writes it
 * outside the lock and settles the record under the lock again. Every write gets a rising number,
 * and writeAtOnce() callers wait until a write of each file they need has covered its number. A
 * failure puts the state back as pending with a growing retry delay, until the destructor sets
 * ending_ and drains the queue.
 */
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

// The state is serialised before the folder is made or the file touched, so a value that cannot be
// serialised leaves the disk as it was.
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
    // A timer callback holds the gate's mutex while it queues its block. Taking it here means such
    // a callback has either finished queueing or finds null afterwards, and none can reach queue_
    // once it is being destroyed.
    std::lock_guard lock(gate_->mutex);
    gate_->writes = nullptr;
  }
  {
    std::lock_guard lock(mutex_);
    // Set under the same lock writeLatest() settles under: a write that fails from here on
    // arranges no new timer, which would have nobody left to serve it.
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
        // A block for this file may be queued already. That does no harm: the first to run takes
        // the pending state and the other finds none and returns.
        queue_->async([this, at = path] { writeLatest(at); });
      }
    }
  }
  // Destroying the queue carries out what it holds.
  queue_.reset();
  // A waiter left now waits for a write that no longer comes.
  std::vector<std::shared_ptr<Waiter>> left;
  {
    std::lock_guard lock(mutex_);
    left.swap(waiters_);
  }
  for (auto& waiter : left) waiter->then(waiter->failure ? waiter->failure : "the store ended before it was written");
}

runloop::RunLoop& DeferredSettingsWrites::timers() { return timers_ ? *timers_ : queue_->loop(); }

void DeferredSettingsWrites::queue(const fs::path& path, Snapshot snapshot) {
  std::lock_guard lock(mutex_);
  File& file = files_[path];
  // Numbers start at 1 and run across all files, so a mark of 0 covers every write and file.queued
  // tells which change of the file came last.
  file.queued = ++queuedWrites_;
  file.pending = std::move(snapshot);
  file.failed = nullptr;
  // A retry waits longer than the spacing: the new state goes at the spacing's pace.
  if (file.arranged && file.timer && file.timerIsRetry) {
    file.timer->cancel();
    file.timer.reset();
    // Without this arrange() would take the file as already having a turn and return, and with the
    // timer gone nothing would write it.
    file.arranged = false;
  }
  arrange(path, file);
}

void DeferredSettingsWrites::arrange(const fs::path& path, File& file) {
  // A later write replaces one whose turn has not come.
  if (file.arranged) return;
  file.arranged = true;
  const runloop::TimePoint now = timers().now();
  const runloop::TimePoint allowed = file.lastAttempt + kWriteSpacing;
  // Example with a spacing of 1 s: the last write started at 10.0 s, so one queued at 10.3 s gets
  // a timer of 0.7 s, and one queued at 11.2 s goes at once. The written flag keeps a first write
  // from being measured against a lastAttempt that was not set yet.
  if (file.written && now < allowed) {
    queueAfter(allowed - now, path, file);
    file.timerIsRetry = false;
    return;
  }
  queue_->async([this, path] { writeLatest(path); });
}

// file.arranged stays true, as the block queued here is now the file's turn; writeLatest() clears
// it.
void DeferredSettingsWrites::queueNow(const fs::path& path, File& file) {
  if (file.timer) file.timer->cancel();
  file.timer.reset();
  file.timerIsRetry = false;
  queue_->async([this, path] { writeLatest(path); });
}

std::uint64_t DeferredSettingsWrites::queued() {
  std::lock_guard lock(mutex_);
  return queuedWrites_;
}

// Example: the mark is 4 and the change then queued file A as 5 and file B as 6. The waiter notes
// A with 5 and B with 6, while a file last queued as 3 is passed over.
void DeferredSettingsWrites::writeAtOnce(std::uint64_t mark, Outcome then) {
  auto waiter = std::make_shared<Waiter>();
  waiter->then = std::move(then);
  {
    std::lock_guard lock(mutex_);
    for (auto& [path, file] : files_) {
      if (file.queued <= mark || file.landed >= file.queued) continue;
      if (!file.pending && !file.writing) {
        // Its last write failed and none is to come (nothing may be written to it, or the
        // writes are ending).
        if (!waiter->failure) waiter->failure = file.failure;
        continue;
      }
      // Noted under the lock that writeLatest() settles under, so the write cannot finish between
      // this line and the waiter joining waiters_.
      waiter->files.emplace(path, file.queued);
      if (!file.pending) continue;  // the write under way holds the change
      if (file.timer) {
        queueNow(path, file);
      } else if (!file.arranged) {
        file.arranged = true;
        queue_->async([this, at = path] { writeLatest(at); });
      }
    }
    if (!waiter->files.empty()) {
      waiters_.push_back(std::move(waiter));
      return;
    }
  }
  // Nothing to wait for, but the answer still comes through the queue, so the caller is not called
  // back from inside its own call.
  queue_->async([waiter] { waiter->then(waiter->failure); });
}

// A write may hold more than a waiter asked for: one that waits for number 5 is served by a write
// holding up to 7, but not by one holding up to 4. The ended waiters are handed back instead of
// called, because mutex_ is held here.
void DeferredSettingsWrites::carriedOut(const fs::path& path, std::uint64_t held, const std::string& failure,
                                        std::vector<std::shared_ptr<Waiter>>& ended) {
  for (auto it = waiters_.begin(); it != waiters_.end();) {
    Waiter& waiter = **it;
    const auto file = waiter.files.find(path);
    if (file != waiter.files.end() && file->second <= held) {
      if (!failure.empty() && !waiter.failure) waiter.failure = failure;
      waiter.files.erase(file);
    }
    if (waiter.files.empty()) {
      ended.push_back(std::move(*it));
      it = waiters_.erase(it);
    } else {
      ++it;
    }
  }
}

// The callback owns a share of the gate instead of relying on this object, so the gate is still
// there for a callback that runs late.
void DeferredSettingsWrites::queueAfter(runloop::Duration wait, const fs::path& path, File& file) {
  file.timer = timers().addTimer(wait, [gate = gate_, path] {
    std::lock_guard lock(gate->mutex);
    if (DeferredSettingsWrites* writes = gate->writes)
      writes->queue_->async([writes, path] { writes->writeLatest(path); });
  });
}

// The queue is serial, so the empty block at the end runs after all blocks queued before it,
// including those just moved forward from their timers.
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
  std::uint64_t held = 0;
  {
    std::lock_guard lock(mutex_);
    File& file = files_[path];
    // Cleared before the write starts, so that a state queued while it is under way arranges a
    // turn of its own.
    file.arranged = false;
    file.timer.reset();
    file.timerIsRetry = false;
    snapshot = std::move(file.pending);
    // A moved-from std::function need not be empty, and an empty one is what marks that no write
    // is waiting.
    file.pending = nullptr;
    if (!snapshot) return;  // carried out by a write queued before
    // The state is taken after this: it holds every change queued so far.
    held = file.queued;
    file.writing = true;
    // The spacing counts from here: a write queued while this one is under way waits for it.
    file.written = true;
    if (!ending_) file.lastAttempt = timers().now();  // ending, the queue may be going
  }
  // Called without mutex_: a snapshot may take its owner's lock, and that owner may be holding it
  // while it calls queue(), which needs mutex_. Holding both here could deadlock.
  const std::shared_ptr<const plist::Value> state = snapshot();
  plist::Result<void> written;
  if (state) {
    ScopeTimer timer("deferredWritingQueue writing to: " + path.string());
    written = writer_(path, *state);
  } else {
    written = plist::Error{"nothing may be written to " + path.string()};
  }
  std::vector<std::shared_ptr<Waiter>> ended;
  {
    std::lock_guard lock(mutex_);
    File& file = files_[path];
    file.writing = false;
    if (written) {
      if (file.retryWait != runloop::Duration::zero())
        corv::trace(kTag, kInfo, "-- [storePesistentDictionary] %s is written again", path.c_str());
      file.failed = nullptr;
      file.retryWait = runloop::Duration::zero();
      file.landed = held;
      file.failure.clear();
      carriedOut(path, held, {}, ended);
    } else {
      file.failure = written.error().empty() ? "the write of " + path.string() + " failed" : written.error();
      carriedOut(path, held, file.failure, ended);
      if (!state) {
        // Nothing to try again: the store keeps the file from being written over.
      } else if (file.pending || ending_) {
        // A write queued meanwhile carries the same state or a later one; ending, none is
        // tried again.
        corv::trace(kTag, kError, "-- [storePesistentDictionary] %s; the file keeps what it held",
                    written.error().c_str());
        if (!file.pending) file.failed = std::move(snapshot);
      } else {
        // The waits run 1, 2, 4, 8, 16, 32 and then 60 seconds, since twice 32 is cut to the
        // longest retry. A write that lands sets the wait back to zero.
        file.retryWait =
            file.retryWait == runloop::Duration::zero() ? kFirstRetry : std::min(2 * file.retryWait, kLongestRetry);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(file.retryWait).count();
        corv::trace(kTag, kError,
                    "-- [storePesistentDictionary] %s; the file keeps what it held; tried again in %lld s",
                    written.error().c_str(), static_cast<long long>(seconds));
        file.failed = snapshot;
        // The snapshot function is kept, not the value it gave, so a retry asks for the state
        // again and may write a later one.
        file.pending = std::move(snapshot);
        file.arranged = true;
        file.timerIsRetry = true;
        queueAfter(file.retryWait, path, file);
      }
    }
  }
  // Called after mutex_ is released, so a callback may queue further writes or ask for others at
  // once.
  for (auto& waiter : ended) waiter->then(waiter->failure);
}
