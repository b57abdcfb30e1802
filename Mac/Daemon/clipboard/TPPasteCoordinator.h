#pragma once
// Follows one paste of another computer's files into a folder. The file manager was given
// placeholders under temporary names ("<name>-<unique id>.<extension>") and copied them
// into the paste folder; once the item's header came, its placeholder is renamed to the
// item's own name and filled with what is staged, then chunk by chunk as the rest comes
// (see TPSourceItem). A name that already exists there becomes a
// conflict that the user resolves by keeping both (the first free "<name> <n>.<extension>",
// n from 2 to 99), replacing the existing item, or stopping the paste. Aborting removes
// the placeholders the coordinator still holds and the pasted items not yet complete;
// items pasted whole stay.

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPSourceItem.h"

namespace tp {

class TPPasteCoordinator;

// A name that exists at the paste location, for the user to resolve.
class TPConflictInfo {
 public:
  std::string conflictName;  // the item's own name
  std::string pastePath;
  std::string funkyPath;  // the placeholder under its temporary name
  std::shared_ptr<TPPasteCoordinator> coordinator;  // dropped once resolved
  std::shared_ptr<TPSourceItem> sourceItem;

  void keepBoth();
  void stop();
  void replace();
};

class TPPasteCoordinator : public std::enable_shared_from_this<TPPasteCoordinator> {
 public:
  static constexpr int kMaxKeepBothNumber = 99;

  explicit TPPasteCoordinator(std::string pasteboardId);

  const std::string& uniqueId() const { return uniqueId_; }
  const std::string& pasteboardId() const { return pasteboardId_; }
  const std::string& pastePath() const { return pastePath_; }
  void setPastePath(std::string path) { pastePath_ = std::move(path); }

  // "<name without extension>-<unique id>.<extension>"; a name without extension ends in
  // the point.
  std::string funkyNameFor(const std::string& name) const;
  // An item whose placeholder was handed out.
  void addSourceItem(std::shared_ptr<TPSourceItem> item);
  std::size_t pendingItemCount() const { return pending_.size(); }

  // Placeholders found at the paste location wait for their items to be staged.
  void processPending();
  // Renames items whose header came to their own names and starts filling them; the first name taken already
  // is returned as a conflict (none while one is open).
  std::shared_ptr<TPConflictInfo> checkForUserIntervention();
  bool isFinished() const;
  void abort();

  void resolveByKeepingBoth(TPConflictInfo& conflict);
  void resolveByStopping(TPConflictInfo& conflict);
  void resolveByReplacing(TPConflictInfo& conflict);

 private:
  std::string finalNameOf(const TPSourceItem& item) const;
  void startPasting(const std::shared_ptr<TPSourceItem>& item, const std::string& path);

  std::string uniqueId_;
  std::string pasteboardId_;
  std::string pastePath_;
  std::vector<std::shared_ptr<TPSourceItem>> pending_;
  std::vector<std::shared_ptr<TPSourceItem>> waiting_;
  std::vector<std::shared_ptr<TPSourceItem>> conflicting_;
  // Filled now, until complete: the item and its path at the paste location.
  std::vector<std::pair<std::shared_ptr<TPSourceItem>, std::string>> pasting_;
  std::weak_ptr<TPConflictInfo> currentConflict_;
};

}  // namespace tp
