#include "Mac/Daemon/clipboard/TPDataFreezer.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPSourceDelegate.h"
#include "Mac/Daemon/clipboard/TPStagingFolders.h"
#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Platform/clipboard/Clipboard.h"

namespace tp {
namespace {
constexpr const char* kTag = "Pasteboard";
}

TPDataFreezer::TPDataFreezer(TPSourceDelegate& delegate, clipboard::Clipboard& board, TPStagingFolders& staging,
                             std::string pasteboardId, std::vector<TPCapturedItem> capturedItems,
                             std::uint64_t changeCount)
    : delegate_(delegate),
      board_(board),
      staging_(staging),
      pasteboardId_(std::move(pasteboardId)),
      capturedItems_(std::move(capturedItems)),
      changeCount_(changeCount) {}

TPDataFreezer::~TPDataFreezer() {
  for (const TPCapturedItem& item : capturedItems_)
    if (std::string folder = item.frozenFolder(); !folder.empty()) staging_.remove(folder);
}

bool TPDataFreezer::captureDataInPasteboard() {
  if (frozen_) return true;
  corv::trace(kTag, 2, "Entering captureDataInPasteboard: %s", pasteboardId_.c_str());
  // The clipboard holds captured data only while nobody copied since; files stay on disk.
  const bool copiedSince = board_.changeCount() != changeCount_;
  for (TPCapturedItem& item : capturedItems_) {
    if (copiedSince && !item.isFile()) {
      corv::trace(kTag, 0, "The clipboard changed since pasteboard %s was captured: nothing to freeze",
                  pasteboardId_.c_str());
      return false;
    }
    if (!item.freeze(board_, staging_)) return false;
  }
  frozen_ = true;
  corv::trace(kTag, 2, "Exiting captureDataInPasteboard: %s", pasteboardId_.c_str());
  return true;
}

void TPDataFreezer::answer(const TPMessage& request, std::shared_ptr<TPMessage> message) {
  message->addJsonKey(kTPCommonPasteboardId, pasteboardId_);
  for (const char* key : {kTPCommonSourceHostId, kTPCommonSourceHostName, kTPCommonTargetHostId, kTPCommonTransferId})
    message->addJsonKey(key, request.text(key));
  delegate_.sendMessage(std::move(message), request.text(kTPCommonTargetHostId));
}

void TPDataFreezer::answerNoSource(const TPMessage& request) {
  delegate_.sendMessage(TPUtils::messageForProblem(delegate_.localizedText("PasteFailed_NoSource"), &request),
                        request.text(kTPCommonTargetHostId));
}

void TPDataFreezer::receivedRequestHeader(const TPMessage& request) {
  if (capturedItems_.empty() || !captureDataInPasteboard()) {
    answerNoSource(request);
    return;
  }
  Json items = Json::array();
  for (const TPCapturedItem& item : capturedItems_) items.push_back(item.headerEntry());
  answer(request, TPMessage::messageWithJson(Json{{kTPWhatIsThis, kTPPasteboardHeader}, {kTPHeaderItems, std::move(items)}}));
}

void TPDataFreezer::receivedRequestData(const TPMessage& request) {
  const std::uint64_t index = request.number(kTPDataItemIndex);
  const TPCapturedItem* item = nullptr;
  for (const TPCapturedItem& candidate : capturedItems_)
    if (candidate.index() == index) {
      item = &candidate;
      break;
    }
  if (!frozen_ || !item) {
    answerNoSource(request);
    return;
  }
  auto data = item->pasteboardDataForRequest(request);
  if (!data) return;  // a type the item does not hold: logged, no answer
  answer(request, std::move(data));
}

}  // namespace tp
