#pragma once
// The agent's cross-computer clipboard session as the paste windows read it: the session
// manager's queue of conflicts and its source's transfer rows. It is made before the
// manager, so that the manager's services tell its observers (observe()), and attached to
// the manager once that is made; detached, it shows an empty queue and no transfers.

#include <memory>
#include <vector>

#include "Mac/Daemon/pastewindows/PasteSessionViews.h"

namespace tp {
class TravexPasteboardSessionManager;
struct TravexPasteboardServices;
}  // namespace tp

namespace agent {

class TravexPasteSessionViews : public PasteConflictQueue, public PasteTransferList {
 public:
  TravexPasteSessionViews();
  ~TravexPasteSessionViews() override;
  TravexPasteSessionViews(const TravexPasteSessionViews&) = delete;
  TravexPasteSessionViews& operator=(const TravexPasteSessionViews&) = delete;

  // The services' change callbacks tell this session's observers (from then on, for as
  // long as this object lives).
  void observe(tp::TravexPasteboardServices& services);
  // nullptr detaches.
  void attach(tp::TravexPasteboardSessionManager* manager) { manager_ = manager; }

  // PasteConflictQueue
  std::vector<std::shared_ptr<PasteConflict>> conflictQueue() const override;
  void removeHeadConflict() override;
  std::shared_ptr<void> observeConflictQueue(std::function<void()> changed) override;

  // PasteTransferList
  std::vector<std::shared_ptr<PasteTransferItem>> displayedTransactions() const override;
  std::shared_ptr<void> observeDisplayedTransactions(std::function<void()> changed) override;

 private:
  class Observers;
  tp::TravexPasteboardSessionManager* manager_ = nullptr;
  // Shared with the services' callbacks, which may outlive this object in the manager.
  std::shared_ptr<Observers> conflictObservers_;
  std::shared_ptr<Observers> transferObservers_;
};

}  // namespace agent
