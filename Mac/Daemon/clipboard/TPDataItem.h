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

#include "Mac/Daemon/clipboard/TPGenericItem.h"

namespace tp {

class TPDataItem : public TPGenericItem {
 public:
  using TPGenericItem::TPGenericItem;

  // The header's type entry for this item: its size.
  void receivedHeader(const Json& typeEntry) override;
  // Appends a chunk; false when its offset is not the count received so far or it would
  // pass the announced size (the transfer then aborts).
  bool receivedData(const TPMessage& data) override;
  // nullptr when no bytes are missing.
  std::shared_ptr<TPMessage> nextRequestDataMessage() const override;
  std::uint64_t totalSize() const override { return sizeInBytes_; }
  std::uint64_t copied() const override { return accumulator_.size(); }
  void end() override;
  void abort() override;

  // Answered at once when the bytes are here.
  void waitForData(clipboard::Reply reply) override;
  bool complete() const override { return data_.has_value(); }
  const std::optional<std::string>& data() const { return data_; }

 private:
  void answerPastes();

  std::uint64_t sizeInBytes_ = 0;
  std::string accumulator_;
  std::optional<std::string> data_;
};

}  // namespace tp
