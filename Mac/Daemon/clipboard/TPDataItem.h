#pragma once
// Another computer's data type (text, rich text, HTML, XML, a picture) offered on this
// clipboard: an application's paste starts the transfer and waits, without blocking, for
// the bytes; the item collects the owner's chunks and answers every waiting paste once
// they are all here. A transfer that ends or aborts first answers them with nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPMessage.h"
#include "Platform/clipboard/Clipboard.h"

namespace tp {

class TPDataItem {
 public:
  TPDataItem(std::uint64_t itemIndex, std::string mimeType);

  std::uint64_t itemIndex() const { return itemIndex_; }
  const std::string& mimeType() const { return mimeType_; }

  // The header's type entry for this item: its size.
  void receivedHeader(const Json& typeEntry);
  // Appends a chunk; false when its offset is not the count received so far or it would
  // pass the announced size (the transfer then aborts).
  bool receivedData(const TPMessage& data);
  // The next "pasteboard_request_data" (without the common keys), or nullptr when no
  // bytes are missing.
  std::shared_ptr<TPMessage> nextRequestDataMessage() const;
  std::uint64_t totalSize() const { return sizeInBytes_; }
  std::uint64_t copied() const { return accumulator_.size(); }
  void end();
  void abort();

  // A paste that waits for the bytes; answered at once when they are here.
  void waitForData(clipboard::Reply reply);
  const std::optional<std::string>& data() const { return data_; }

 private:
  void answerWaiting();

  std::uint64_t itemIndex_;
  std::string mimeType_;
  std::uint64_t sizeInBytes_ = 0;
  std::string accumulator_;
  std::optional<std::string> data_;
  std::vector<clipboard::Reply> waiting_;
};

}  // namespace tp
