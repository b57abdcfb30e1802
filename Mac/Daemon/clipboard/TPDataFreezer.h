#pragma once
// The owner's side of one pasteboard id: the items captured at that copy, frozen (data read
// from the clipboard, files copied into a staging folder) at the first header request,
// then served chunk by chunk. A copy made since the capture leaves no data to freeze: the
// requester gets a "problem".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPCapturedItem.h"

namespace clipboard {
class Clipboard;
}

namespace tp {

class TPSourceDelegate;
class TPStagingFolders;

class TPDataFreezer {
 public:
  TPDataFreezer(TPSourceDelegate& delegate, clipboard::Clipboard& board, TPStagingFolders& staging,
                std::string pasteboardId, std::vector<TPCapturedItem> capturedItems, std::uint64_t changeCount);

  // Its frozen copies go with it.
  ~TPDataFreezer();
  TPDataFreezer(const TPDataFreezer&) = delete;
  TPDataFreezer& operator=(const TPDataFreezer&) = delete;

  const std::string& pasteboardId() const { return pasteboardId_; }

  void receivedRequestHeader(const TPMessage& request);
  void receivedRequestData(const TPMessage& request);

 private:
  bool captureDataInPasteboard();
  void answer(const TPMessage& request, std::shared_ptr<TPMessage> message);
  void answerNoSource(const TPMessage& request);

  TPSourceDelegate& delegate_;
  clipboard::Clipboard& board_;
  TPStagingFolders& staging_;
  std::string pasteboardId_;
  std::vector<TPCapturedItem> capturedItems_;
  std::uint64_t changeCount_;
  bool frozen_ = false;
};

}  // namespace tp
