/*
 * Plays both sides of a shared clipboard. A local copy becomes captured items under a new
 * pasteboard id, which freezers serve to other computers; a hint from another computer becomes an
 * offer on this clipboard, whose transfer starts when something is pasted. pasteboardId_ names the
 * content that is current, and clipboardChangeCounter_ is read again after the source's own
 * changes so that run() does not take them for a copy. Clipboard requests arrive on another thread
 * and are passed to the main loop, where run() drives watchdogs, paste coordinators, cleanup and
 * progress rows.
 */
#include "Mac/Daemon/clipboard/TPSource.h"

#include <algorithm>
#include <filesystem>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPSourceDelegate.h"
#include "Mac/Daemon/clipboard/TPStagingFolders.h"
#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Mac/Daemon/clipboard/TPDataItem.h"
#include "Mac/Daemon/clipboard/TPPasteCoordinator.h"
#include "Mac/Daemon/clipboard/TPPasteLocation.h"
#include "Mac/Daemon/clipboard/TPSourceItem.h"
#include "Platform/clipboard/FileUriList.h"
#include "Platform/clipboard/MimeTypes.h"

namespace tp {
namespace {
namespace fs = std::filesystem;
constexpr const char* kTag = "Pasteboard";
constexpr const char* kFile = "file";
}  // namespace

std::shared_ptr<TPSource> TPSource::sourceWithDelegate(TPSourceDelegate& delegate,
                                                       std::shared_ptr<clipboard::Clipboard> board,
                                                       runloop::RunLoop& loop, TPStagingFolders* staging) {
  // A shared_ptr has to own the source from the start: depositHint() and start() use
  // weak_from_this(), which would give an empty pointer otherwise and leave their callbacks
  // without a source.
  return std::shared_ptr<TPSource>(new TPSource(delegate, std::move(board), loop, staging));
}

TPSource::TPSource(TPSourceDelegate& delegate, std::shared_ptr<clipboard::Clipboard> board, runloop::RunLoop& loop,
                   TPStagingFolders* staging)
    : delegate_(delegate), board_(std::move(board)), loop_(loop), staging_(staging) {
  // What the clipboard holds at start was not copied while the agent watched.
  clipboardChangeCounter_ = board_->changeCount();
}

TPSource::~TPSource() {
  for (const auto& timer : rowDecisions_) timer->cancel();
  // The freezers cancel their jobs before the queue waits for them.
  freezers_.clear();
}

bool TPSource::capturingData() const {
  return std::any_of(freezers_.begin(), freezers_.end(), [](const KeptFreezer& kept) { return kept.freezer->capturingData(); });
}

bool TPSource::needsTicks() const {
  const bool transferRunning = std::any_of(transfers_.begin(), transfers_.end(), [](const auto& transfer) {
    return transfer->state() == TPTransferTransaction::kRunning;
  });
  // These are the kinds of work that advance by ticks. start() and decideProgressRow() call
  // workStarted_ after adding to them, so that whoever drives run() can take up ticking again.
  return transferRunning || capturingData() || !coordinators_.empty() || !displayed_.empty();
}

void TPSource::run() {
  if (++ticks_ % kTicksPerHeaderProgress == 0)
    for (const KeptFreezer& kept : freezers_) kept.freezer->postHeaderProgress();
  const std::uint64_t count = board_->changeCount();
  if (count != clipboardChangeCounter_) {
    if (board_->offering()) {
      // This agent's own offer put back (after a paste of typed text): not a copy, and
      // what it offers is again what this computer knows.
      clipboardChangeCounter_ = count;
      // The captured items belong to the content that has just gone. Left in place, they would be
      // announced by hintToSend() under the id of the offer.
      if (offered_ && pasteboardId_ != offered_->pasteboardId) {
        capturedItems_.clear();
        pasteboardId_ = offered_->pasteboardId;
        lastReceivedHint_ = offered_->hint;
      }
    } else {
      lastReceivedHint_.reset();
      captureLocalPasteboard();
    }
  }
  // A copy is walked, so that a watchdog whose callbacks add a transfer cannot invalidate the
  // loop.
  const auto transfers = transfers_;
  for (const auto& transfer : transfers) transfer->periodicWatchdogCheck();
  runCoordinators();
  removeUnusedStaging();
  updateProgressRows();
}

void TPSource::updateProgressRows() {
  for (const auto& row : displayed_) row->updateProperties();
  const auto kept = std::remove_if(displayed_.begin(), displayed_.end(), [](const auto& row) { return row->removeMe(); });
  // Listeners hear of the list only when a row really left it, not at each tick.
  if (kept == displayed_.end()) return;
  displayed_.erase(kept, displayed_.end());
  if (displayedChanged_) displayedChanged_();
}

// Estimates the time left from the bytes that came since the start. If the delay counts 2, with
// 1000 bytes at the start, 5000 now and 25000 in total, the rate is 2000, 20000 bytes remain and
// the estimate is 10, which is held against kProgressRowRemainingSeconds.
bool TPSource::needsProgressRow(std::uint64_t copiedAtStart, std::uint64_t copied, std::uint64_t total) {
  // The inner min() keeps the unsigned difference from wrapping when copied is below
  // copiedAtStart. The floor of 1 prevents a division by zero, so a stalled transfer gets an
  // estimate as large as its remaining bytes.
  const float rate = std::max(1.0f, static_cast<float>(copied - std::min(copied, copiedAtStart)) /
                                        static_cast<float>(kProgressRowDelay.count()));
  const float remaining = static_cast<float>(total) - static_cast<float>(copied);
  // A total of 0 allows no estimate, so the row is shown.
  return total == 0 || remaining / rate > kProgressRowRemainingSeconds;
}

void TPSource::decideProgressRow(const std::shared_ptr<TPTransferTransaction>& transfer, std::uint64_t copiedAtStart) {
  // The timer may fire after the transfer ended or stopped, and such a transfer gets no row.
  if (std::find(transfers_.begin(), transfers_.end(), transfer) == transfers_.end() ||
      transfer->state() != TPTransferTransaction::kRunning)
    return;
  if (!needsProgressRow(copiedAtStart, transfer->copied(), transfer->totalSize())) return;
  corv::trace(kTag, 3, "Transfer of pasteboard %s gets a progress row", transfer->transferPasteboardId().c_str());
  // The row can outlive both the source and the offer it was made for, so its callback holds the
  // source weakly and carries the id by value to compare it with the current one.
  std::weak_ptr<TPSource> weak = weak_from_this();
  displayed_.push_back(std::make_shared<TPTransferDisplayItem>(transfer, delegate_, [weak, id = transfer->transferPasteboardId()] {
    // Offered again, unless another copy took its place since.
    if (auto self = weak.lock(); self && self->pasteboardId_ == id && !self->isOwnerOfClipboard()) self->depositHint();
  }));
  if (displayedChanged_) displayedChanged_();
  if (workStarted_) workStarted_();
}

void TPSource::setPasteLocation(TPPasteLocation* location,
                                std::function<void(std::shared_ptr<TPConflictInfo>)> conflicts) {
  pasteLocation_ = location;
  conflicts_ = std::move(conflicts);
}

void TPSource::runCoordinators() {
  if (!pasteLocation_) return;
  // A new paste location hands the standby coordinator over; the next paste gets another.
  const auto location = pasteLocation_->currentPasteLocation();
  // Only a coordinator that has handed out placeholders moves on. Otherwise lastPasteLocation_
  // stays as it was, and the same location is considered again at the next tick.
  if (location && location != lastPasteLocation_ && offered_ && offered_->standbyCoordinator &&
      offered_->standbyCoordinator->pendingItemCount() > 0) {
    lastPasteLocation_ = location;
    corv::trace(kTag, 3, "Source: the file manager pasted into %s", location->c_str());
    offered_->standbyCoordinator->setPastePath(*location);
    coordinators_.push_back(offered_->standbyCoordinator);
    offered_->standbyCoordinator = std::make_shared<TPPasteCoordinator>(offered_->pasteboardId);
  }
  // The loop walks a copy because finished coordinators are erased inside it.
  for (const auto& coordinator : std::vector(coordinators_)) {
    auto transfer = transferWithPasteboardId(coordinator->pasteboardId());
    if (transfer && transfer->state() == TPTransferTransaction::kNotRunning && !coordinator->isFinished()) {
      // The transfer was aborted: what the coordinator placed goes.
      bool staged = true;
      // Data types do not count here: a single file that is not complete is enough to abort, while
      // a paste whose files are all staged may still finish.
      for (const auto& item : transfer->items()) staged = staged && (item->mimeType() != kFile || item->complete());
      if (!staged) coordinator->abort();
    }
    // After an abort() the coordinator's lists are empty, so this finds nothing to do and the
    // coordinator is dropped further down in the same pass.
    coordinator->processPending();
    if (auto conflict = coordinator->checkForUserIntervention()) {
      if (conflicts_) conflicts_(conflict);
    } else if (coordinator->isFinished()) {
      coordinators_.erase(std::find(coordinators_.begin(), coordinators_.end(), coordinator));
    }
  }
}

bool TPSource::placeholdersFor(const std::shared_ptr<OfferedPasteboard>& offered, const std::string& target,
                               const clipboard::Reply& reply) {
  // Each return of false happens before reply is used, so provideFiles() can still answer it with
  // the staged copies.
  if (!pasteLocation_ || offered->stagingFolder.empty()) return false;
  if (!offered->standbyCoordinator) offered->standbyCoordinator = std::make_shared<TPPasteCoordinator>(offered->pasteboardId);
  auto& coordinator = *offered->standbyCoordinator;
  // The unique id ties the folder and the names in it to one coordinator. A repeated request
  // before the paste location is known finds the same standby coordinator and uses the same paths
  // again.
  const std::string folder = offered->stagingFolder + "/.placeholders-" + coordinator.uniqueId();
  if (!makePrivateFolder(folder)) return false;
  std::vector<std::string> paths;
  for (const auto& item : offered->items) {
    auto file = std::dynamic_pointer_cast<TPSourceItem>(item);
    if (!file) continue;
    const std::string path = folder + "/" + coordinator.funkyNameFor(fs::path(file->stagedPath()).filename().string());
    if (file->isFolder()) makePrivateFolder(path);
    else TPUtils::ensureFileExists(path);
    paths.push_back(path);
    coordinator.addSourceItem(file);
  }
  if (target == "x-special/gnome-copied-files") reply(clipboard::gnomeCopiedFilesFromPaths(paths));
  else reply(clipboard::uriListFromPaths(paths));
  // The answer does not wait for the transfer: the file manager gets paths to empty placeholders,
  // and the content follows once they are found in the paste folder.
  start(offered->transfer);
  return true;
}

void TPSource::removeUnusedStaging() {
  for (auto it = stagingFolders_.begin(); it != stagingFolders_.end();) {
    auto transfer = transferWithPasteboardId(it->first);
    const bool running = transfer && transfer->state() == TPTransferTransaction::kRunning;
    // An offer set aside, not replaced: once put back its files are pasted from here.
    const bool setAside = offered_ && offered_->pasteboardId == it->first && !offered_->offer.expired();
    // One reason is enough to keep the folder: its content is current, its transfer is running, or
    // its offer can still come back.
    if (it->first == pasteboardId_ || running || setAside) {
      ++it;
      continue;
    }
    corv::trace(kTag, 2, "Removing the staging folder of pasteboard %s", it->first.c_str());
    if (staging_) staging_->remove(it->second);
    it = stagingFolders_.erase(it);
  }
  const auto now = loop_.now();
  freezers_.erase(std::remove_if(freezers_.begin(), freezers_.end(),
                                 [&](const KeptFreezer& kept) {
                                   // The freezer of the current content stays however long nobody
                                   // asks. An older one lasts until kFreezerUnaskedLimit has
                                   // passed since its last request, because
                                   // freezerForPasteboardId() renews lastAsked at each lookup that
                                   // finds it.
                                   return kept.freezer->pasteboardId() != pasteboardId_ &&
                                          now - kept.lastAsked > kFreezerUnaskedLimit;
                                 }),
                  freezers_.end());
}

void TPSource::captureLocalPasteboard() {
  capturedItems_.clear();
  // Read the count before the types: a copy in between is seen at the next tick.
  const std::uint64_t count = board_->changeCount();
  std::vector<TPCapturedFormat> formats;
  const std::vector<std::string> targets = board_->types();
  const auto files = std::find(targets.begin(), targets.end(), clipboard::targetsForMimeType(kFile).front());
  if (files != targets.end()) {
    // Files and folders are carried as files only, one item each.
    std::uint64_t index = 0;
    for (const std::string& path : clipboard::pathsFromUriList(board_->read(*files).value_or(std::string()))) {
      if (auto file = TPCapturedFile::capture(path)) capturedItems_.emplace_back(index, std::move(*file));
      // The index counts the paths in the list, not the captures that worked: if the second of
      // three cannot be captured, the items carry 0 and 2.
      ++index;
    }
  }
  for (const std::string& target : files != targets.end() ? std::vector<std::string>() : targets) {
    const auto mimeType = clipboard::mimeTypeForTarget(target);
    if (!mimeType) {
      corv::trace(kTag, 3, "I don't understand type %s", target.c_str());
      continue;
    }
    // Reached when a file target is listed without the one searched for above; it must not become
    // a data format.
    if (*mimeType == kFile) continue;
    // Several targets can stand for one type. The first one listed is kept, and it is the target
    // remembered for reading the data.
    if (std::any_of(formats.begin(), formats.end(), [&](const TPCapturedFormat& f) { return f.mimeType == *mimeType; }))
      continue;
    formats.push_back({*mimeType, target, std::nullopt});
  }
  // All formats are views of one copied thing, so they share a single item with index 0.
  if (!formats.empty()) capturedItems_.emplace_back(0, std::move(formats));
  clipboardChangeCounter_ = count;
  // The id changes even when nothing could be captured. The earlier content then stops being
  // current, and hintToSend() has nothing to announce.
  pasteboardId_ = TPUtils::newPasteboardId();
  if (auto hint = hintToSend()) corv::trace(kTag, 2, "Captured the following: %s", hint->dump().c_str());
}

std::optional<Json> TPSource::hintToSend() const {
  if (capturedItems_.empty()) return std::nullopt;
  Json items = Json::array();
  for (const TPCapturedItem& item : capturedItems_) items.push_back(item.hintEntry());
  return Json{{kTPWhatIsThis, kTPPasteboardHint}, {kTPCommonPasteboardId, pasteboardId_}, {kTPHintItems, std::move(items)}};
}

void TPSource::receivedHint(const TPMessage& hint) {
  const std::string id = hint.text(kTPCommonPasteboardId);
  // The id is either this computer's own copy or a hint already taken. Going on would replace
  // items_ with fresh items that know nothing of what has been received.
  if (id == pasteboardId_) {
    corv::trace(kTag, 2, "We already have pasteboardId >%s< on this machine... ignoring hint.", id.c_str());
    return;
  }
  items_.clear();
  capturedItems_.clear();
  lastReceivedHint_ = hint.json();
  pasteboardId_ = id;
  // Without a staging folder the data types of the hint are still offered, and only its files are
  // left out below.
  const auto stagingFolder = staging_ ? staging_->folderForPasteboardId(id) : std::nullopt;
  if (stagingFolder) stagingFolders_[id] = *stagingFolder;
  // A hint without items gives a null value here, which is no array, so the loop is skipped and
  // depositHint() returns without offering anything.
  const Json& entries = hint.json().contains(kTPHintItems) ? hint.json().at(kTPHintItems) : Json();
  if (entries.is_array())
    for (const Json& entry : entries) {
      // A malformed entry is passed over by itself; the remaining entries are still offered.
      if (!entry.is_object() || !entry.contains(kTPHintTypes) || !entry.at(kTPHintTypes).is_array()) continue;
      const std::uint64_t index = numberOf(entry, kTPHintItemIndex);
      for (const Json& type : entry.at(kTPHintTypes)) {
        const std::string mimeType = textOf(type, kTPHintMimeType);
        // A type that no clipboard target stands for could not be asked for by a program here.
        if (clipboard::targetsForMimeType(mimeType).empty()) continue;
        if (mimeType != kFile) {
          items_.push_back(std::make_shared<TPDataItem>(index, mimeType));
          continue;
        }
        const std::string name = textOf(type, kTPHintName);
        if (!stagingFolder || !TPSourceItem::isSafeRootName(name)) {
          corv::trace(kTag, 0, "The file >%s< is not offered: its name does not stay in the staging folder", name.c_str());
          continue;
        }
        const bool folder = type.contains(kTPHintIsFolder) && type.at(kTPHintIsFolder).is_boolean() &&
                            type.at(kTPHintIsFolder).get<bool>();
        auto item = std::make_shared<TPSourceItem>(index, name, folder, *stagingFolder);
        item->setFileManagerProgress(fileManagerProgress_);
        items_.push_back(std::move(item));
      }
    }
  depositHint();
}

void TPSource::depositHint() {
  if (prohibitAnyPasteOperations_ || items_.empty()) return;
  // The offer gets its own record of id, items and transfer, because a later hint replaces the
  // members while a paste of this offer may still be waiting.
  auto offered = std::make_shared<OfferedPasteboard>();
  offered->pasteboardId = pasteboardId_;
  offered->items = items_;
  offered->hint = lastReceivedHint_;
  if (auto folder = stagingFolders_.find(pasteboardId_); folder != stagingFolders_.end())
    offered->stagingFolder = folder->second;
  // A further paste of the same content joins its transfer.
  offered->transfer = transferWithPasteboardId(pasteboardId_);
  if (offered->transfer) {
    corv::trace(kTag, 3, "depositHint: found an existing transfer for pasteboard Id %s", pasteboardId_.c_str());
  } else {
    const Json& hint = lastReceivedHint_ ? *lastReceivedHint_ : Json::object();
    // The transfer is only set up here and asks for nothing yet; start() sends its first request
    // when a paste needs it.
    offered->transfer = std::make_shared<TPTransferTransaction>(delegate_, loop_, pasteboardId_,
                                                                textOf(hint, kTPCommonSourceHostId),
                                                                textOf(hint, kTPCommonSourceHostName), items_);
    corv::trace(kTag, 3, "depositHint: setting up a transfer for pasteboard Id %s", pasteboardId_.c_str());
  }
  auto offer = std::make_shared<clipboard::Offer>();
  // The targets of all items go into one list without duplicates: three files still list each file
  // target once.
  for (const auto& item : items_)
    for (const std::string& target : clipboard::targetsForMimeType(item->mimeType()))
      if (std::find(offer->types.begin(), offer->types.end(), target) == offer->types.end()) offer->types.push_back(target);
  // Asked on the clipboard's thread: the answer is made on the main loop.
  std::weak_ptr<TPSource> weak = weak_from_this();
  // The loop is captured directly, not through the source, because the request must reach it even
  // when the source is gone. It therefore has to outlive the offer.
  runloop::RunLoop* loop = &loop_;
  offer->provide = [weak, loop, offered](const std::string& target, clipboard::Reply reply) {
    loop->perform([weak, offered, target, reply = std::move(reply)]() mutable {
      // Each request gets an answer: with the source gone the paste receives nothing instead of
      // waiting on.
      if (auto self = weak.lock()) self->provide(offered, target, std::move(reply));
      else reply(std::nullopt);
    });
  };
  offered->offer = offer;
  offered_ = offered;
  if (!board_->offer(offer)) corv::trace(kTag, 0, "depositHint: the clipboard cannot be reached");
  clipboardChangeCounter_ = board_->changeCount();
}

void TPSource::provide(const std::shared_ptr<OfferedPasteboard>& offered, const std::string& target,
                       clipboard::Reply reply) {
  const auto mimeType = clipboard::mimeTypeForTarget(target);
  // The first item of the wanted type is taken, so with two text items only the first is pasted.
  // For files the match merely shows that there is one, and provideFiles() goes through them all.
  auto item = std::find_if(offered->items.begin(), offered->items.end(),
                           [&](const auto& i) { return mimeType && i->mimeType() == *mimeType; });
  if (item == offered->items.end()) {
    reply(std::nullopt);
    return;
  }
  if (*mimeType == kFile) {
    provideFiles(offered, target, std::move(reply));
    return;
  }
  auto keep = *item;
  // Answered at once when the data is here; a paste that gets data is reported.
  // The transfer holds the item that holds this waiter: a weak hold, or a paste still
  // waiting when the source goes keeps both alive.
  std::weak_ptr<TPSource> weak = weak_from_this();
  std::weak_ptr<TPTransferTransaction> weakTransfer = offered->transfer;
  keep->waitForData([weak, reply = std::move(reply), type = *mimeType,
                     weakTransfer](std::optional<std::string> data) {
    auto self = weak.lock();
    if (auto transfer = weakTransfer.lock(); self && data && transfer)
      self->delegate_.pasteboardDataReceived(type, data->size(), transfer->transferId());
    reply(std::move(data));
  });
  // The waiter is in place before the transfer starts, so no answer can be missed. A complete item
  // needs no transfer at all.
  if (!keep->complete()) start(offered->transfer);
}

void TPSource::provideFiles(const std::shared_ptr<OfferedPasteboard>& offered, const std::string& target,
                            clipboard::Reply reply) {
  if (placeholdersFor(offered, target, reply)) return;
  // The list answers once every file is staged; nothing when one of them is not.
  struct Gathering {
    std::vector<std::string> paths;
    std::size_t left = 0;
    bool failed = false;
    clipboard::Reply reply;
    std::string target;
  };
  auto gathering = std::make_shared<Gathering>();
  gathering->reply = std::move(reply);
  gathering->target = target;
  std::vector<std::shared_ptr<TPGenericItem>> files;
  for (const auto& item : offered->items)
    if (item->mimeType() == kFile) files.push_back(item);
  // The slots and the count are set before the first waitForData(), since a file already staged
  // may answer inside that call. A count raised along the way would reach 0 after the first such
  // file and send an incomplete list.
  gathering->paths.resize(files.size());
  gathering->left = files.size();
  bool allStaged = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    allStaged = allStaged && files[i]->complete();
    // Each file writes to its own slot, so the list keeps the order of the items whatever order
    // they finish in.
    files[i]->waitForData([gathering, i](std::optional<std::string> path) {
      if (path) gathering->paths[i] = *path;
      else gathering->failed = true;
      if (--gathering->left > 0) return;
      if (gathering->failed) gathering->reply(std::nullopt);
      else if (gathering->target == "x-special/gnome-copied-files")
        gathering->reply(clipboard::gnomeCopiedFilesFromPaths(gathering->paths));
      else gathering->reply(clipboard::uriListFromPaths(gathering->paths));
    });
  }
  if (!allStaged) start(offered->transfer);
}

void TPSource::startTransfer() {
  if (!offered_) {
    corv::trace(kTag, 0, "We don't have a transfer object on standby.. can't start!");
    return;
  }
  start(offered_->transfer);
}

void TPSource::start(const std::shared_ptr<TPTransferTransaction>& transfer) {
  // A running transfer goes on; one aborted starts again from the first byte.
  if (transfer->state() != TPTransferTransaction::kNotRunning) return;
  // A transfer that starts again is in the list already and must not be watched twice.
  if (std::find(transfers_.begin(), transfers_.end(), transfer) == transfers_.end()) transfers_.push_back(transfer);
  transfer->sendRequestHeaderMessage();
  // Timers that have fired are dropped before another is added, or the list would grow with each
  // start.
  std::erase_if(rowDecisions_, [](const runloop::SourceRef& timer) { return !timer->active(); });
  std::weak_ptr<TPSource> weak = weak_from_this();
  // The bytes present now are the baseline for the later rate, so what an earlier run left behind
  // does not make this one look fast.
  rowDecisions_.push_back(loop_.addTimer(kProgressRowDelay, [weak, transfer, copied = transfer->copied()] {
    if (auto self = weak.lock()) self->decideProgressRow(transfer, copied);
  }));
  if (workStarted_) workStarted_();
}

std::shared_ptr<TPTransferTransaction> TPSource::transferWithPasteboardId(const std::string& id) const {
  for (const auto& transfer : transfers_)
    if (transfer->transferPasteboardId() == id) return transfer;
  // An offered transfer enters transfers_ only when it starts, so until then it is found here.
  if (offered_ && offered_->pasteboardId == id) return offered_->transfer;
  return nullptr;
}

std::shared_ptr<TPDataFreezer> TPSource::freezerForPasteboardId(const std::string& id) {
  for (KeptFreezer& kept : freezers_)
    if (kept.freezer->pasteboardId() == id) {
      kept.lastAsked = loop_.now();
      return kept.freezer;
    }
  return nullptr;
}

void TPSource::answerNoSource(const TPMessage& request) {
  // The computer that asks is the target of the transfer, so the problem goes back to the target
  // host named in its request.
  delegate_.sendMessage(TPUtils::messageForProblem(delegate_.localizedText("PasteFailed_NoSource"), &request),
                        request.text(kTPCommonTargetHostId));
}

void TPSource::receivedRequestHeader(const TPMessage& request) {
  const std::string id = request.text(kTPCommonPasteboardId);
  auto freezer = freezerForPasteboardId(id);
  // A freezer can be made only while the requested content is the current one and this computer
  // owns it. For an older id without a freezer there is nothing left to read.
  if (!freezer && id == pasteboardId_ && isOwnerOfClipboard() && staging_) {
    freezer = std::make_shared<TPDataFreezer>(delegate_, *board_, *staging_, loop_, jobs_, id, capturedItems_,
                                              clipboardChangeCounter_);
    freezers_.push_back({freezer, loop_.now()});
  }
  if (!freezer) {
    answerNoSource(request);
    return;
  }
  freezer->receivedRequestHeader(request);
}

void TPSource::receivedRequestData(const TPMessage& request) {
  // A data request never creates a freezer; a header request for the same id has to come first.
  auto freezer = freezerForPasteboardId(request.text(kTPCommonPasteboardId));
  if (!freezer) {
    answerNoSource(request);
    return;
  }
  freezer->receivedRequestData(request);
}

std::shared_ptr<TPTransferTransaction> TPSource::answeredTransfer(const TPMessage& message, const std::string& fromHost,
                                                                  const char* what) const {
  const std::string id = message.text(kTPCommonPasteboardId);
  auto transfer = transferWithPasteboardId(id);
  if (!transfer) {
    corv::trace(kTag, 0, "Received %s for pasteboardId %s, which I don't know about...", what, id.c_str());
    return nullptr;
  }
  // Knowing the pasteboard id is not enough: the message must come from the host that the transfer
  // was set up with as its source.
  if (transfer->transferSourceHostId() != fromHost) {
    corv::trace(kTag, 0, "Received %s for pasteboardId %s from %s, which does not own it: ignoring it", what, id.c_str(),
                fromHost.c_str());
    return nullptr;
  }
  return transfer;
}

void TPSource::receivedHeader(const TPMessage& header, const std::string& fromHost) {
  if (auto transfer = answeredTransfer(header, fromHost, "header")) transfer->receivedHeader(header);
}

void TPSource::receivedHeaderProgress(const TPMessage& progress, const std::string& fromHost) {
  auto transfer = answeredTransfer(progress, fromHost, "header progress");
  if (!transfer) return;
  // The transfer is told whether or not a row exists, since a row appears only after
  // kProgressRowDelay and only for a transfer that needsProgressRow() judges long.
  transfer->receivedHeaderProgress();
  const std::string id = progress.text(kTPCommonPasteboardId);
  for (const auto& row : displayed_)
    if (row->transaction()->transferPasteboardId() == id) {
      row->receivedHeaderProgress(progress);
      return;
    }
  corv::trace(kTag, 0, "Received header progress update for pasteboardId %s, which I don't know about...", id.c_str());
}

void TPSource::receivedData(const TPMessage& data, const std::string& fromHost) {
  if (auto transfer = answeredTransfer(data, fromHost, "data")) transfer->receivedData(data);
}

void TPSource::terminatePasteOperations() {
  corv::trace(kTag, 2, "Terminating current paste operations");
  // The offered items could no longer be served.
  if (offered_) clearOffered();
  // Dropped before the aborts, so a startTransfer() from here on finds no transfer on standby and
  // cannot revive one.
  offered_.reset();
  for (const auto& transfer : transfers_)
    if (transfer->state() != TPTransferTransaction::kEnded) transfer->abort();
}

void TPSource::clearOffered() {
  // Only the source's own offer is cleared; what another program has put there stays. The count is
  // read afterwards, or the next run() would capture the emptied clipboard as a new copy.
  if (board_->offering()) board_->clear();
  clipboardChangeCounter_ = board_->changeCount();
}

}  // namespace tp
