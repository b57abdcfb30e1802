#include "Mac/Daemon/clipboard/TPDataFreezer.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPFreezeJob.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPSourceDelegate.h"
#include "Mac/Daemon/clipboard/TPStagingFolders.h"
#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Platform/clipboard/Clipboard.h"
#include "Platform/runloop/RunLoop.h"
#include "Platform/runloop/SerialQueue.h"

namespace tp {
namespace {
constexpr const char* kTag = "Pasteboard";
constexpr const char* kCommonKeys[] = {kTPCommonSourceHostId, kTPCommonSourceHostName, kTPCommonTargetHostId,
                                       kTPCommonTransferId};
}  // namespace

TPDataFreezer::TPDataFreezer(TPSourceDelegate& delegate, clipboard::Clipboard& board, TPStagingFolders& staging,
                             runloop::RunLoop& loop, runloop::SerialQueue& jobs, std::string pasteboardId,
                             std::vector<TPCapturedItem> capturedItems, std::uint64_t changeCount)
    : delegate_(delegate),
      board_(board),
      staging_(staging),
      loop_(loop),
      jobs_(jobs),
      pasteboardId_(std::move(pasteboardId)),
      capturedItems_(std::move(capturedItems)),
      changeCount_(changeCount) {}

TPDataFreezer::~TPDataFreezer() {
  // A job that finished before its result was taken leaves its copies to us; one still
  // running removes them itself.
  if (job_ && job_->cancel())
    for (const std::string& folder : job_->folders()) staging_.remove(folder);
  for (const TPCapturedItem& item : capturedItems_)
    if (std::string folder = item.frozenFolder(); !folder.empty()) staging_.remove(folder);
}

TPDataFreezer::Freeze TPDataFreezer::captureDataInPasteboard() {
  if (frozen_) return Freeze::kDone;
  if (job_) return Freeze::kRunning;
  corv::trace(kTag, 2, "Entering captureDataInPasteboard: %s", pasteboardId_.c_str());
  // The clipboard holds captured data only while nobody copied since; files stay on disk.
  const bool copiedSince = board_.changeCount() != changeCount_;
  std::vector<std::string> folders;
  for (TPCapturedItem& item : capturedItems_) {
    if (item.isFile()) {
      auto folder = staging_.freshFolder();
      if (!folder) return Freeze::kFailed;
      folders.push_back(std::move(*folder));
      continue;
    }
    if (copiedSince) {
      corv::trace(kTag, 0, "The clipboard changed since pasteboard %s was captured: nothing to freeze",
                  pasteboardId_.c_str());
      for (const std::string& folder : folders) staging_.remove(folder);
      return Freeze::kFailed;
    }
    if (!item.freezeData(board_)) {
      for (const std::string& folder : folders) staging_.remove(folder);
      return Freeze::kFailed;
    }
  }
  if (folders.empty()) {
    frozen_ = true;
    corv::trace(kTag, 2, "Exiting captureDataInPasteboard: %s", pasteboardId_.c_str());
    return Freeze::kDone;
  }
  corv::trace(kTag, 2, "  capturing data in freezer...%s", pasteboardId_.c_str());
  job_ = std::make_shared<TPFreezeJob>(capturedItems_, std::move(folders));
  std::weak_ptr<TPDataFreezer> weak = weak_from_this();
  jobs_.async([job = job_, weak, &loop = loop_] {
    job->run();
    loop.perform([weak] {
      if (auto freezer = weak.lock()) freezer->freezeEnded();
    });
  });
  return Freeze::kRunning;
}

void TPDataFreezer::freezeEnded() {
  auto job = std::move(job_);
  if (!job) return;
  if (job->takeResult(capturedItems_)) {
    frozen_ = true;
    corv::trace(kTag, 2, "Exiting captureDataInPasteboard: %s", pasteboardId_.c_str());
  } else {
    corv::trace(kTag, 0, "Could not freeze pasteboard %s", pasteboardId_.c_str());
    for (const std::string& folder : job->folders()) staging_.remove(folder);
  }
  const auto waiting = std::move(waiting_);
  waiting_.clear();
  for (const TPMessage& request : waiting) {
    if (request.text(kTPWhatIsThis) == kTPPasteboardRequestHeader) answerHeader(request);
    else answerData(request);
  }
}

void TPDataFreezer::answer(const TPMessage& request, std::shared_ptr<TPMessage> message) {
  message->addJsonKey(kTPCommonPasteboardId, pasteboardId_);
  for (const char* key : kCommonKeys) message->addJsonKey(key, request.text(key));
  delegate_.sendMessage(std::move(message), request.text(kTPCommonTargetHostId));
}

void TPDataFreezer::answerNoSource(const TPMessage& request) {
  delegate_.sendMessage(TPUtils::messageForProblem(delegate_.localizedText("PasteFailed_NoSource"), &request),
                        request.text(kTPCommonTargetHostId));
}

void TPDataFreezer::receivedRequestHeader(const TPMessage& request) {
  if (capturedItems_.empty()) {
    answerNoSource(request);
    return;
  }
  Json progress{{kTPWhatIsThis, kTPPasteboardHeaderProgress}, {kTPCommonPasteboardId, pasteboardId_}};
  for (const char* key : kCommonKeys) progress[key] = request.text(key);
  subscribedHosts_.emplace_back(std::move(progress));
  switch (captureDataInPasteboard()) {
    case Freeze::kRunning:
      waiting_.push_back(request);
      return;
    case Freeze::kFailed:
      answerNoSource(request);
      return;
    case Freeze::kDone:
      answerHeader(request);
      return;
  }
}

void TPDataFreezer::answerHeader(const TPMessage& request) {
  if (!frozen_) {
    answerNoSource(request);
    return;
  }
  Json items = Json::array();
  for (const TPCapturedItem& item : capturedItems_) items.push_back(item.headerEntry());
  answer(request, TPMessage::messageWithJson(Json{{kTPWhatIsThis, kTPPasteboardHeader}, {kTPHeaderItems, std::move(items)}}));
}

void TPDataFreezer::receivedRequestData(const TPMessage& request) {
  if (job_) {
    waiting_.push_back(request);
    return;
  }
  answerData(request);
}

void TPDataFreezer::answerData(const TPMessage& request) {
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

void TPDataFreezer::postHeaderProgress() {
  if (!job_) return;
  const auto items = job_->progress().items.load();
  const auto bytes = job_->progress().bytes.load();
  for (const TPMessage& prepared : subscribedHosts_) {
    auto message = TPMessage::messageWithJson(prepared.json());
    message->addJsonKey(kTPHeaderItems, items);
    message->addJsonKey(kTPHeaderSize, bytes);
    delegate_.sendMessage(std::move(message), prepared.text(kTPCommonTargetHostId), true);
  }
}

}  // namespace tp
