#pragma once
// Moves one remote pasteboard id from the computer that owns it to this one: the header
// first, then the data chunk by chunk, one request at a time, every answer handed to the
// item it belongs to. An owner that leaves a request unanswered for more than 20 seconds
// (on the loop's clock) aborts the transfer; a later paste starts it again.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPGenericItem.h"
#include "Platform/runloop/RunLoop.h"

namespace tp {

class TPSourceDelegate;

class TPTransferTransaction {
 public:
  enum State : int { kNotRunning = 0, kRunning = 1, kEnded = 2 };
  static constexpr std::chrono::seconds kWatchdog{20};

  TPTransferTransaction(TPSourceDelegate& delegate, runloop::RunLoop& loop, std::string pasteboardId,
                        std::string sourceHostId, std::string sourceHostName,
                        std::vector<std::shared_ptr<TPGenericItem>> items);

  int state() const { return state_; }
  // True from the header request until the header came.
  bool requestingHeader() const { return requestingHeader_; }
  const std::string& transferId() const { return transferId_; }
  const std::string& transferPasteboardId() const { return pasteboardId_; }
  const std::string& transferSourceHostId() const { return sourceHostId_; }
  const std::vector<std::shared_ptr<TPGenericItem>>& items() const { return items_; }

  void sendRequestHeaderMessage();
  void receivedHeaderProgress();
  void receivedHeader(const TPMessage& header);
  void receivedData(const TPMessage& data);
  void periodicWatchdogCheck();
  void abort();

  std::uint64_t totalSize() const;
  std::uint64_t copied() const;

 private:
  void sendRequestDataMessage();
  void send(std::shared_ptr<TPMessage> message);
  void end();
  std::shared_ptr<TPGenericItem> itemFor(std::uint64_t index, const std::string& mimeType) const;

  TPSourceDelegate& delegate_;
  runloop::RunLoop& loop_;
  int state_ = kNotRunning;
  bool requestingHeader_ = false;
  std::string transferId_;
  std::string pasteboardId_;
  std::string sourceHostId_;
  std::string sourceHostName_;
  std::vector<std::shared_ptr<TPGenericItem>> items_;
  std::optional<runloop::TimePoint> dataRequestWatchdog_;
};

}  // namespace tp
