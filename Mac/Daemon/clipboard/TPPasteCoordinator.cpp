/*
 * Moves each pasted file through four lists: pending_ until its placeholder shows up in the paste
 * folder, waiting_ until its header came, conflicting_ until it gets its own name, pasting_ until
 * it is complete. Each pass needs the paste path set, then processPending() and after it
 * checkForUserIntervention(), which renames what the first moved on. The open conflict is held
 * weakly here while it holds the coordinator strongly, so the two form no cycle, and its answer
 * comes back through the resolveBy methods.
 */
#include "Mac/Daemon/clipboard/TPPasteCoordinator.h"

#include <cstdio>
#include <filesystem>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPUtils.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
constexpr const char* kTag = "Pasteboard";

// The name without its extension, and the extension (empty when there is none).
std::pair<std::string, std::string> splitName(const std::string& name) {
  // A point at the start belongs to the name: ".profile" has no extension, while "archive.tar.gz"
  // splits into "archive.tar" and "gz".
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

void removeQuietly(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
}

// Moves `from` to `to` unless something is there already.
bool moveIfFree(const std::string& from, const std::string& to) {
  std::error_code error;
  // symlink_status() does not follow links, so a dangling link counts as taken, and so does a path
  // whose status cannot be read. Without this test rename() could replace an existing file.
  if (fs::symlink_status(to, error).type() != fs::file_type::not_found) return false;
  fs::rename(from, to, error);
  return !error;
}

}  // namespace

void TPConflictInfo::keepBoth() {
  // The local hold keeps the coordinator alive through the call, and the emptied member turns a
  // second answer into a no-op.
  if (auto c = std::move(coordinator)) c->resolveByKeepingBoth(*this);
}

void TPConflictInfo::stop() {
  if (auto c = std::move(coordinator)) c->resolveByStopping(*this);
}

void TPConflictInfo::replace() {
  if (auto c = std::move(coordinator)) c->resolveByReplacing(*this);
}

TPPasteCoordinator::TPPasteCoordinator(std::string pasteboardId)
    : uniqueId_(TPUtils::newPasteboardId()), pasteboardId_(std::move(pasteboardId)) {}

// The maker of the placeholders, the marker search and abort() all derive the name here, so it
// must come out the same each time.
std::string TPPasteCoordinator::funkyNameFor(const std::string& name) const {
  const auto [stem, extension] = splitName(name);
  return stem + "-" + uniqueId_ + "." + extension;
}

std::string TPPasteCoordinator::finalNameOf(const TPSourceItem& item) const {
  return fs::path(item.stagedPath()).filename().string();
}

void TPPasteCoordinator::addSourceItem(std::shared_ptr<TPSourceItem> item) {
  // Compared by pointer: an item handed out again for another request is queued once.
  if (std::find(pending_.begin(), pending_.end(), item) == pending_.end()) pending_.push_back(std::move(item));
}

void TPPasteCoordinator::processPending() {
  if (pastePath_.empty()) return;
  // A copy is walked because the body erases from the list itself.
  for (const auto& item : std::vector(pending_)) {
    const std::string marker = pastePath_ + "/" + funkyNameFor(finalNameOf(*item));
    std::error_code error;
    if (fs::symlink_status(marker, error).type() == fs::file_type::not_found) continue;
    corv::trace(kTag, 2, "Found marker %s, waiting for headers next...", marker.c_str());
    pending_.erase(std::find(pending_.begin(), pending_.end(), item));
    waiting_.push_back(item);
  }
  for (const auto& item : std::vector(waiting_)) {
    if (!item->hasReceivedHeaders()) continue;
    corv::trace(kTag, 2, "Received Headers for %s... starting conflict resolution.", item->stagedPath().c_str());
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), item));
    conflicting_.push_back(item);
  }
  // A pasted item is the user's once complete.
  std::erase_if(pasting_, [](const auto& pasting) {
    if (!pasting.first->complete()) return false;
    pasting.first->removePasteInstance(pasting.second);
    return true;
  });
}

std::shared_ptr<TPConflictInfo> TPPasteCoordinator::checkForUserIntervention() {
  // Expired means resolved or simply let go; an item let go without an answer is still in
  // conflicting_ and is tried again below.
  if (!currentConflict_.expired()) return nullptr;
  for (const auto& item : std::vector(conflicting_)) {
    const std::string name = finalNameOf(*item);
    const std::string funky = pastePath_ + "/" + funkyNameFor(name);
    const std::string target = pastePath_ + "/" + name;
    if (!moveIfFree(funky, target)) {
      auto conflict = std::make_shared<TPConflictInfo>();
      conflict->conflictName = name;
      conflict->pastePath = pastePath_;
      conflict->funkyPath = funky;
      conflict->coordinator = shared_from_this();
      conflict->sourceItem = item;
      currentConflict_ = conflict;
      return conflict;
    }
    conflicting_.erase(std::find(conflicting_.begin(), conflicting_.end(), item));
    startPasting(item, target);
  }
  return nullptr;
}

void TPPasteCoordinator::startPasting(const std::shared_ptr<TPSourceItem>& item, const std::string& path) {
  // The placeholder makes way for the item, filled from here on.
  removeQuietly(path);
  item->activatePasteInstance(path);
  // An item complete by now is closed at once and never enters pasting_, so a later abort() leaves
  // it alone.
  if (!item->complete()) pasting_.emplace_back(item, path);
  else item->removePasteInstance(path);
}

bool TPPasteCoordinator::isFinished() const {
  return pending_.empty() && waiting_.empty() && conflicting_.empty() && pasting_.empty() && currentConflict_.expired();
}

void TPPasteCoordinator::resolveByKeepingBoth(TPConflictInfo& conflict) {
  const auto [stem, extension] = splitName(conflict.conflictName);
  // With "report.pdf" and "report 2.pdf" there, n = 2 is refused and n = 3 gives "report 3.pdf".
  for (int n = 2; n <= kMaxKeepBothNumber; ++n) {
    const std::string candidate = stem + " " + std::to_string(n) + "." + extension;
    const std::string target = conflict.pastePath + "/" + candidate;
    if (!moveIfFree(conflict.funkyPath, target)) continue;
    // The answering side still holds the conflict, so the weak pointer would not expire by itself
    // and would block the next check.
    currentConflict_.reset();
    conflicting_.erase(std::remove(conflicting_.begin(), conflicting_.end(), conflict.sourceItem), conflicting_.end());
    startPasting(conflict.sourceItem, target);
    return;
  }
  corv::trace(kTag, 0, "PasteCoordinator: Failed to keep both items!");
  currentConflict_.reset();
}

void TPPasteCoordinator::resolveByStopping(TPConflictInfo& conflict) {
  std::error_code error;
  fs::remove_all(conflict.funkyPath, error);
  if (error) corv::trace(kTag, 0, "Failed to remove temp folder: %s", error.message().c_str());
  currentConflict_.reset();
  abort();
}

void TPPasteCoordinator::resolveByReplacing(TPConflictInfo& conflict) {
  const std::string existing = conflict.pastePath + "/" + conflict.conflictName;
  std::error_code error;
  fs::remove_all(existing, error);
  if (error)
    corv::trace(kTag, 0, "ResolveByReplacing: failed to remove %s with %s", existing.c_str(), error.message().c_str());
  // Only the name is freed here. The item is still in conflicting_, so the next
  // checkForUserIntervention() renames its placeholder; if the removal failed, the same conflict
  // comes up again.
  currentConflict_.reset();
}

void TPPasteCoordinator::abort() {
  if (auto conflict = currentConflict_.lock()) {
    currentConflict_.reset();
    // Without its coordinator the conflict ignores an answer that comes after the abort.
    conflict->coordinator.reset();
    removeQuietly(conflict->funkyPath);
  }
  if (pastePath_.empty()) return;
  for (auto* list : {&pending_, &waiting_, &conflicting_})
    for (const auto& item : *list) {
      const std::string path = pastePath_ + "/" + funkyNameFor(finalNameOf(*item));
      corv::trace(kTag, 2, "Removing item %s", path.c_str());
      removeQuietly(path);
    }
  // A pasted item still being filled goes; what was pasted whole is the user's now, and stays.
  for (const auto& [item, path] : pasting_) {
    item->removePasteInstance(path);
    if (item->complete()) continue;
    corv::trace(kTag, 2, "Removing %s", path.c_str());
    removeQuietly(path);
  }
  pending_.clear();
  waiting_.clear();
  conflicting_.clear();
  pasting_.clear();
}

}  // namespace tp
