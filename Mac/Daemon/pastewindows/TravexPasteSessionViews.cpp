/*
 * Presents the clipboard session manager's conflicts and transfers through the interfaces the
 * paste windows use. Reads go straight to the attached manager and wrap what it returns in small
 * adapters, made anew on each call. Changes come the other way: the services' callbacks tell one
 * of two observer lists, which exist from construction, so observers can register before a manager
 * is attached.
 */
#include "Mac/Daemon/pastewindows/TravexPasteSessionViews.h"

#include <algorithm>
#include <filesystem>

#include "Mac/Daemon/clipboard/TPPasteCoordinator.h"
#include "Mac/Daemon/clipboard/TPTransferDisplayItem.h"
#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"

namespace agent {

// Callbacks told in the order they came, each until its token is released; a callback may
// add or release observers while it runs.
class TravexPasteSessionViews::Observers {
 public:
  std::shared_ptr<void> add(std::function<void()> changed) {
    auto token = std::make_shared<std::function<void()>>(std::move(changed));
    // The list holds the callback weakly and the caller's token is its owner, so letting go of the
    // token is all it takes to unsubscribe.
    list_.push_back(token);
    return token;
  }
  void tell() {
    // A change that comes while quiet is dropped, not told later.
    if (quiet_) return;
    list_.erase(std::remove_if(list_.begin(), list_.end(), [](const auto& weak) { return weak.expired(); }), list_.end());
    // Walks a copy, since a callback that adds an observer would otherwise invalidate the loop.
    // The newcomer is first told at the next change, and one released midway fails to lock and is
    // skipped.
    for (const auto& weak : std::vector(list_))
      if (auto observer = weak.lock()) (*observer)();
  }
  // While set, changes are not told.
  void setQuiet(bool quiet) { quiet_ = quiet; }

 private:
  bool quiet_ = false;
  std::vector<std::weak_ptr<std::function<void()>>> list_;
};

namespace {

namespace fs = std::filesystem;

// Shares ownership of the conflict, so an answer can still be given after the manager has dropped
// it from its queue. Two reads of the queue give different adapters for the same conflict, so
// their pointers can't be compared.
class SessionConflict : public PasteConflict {
 public:
  explicit SessionConflict(std::shared_ptr<tp::TPConflictInfo> conflict) : conflict_(std::move(conflict)) {}
  std::string conflictName() const override {
    return (fs::path(conflict_->pastePath) / conflict_->conflictName).string();
  }
  std::optional<std::string> coordinatorUniqueId() const override {
    // Without an id the question window remembers no position for the paste.
    if (!conflict_->coordinator) return std::nullopt;
    return conflict_->coordinator->uniqueId();
  }
  void keepBoth() override { conflict_->keepBoth(); }
  void replace() override { conflict_->replace(); }
  void stop() override { conflict_->stop(); }

 private:
  std::shared_ptr<tp::TPConflictInfo> conflict_;
};

// A plain cast would turn -1 into 18446744073709551615; as 0, a negative total leads to a busy bar
// instead.
std::uint64_t notBelowZero(std::int64_t count) { return count < 0 ? 0 : static_cast<std::uint64_t>(count); }

class SessionTransfer : public PasteTransferItem {
 public:
  explicit SessionTransfer(std::shared_ptr<tp::TPTransferDisplayItem> row) : row_(std::move(row)) {}
  std::string displayTransferTitle() const override { return row_->displayTransferTitle(); }
  std::string displayBytesString() const override { return row_->displayBytesString(); }
  std::uint64_t displayBytesTransfered() const override { return notBelowZero(row_->displayBytesTransfered()); }
  std::uint64_t displayBytesTotal() const override { return notBelowZero(row_->displayBytesTotal()); }
  bool indeterminateProgress() const override { return row_->indeterminateProgress(); }
  void abortTransaction() override { row_->abortTransaction(); }

 private:
  std::shared_ptr<tp::TPTransferDisplayItem> row_;
};

}  // namespace

TravexPasteSessionViews::TravexPasteSessionViews()
    : conflictObservers_(std::make_shared<Observers>()), transferObservers_(std::make_shared<Observers>()) {}

TravexPasteSessionViews::~TravexPasteSessionViews() = default;

void TravexPasteSessionViews::observe(tp::TravexPasteboardServices& services) {
  // Weak, so that a callback still held by the services after this object is gone finds nothing to
  // lock and does nothing.
  std::weak_ptr<Observers> conflicts = conflictObservers_, transfers = transferObservers_;
  services.conflictQueueChanged = [conflicts] {
    if (auto observers = conflicts.lock()) observers->tell();
  };
  services.displayedTransactionsChanged = [transfers] {
    if (auto observers = transfers.lock()) observers->tell();
  };
}

std::vector<std::shared_ptr<PasteConflict>> TravexPasteSessionViews::conflictQueue() const {
  std::vector<std::shared_ptr<PasteConflict>> queue;
  if (!manager_) return queue;
  for (const auto& conflict : manager_->conflictQueue()) queue.push_back(std::make_shared<SessionConflict>(conflict));
  return queue;
}

void TravexPasteSessionViews::removeHeadConflict() {
  if (!manager_) return;
  // The caller removes the head and then reads the queue itself, so observers are not told of this
  // removal.
  conflictObservers_->setQuiet(true);
  manager_->removeFirstConflict();
  conflictObservers_->setQuiet(false);
}

std::shared_ptr<void> TravexPasteSessionViews::observeConflictQueue(std::function<void()> changed) {
  return conflictObservers_->add(std::move(changed));
}

std::vector<std::shared_ptr<PasteTransferItem>> TravexPasteSessionViews::displayedTransactions() const {
  std::vector<std::shared_ptr<PasteTransferItem>> list;
  if (!manager_) return list;
  // The order of the source is kept, because the progress window finds the transfer to abort by
  // its position.
  for (const auto& row : manager_->source().displayedTransactions()) list.push_back(std::make_shared<SessionTransfer>(row));
  return list;
}

std::shared_ptr<void> TravexPasteSessionViews::observeDisplayedTransactions(std::function<void()> changed) {
  return transferObservers_->add(std::move(changed));
}

}  // namespace agent
