#include "Mac/Daemon/clipboard/TPTransferDisplayItem.h"

#include <glib.h>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPMessage.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPSourceDelegate.h"
#include "Mac/Daemon/clipboard/TPTransferTransaction.h"

namespace tp {

TPTransferDisplayItem::TPTransferDisplayItem(std::shared_ptr<TPTransferTransaction> transaction,
                                             TPSourceDelegate& delegate, std::function<void()> redeposit)
    : transaction_(std::move(transaction)),
      delegate_(delegate),
      redeposit_(std::move(redeposit)),
      displayBytesTotal_(static_cast<std::int64_t>(transaction_->totalSize())),
      displayBytesTransfered_(static_cast<std::int64_t>(transaction_->copied())),
      displayTransferTitle_(delegate_.localizedText("PPreparingTransfer")) {}

std::string TPTransferDisplayItem::byteText(std::int64_t bytes) {
  gchar* text = g_format_size(static_cast<guint64>(bytes < 0 ? 0 : bytes));
  std::string result = text;
  g_free(text);
  return result;
}

void TPTransferDisplayItem::updateBytesString() {
  displayBytesString_ = byteText(displayBytesTransfered_) + "/" + byteText(displayBytesTotal_);
}

void TPTransferDisplayItem::receivedHeaderProgress(const TPMessage& progress) {
  if (!transaction_->requestingHeader()) return;
  indeterminateProgress_ = true;
  displayBytesTotal_ = static_cast<std::int64_t>(progress.number(kTPHeaderSize));
  updateBytesString();
}

void TPTransferDisplayItem::updateProperties() {
  if (transaction_->state() != TPTransferTransaction::kRunning) {
    removeMe_ = true;
    return;
  }
  if (transaction_->requestingHeader()) return;
  displayTransferTitle_ = delegate_.localizedText("PTransferringData");
  indeterminateProgress_ = false;
  displayBytesTotal_ = static_cast<std::int64_t>(transaction_->totalSize());
  displayBytesTransfered_ = static_cast<std::int64_t>(transaction_->copied());
  updateBytesString();
}

void TPTransferDisplayItem::abortTransaction() {
  corv::trace("Pasteboard/TransferDisplay", 3, "TPTransferDisplayItem: aborting transaction: %s",
              transaction_->transferPasteboardId().c_str());
  transaction_->abort();
  if (redeposit_) redeposit_();
}

}  // namespace tp
