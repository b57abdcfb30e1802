#pragma once
// The owner's side of one pasteboard id: the items captured at that copy, frozen at the
// first header request, then served chunk by chunk. The data formats are read from the
// clipboard on the main loop; the files are copied into a staging folder on the source's
// job queue, so that a large folder does not hold up the agent, and the requesters get
// progress messages while that runs. Header and data requests that arrive meanwhile are
// answered, in their order, once the copy is done. A copy made since the capture leaves
// no data to freeze: the requester gets a "problem".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPCapturedItem.h"

namespace clipboard {
class Clipboard;
}
namespace runloop {
class RunLoop;
class SerialQueue;
}  // namespace runloop

namespace tp {

class TPFreezeJob;
class TPSourceDelegate;
class TPStagingFolders;

class TPDataFreezer : public std::enable_shared_from_this<TPDataFreezer> {
 public:
  TPDataFreezer(TPSourceDelegate& delegate, clipboard::Clipboard& board, TPStagingFolders& staging,
                runloop::RunLoop& loop, runloop::SerialQueue& jobs, std::string pasteboardId,
                std::vector<TPCapturedItem> capturedItems, std::uint64_t changeCount);

  // Its frozen copies go with it; a freeze still running is cancelled.
  ~TPDataFreezer();
  TPDataFreezer(const TPDataFreezer&) = delete;
  TPDataFreezer& operator=(const TPDataFreezer&) = delete;

  const std::string& pasteboardId() const { return pasteboardId_; }
  // True while the files are being copied.
  bool capturingData() const { return job_ != nullptr; }

  void receivedRequestHeader(const TPMessage& request);
  void receivedRequestData(const TPMessage& request);
  // While a freeze runs: tells every requester of a header how far it got (silently).
  void postHeaderProgress();

 private:
  enum class Freeze { kDone, kRunning, kFailed };
  Freeze captureDataInPasteboard();
  void freezeEnded();
  void answerHeader(const TPMessage& request);
  void answerData(const TPMessage& request);
  void answer(const TPMessage& request, std::shared_ptr<TPMessage> message);
  void answerNoSource(const TPMessage& request);

  TPSourceDelegate& delegate_;
  clipboard::Clipboard& board_;
  TPStagingFolders& staging_;
  runloop::RunLoop& loop_;
  runloop::SerialQueue& jobs_;
  std::string pasteboardId_;
  std::vector<TPCapturedItem> capturedItems_;
  std::uint64_t changeCount_;
  bool frozen_ = false;
  std::shared_ptr<TPFreezeJob> job_;
  // Requests that came while the freeze ran, header or data, in their order.
  std::vector<TPMessage> waiting_;
  // One prepared progress message per header request.
  std::vector<TPMessage> subscribedHosts_;
};

}  // namespace tp
