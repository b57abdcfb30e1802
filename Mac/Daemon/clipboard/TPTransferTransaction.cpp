#include "Mac/Daemon/clipboard/TPTransferTransaction.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPSourceDelegate.h"
#include "Mac/Daemon/clipboard/TPUtils.h"

namespace tp {
namespace {
constexpr const char* kTag = "Pasteboard/Transfer";
}

TPTransferTransaction::TPTransferTransaction(TPSourceDelegate& delegate, runloop::RunLoop& loop, std::string pasteboardId,
                                             std::string sourceHostId, std::string sourceHostName,
                                             std::vector<std::shared_ptr<TPGenericItem>> items)
    : delegate_(delegate),
      loop_(loop),
      transferId_(TPUtils::newPasteboardId()),
      pasteboardId_(std::move(pasteboardId)),
      sourceHostId_(std::move(sourceHostId)),
      sourceHostName_(std::move(sourceHostName)),
      items_(std::move(items)) {}

void TPTransferTransaction::send(std::shared_ptr<TPMessage> message) {
  message->addJsonKey(kTPCommonSourceHostId, sourceHostId_);
  message->addJsonKey(kTPCommonSourceHostName, sourceHostName_);
  message->addJsonKey(kTPCommonPasteboardId, pasteboardId_);
  message->addJsonKey(kTPCommonTargetHostId, delegate_.thisHostId());
  message->addJsonKey(kTPCommonTransferId, transferId_);
  delegate_.sendMessage(std::move(message), sourceHostId_);
}

void TPTransferTransaction::sendRequestHeaderMessage() {
  if (state_ != kNotRunning) {
    corv::trace(kTag, 0, "Oh my, someone called sendRequestHeaderMessage while we're already transferring!");
    return;
  }
  state_ = kRunning;
  send(TPMessage::messageWithJson(Json{{kTPWhatIsThis, kTPPasteboardRequestHeader}}));
  requestingHeader_ = true;
  dataRequestWatchdog_ = loop_.now();
}

void TPTransferTransaction::receivedHeaderProgress() {
  if (requestingHeader_) dataRequestWatchdog_ = loop_.now();
}

void TPTransferTransaction::receivedHeader(const TPMessage& header) {
  if (state_ != kRunning) return;
  requestingHeader_ = false;
  dataRequestWatchdog_.reset();
  const Json& items = header.json().contains(kTPHeaderItems) ? header.json().at(kTPHeaderItems) : Json();
  if (items.is_array())
    for (const Json& entry : items) {
      const std::uint64_t index = numberOf(entry, kTPHeaderItemIndex);
      if (!entry.is_object() || !entry.contains(kTPHeaderTypes) || !entry.at(kTPHeaderTypes).is_array()) continue;
      for (const Json& type : entry.at(kTPHeaderTypes))
        if (auto item = itemFor(index, textOf(type, kTPHeaderMimeType))) item->receivedHeader(type);
    }
  sendRequestDataMessage();
}

void TPTransferTransaction::sendRequestDataMessage() {
  for (const auto& item : items_) {
    if (auto request = item->nextRequestDataMessage()) {
      dataRequestWatchdog_ = loop_.now();
      send(std::move(request));
      return;
    }
  }
  end();
}

void TPTransferTransaction::receivedData(const TPMessage& data) {
  if (state_ != kRunning) return;
  dataRequestWatchdog_.reset();
  if (auto item = itemFor(data.number(kTPDataItemIndex), data.text(kTPDataMimeType))) {
    if (!item->receivedData(data)) {
      abort();
      return;
    }
  }
  delegate_.setProgress(copied(), totalSize());
  sendRequestDataMessage();
}

void TPTransferTransaction::periodicWatchdogCheck() {
  if (dataRequestWatchdog_ && loop_.now() - *dataRequestWatchdog_ > kWatchdog) {
    corv::trace(kTag, 0, "Transfer %s of pasteboard %s: no answer for more than 20 s, aborting", transferId_.c_str(),
                pasteboardId_.c_str());
    abort();
  }
}

void TPTransferTransaction::end() {
  dataRequestWatchdog_.reset();
  for (const auto& item : items_)
    if (item->mimeType() == "file") delegate_.pasteboardDataReceived(item->mimeType(), item->totalSize(), transferId_);
  for (const auto& item : items_) item->end();
  state_ = kEnded;
}

void TPTransferTransaction::abort() {
  dataRequestWatchdog_.reset();
  requestingHeader_ = false;
  for (const auto& item : items_) item->abort();
  state_ = kNotRunning;
}

std::uint64_t TPTransferTransaction::totalSize() const {
  std::uint64_t total = 0;
  for (const auto& item : items_) total += item->totalSize();
  return total;
}

std::uint64_t TPTransferTransaction::copied() const {
  std::uint64_t total = 0;
  for (const auto& item : items_) total += item->copied();
  return total;
}

std::shared_ptr<TPGenericItem> TPTransferTransaction::itemFor(std::uint64_t index, const std::string& mimeType) const {
  for (const auto& item : items_)
    if (item->itemIndex() == index && item->mimeType() == mimeType) return item;
  return nullptr;
}

}  // namespace tp
