#pragma once
// What the paste windows read of the cross-computer clipboard: its queue of paste
// conflicts and its list of the transfers shown to the user. The clipboard's session
// manager and source serve them; every call and every change comes on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace agent {

// A file of a paste that already exists at the paste location.
class PasteConflict {
 public:
  virtual ~PasteConflict() = default;
  // The path of the item that already exists.
  virtual std::string conflictName() const = 0;
  // The unique id of the conflict's paste operation; none once it is resolved.
  virtual std::optional<std::string> coordinatorUniqueId() const = 0;
  // The resolutions: each asks the paste operation once, then clears it.
  virtual void keepBoth() = 0;
  virtual void replace() = 0;
  virtual void stop() = 0;
};

// The clipboard session's conflicts waiting for an answer, the head first.
class PasteConflictQueue {
 public:
  virtual ~PasteConflictQueue() = default;
  virtual std::vector<std::shared_ptr<PasteConflict>> conflictQueue() const = 0;
  // Takes the head away without telling the observers.
  virtual void removeHeadConflict() = 0;
  // `changed` runs after each change of the queue until the token is released.
  virtual std::shared_ptr<void> observeConflictQueue(std::function<void()> changed) = 0;
};

// One transfer under way, as the user sees it.
class PasteTransferItem {
 public:
  virtual ~PasteTransferItem() = default;
  virtual std::string displayTransferTitle() const = 0;
  virtual std::string displayBytesString() const = 0;
  virtual std::uint64_t displayBytesTransfered() const = 0;
  virtual std::uint64_t displayBytesTotal() const = 0;
  virtual bool indeterminateProgress() const = 0;
  // Ends the transfer and puts the clipboard's hint back.
  virtual void abortTransaction() = 0;
};

// The transfers shown to the user, in order.
class PasteTransferList {
 public:
  virtual ~PasteTransferList() = default;
  virtual std::vector<std::shared_ptr<PasteTransferItem>> displayedTransactions() const = 0;
  // `changed` runs after each change of the list until the token is released.
  virtual std::shared_ptr<void> observeDisplayedTransactions(std::function<void()> changed) = 0;
};

}  // namespace agent
