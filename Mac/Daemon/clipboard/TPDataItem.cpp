#include "Mac/Daemon/clipboard/TPDataItem.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"

namespace tp {

void TPDataItem::receivedHeader(const Json& typeEntry) {
  sizeInBytes_ = numberOf(typeEntry, kTPHeaderSize);
  accumulator_.clear();
}

bool TPDataItem::receivedData(const TPMessage& message) {
  const std::string& chunk = message.binary() ? *message.binary() : std::string();
  const std::uint64_t offset = message.number(kTPDataOffset);
  if (offset != accumulator_.size() || chunk.size() > sizeInBytes_ - accumulator_.size()) {
    corv::trace("Pasteboard/Transfer", 0,
                "A chunk of %zu bytes at offset %llu does not follow the %zu bytes received of %llu: aborting",
                chunk.size(), static_cast<unsigned long long>(offset), accumulator_.size(),
                static_cast<unsigned long long>(sizeInBytes_));
    return false;
  }
  accumulator_ += chunk;
  if (accumulator_.size() == sizeInBytes_) {
    data_ = accumulator_;
    answerPastes();
  }
  return true;
}

std::shared_ptr<TPMessage> TPDataItem::nextRequestDataMessage() const {
  if (data_ || accumulator_.size() >= sizeInBytes_) return nullptr;
  return TPMessage::messageWithJson(Json{{kTPWhatIsThis, kTPPasteboardRequestData},
                                         {kTPDataItemIndex, itemIndex()},
                                         {kTPDataMimeType, mimeType()},
                                         {kTPDataOffset, accumulator_.size()}});
}

void TPDataItem::end() {
  // An item of size 0 is complete without any chunk.
  if (!data_ && sizeInBytes_ == 0) data_ = std::string();
  answerPastes();
}

void TPDataItem::abort() {
  // What came so far is dropped; a later paste starts again from the first byte.
  if (!data_) accumulator_.clear();
  answerPastes();
}

void TPDataItem::waitForData(clipboard::Reply reply) {
  if (data_) {
    reply(*data_);
    return;
  }
  addWaiting(std::move(reply));
}

void TPDataItem::answerPastes() {
  // Empty data is nothing to paste.
  TPGenericItem::answerWaiting(data_ && !data_->empty() ? data_ : std::nullopt);
}

}  // namespace tp
