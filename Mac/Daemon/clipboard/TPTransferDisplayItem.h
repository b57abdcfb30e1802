#pragma once
// One row of the paste-progress window: a transfer expected to take more than a few
// seconds, with its title, its byte text and how far its bar goes. The source refreshes it
// every tick and drops it at the first tick at which the transfer no longer runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tp {

class TPMessage;
class TPSourceDelegate;
class TPTransferTransaction;

class TPTransferDisplayItem {
 public:
  // `redeposit` offers the transfer's pasteboard again after the user aborted it.
  TPTransferDisplayItem(std::shared_ptr<TPTransferTransaction> transaction, TPSourceDelegate& delegate,
                        std::function<void()> redeposit);

  const std::shared_ptr<TPTransferTransaction>& transaction() const { return transaction_; }
  bool removeMe() const { return removeMe_; }
  bool indeterminateProgress() const { return indeterminateProgress_; }
  std::int64_t displayBytesTotal() const { return displayBytesTotal_; }
  std::int64_t displayBytesTransfered() const { return displayBytesTransfered_; }
  const std::string& displayTransferTitle() const { return displayTransferTitle_; }
  const std::string& displayBytesString() const { return displayBytesString_; }

  // Every tick.
  void updateProperties();
  // The owner's "pasteboard_header_progress": the header size gathered so far.
  void receivedHeaderProgress(const TPMessage& progress);
  // The row's abort button.
  void abortTransaction();

  // A byte count as the desktop writes file sizes (decimal units: "12.3 MB").
  static std::string byteText(std::int64_t bytes);

 private:
  void updateBytesString();

  std::shared_ptr<TPTransferTransaction> transaction_;
  TPSourceDelegate& delegate_;
  std::function<void()> redeposit_;
  bool removeMe_ = false;
  bool indeterminateProgress_ = true;
  std::int64_t displayBytesTotal_ = 0;
  std::int64_t displayBytesTransfered_ = 0;
  std::string displayTransferTitle_;
  std::string displayBytesString_;
};

}  // namespace tp
