#pragma once
// An item of another computer's pasteboard offered on this clipboard, as its transfer
// drives it: the header's entry, the owner's chunks, the next request, its sizes, its end
// or abort, and the pastes that wait for it. Implementations: TPDataItem (a data type)
// and TPSourceItem (a file or folder).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPMessage.h"
#include "Platform/clipboard/Clipboard.h"

namespace tp {

class TPGenericItem {
 public:
  TPGenericItem(std::uint64_t itemIndex, std::string mimeType) : itemIndex_(itemIndex), mimeType_(std::move(mimeType)) {}
  virtual ~TPGenericItem() = default;

  std::uint64_t itemIndex() const { return itemIndex_; }
  const std::string& mimeType() const { return mimeType_; }

  // The header's type entry for this item.
  virtual void receivedHeader(const Json& typeEntry) = 0;
  // Takes a chunk; false when the transfer must abort (a chunk out of place, or one that
  // cannot be kept).
  virtual bool receivedData(const TPMessage& data) = 0;
  // The next "pasteboard_request_data" (without the common keys), or nullptr.
  virtual std::shared_ptr<TPMessage> nextRequestDataMessage() const = 0;
  virtual std::uint64_t totalSize() const = 0;
  virtual std::uint64_t copied() const = 0;
  virtual void end() = 0;
  virtual void abort() = 0;
  // A paste that waits for the item: its bytes (a data type) or the path of its staged
  // copy (a file); nothing when the transfer ends without them.
  virtual void waitForData(clipboard::Reply reply) = 0;
  virtual bool complete() const = 0;

 protected:
  void addWaiting(clipboard::Reply reply) { waiting_.push_back(std::move(reply)); }
  // Answers every waiting paste with `answer` (nothing: the item cannot be pasted now).
  void answerWaiting(const std::optional<std::string>& answer) {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& reply : waiting) reply(answer);
  }

 private:
  std::uint64_t itemIndex_;
  std::string mimeType_;
  std::vector<clipboard::Reply> waiting_;
};

}  // namespace tp
