#pragma once
// Stands between this computer's clipboard and the clipboard messages of the computers.
// As owner it notices a copy (the clipboard's change counter moved), captures the types
// the computers exchange under a new pasteboard id and builds the hint that announces
// them; other computers' header and data requests go to the freezer of that id. As
// receiver it takes another computer's hint, offers its types on this clipboard with the
// data made only when an application pastes, and runs the transfer that fetches it.
// Everything runs on the main loop but the copying of frozen files, which runs on the
// source's job queue.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPCapturedItem.h"
#include "Mac/Daemon/clipboard/TPDataFreezer.h"
#include "Mac/Daemon/clipboard/TPGenericItem.h"
#include "Mac/Daemon/clipboard/TPTransferDisplayItem.h"
#include "Mac/Daemon/clipboard/TPTransferTransaction.h"
#include "Platform/clipboard/Clipboard.h"
#include "Platform/desktop/FileManagerProgress.h"
#include "Platform/runloop/RunLoop.h"
#include "Platform/runloop/SerialQueue.h"

namespace tp {

class TPSourceDelegate;
class TPStagingFolders;
class TPPasteLocation;
class TPPasteCoordinator;
class TPConflictInfo;

class TPSource : public std::enable_shared_from_this<TPSource> {
 public:
  // `staging` may be nullptr (nothing is staged).
  static std::shared_ptr<TPSource> sourceWithDelegate(TPSourceDelegate& delegate,
                                                      std::shared_ptr<clipboard::Clipboard> board,
                                                      runloop::RunLoop& loop, TPStagingFolders* staging);

  // A freeze still running is cancelled.
  ~TPSource();
  TPSource(const TPSource&) = delete;
  TPSource& operator=(const TPSource&) = delete;

  // The tick, every 0.1 s while the session manager has it run.
  void run();
  // Whether work is under way that only the tick moves on: a transfer running, a freeze
  // copying, a paste coordinator placing files, a progress row shown.
  bool needsTicks() const;
  // Told when such work starts outside a tick (a paste starts a transfer, a transfer gets
  // its progress row).
  void setWorkStarted(std::function<void()> started) { workStarted_ = std::move(started); }

  // Where freezes copy their files, one job after another.
  runloop::SerialQueue& jobs() { return jobs_; }
  // Waits until every job queued so far has run; their results then wait on the loop.
  void waitForJobs() { jobs_.sync([] {}); }
  bool capturingData() const;

  void receivedHint(const TPMessage& hint);
  void receivedRequestHeader(const TPMessage& request);
  void receivedRequestData(const TPMessage& request);
  // Answers of an owner: taken only from the host that owns the transfer's pasteboard.
  void receivedHeader(const TPMessage& header, const std::string& fromHost);
  void receivedHeaderProgress(const TPMessage& progress, const std::string& fromHost);
  void receivedData(const TPMessage& data, const std::string& fromHost);

  bool isOwnerOfClipboard() const { return !capturedItems_.empty(); }
  // "message_type", "pasteboard_id" and "items" of the captured copy; nullopt without one.
  std::optional<Json> hintToSend() const;
  const std::string& pasteboardId() const { return pasteboardId_; }
  const std::vector<std::shared_ptr<TPTransferTransaction>>& transferTransactions() const { return transfers_; }

  void setProhibitAnyPasteOperations(bool prohibit) { prohibitAnyPasteOperations_ = prohibit; }
  void terminatePasteOperations();
  // Takes another computer's offer off this clipboard (the system goes to sleep).
  void clearOffered();
  // Starts the transfer of the offered pasteboard (an application pastes).
  void startTransfer();
  // Where pastes of files go, when something tells it: they then get placeholders at once
  // and are followed by a paste coordinator. `conflicts` receives the names taken already.
  void setPasteLocation(TPPasteLocation* location, std::function<void(std::shared_ptr<TPConflictInfo>)> conflicts);

  // The rows of the paste-progress window: a transfer gets one when, 3 s after its start,
  // it is expected to need more than 7 s more; it goes at the first tick at which the
  // transfer no longer runs. `changed` is told after every change of the list.
  // Where pasted files' progress goes, as a file manager would show it on them.
  desktop::FileManagerProgress& fileManagerProgress() { return *fileManagerProgress_; }

  const std::vector<std::shared_ptr<TPTransferDisplayItem>>& displayedTransactions() const { return displayed_; }
  void setDisplayedTransactionsChanged(std::function<void()> changed) { displayedChanged_ = std::move(changed); }
  static constexpr std::chrono::seconds kProgressRowDelay{3};
  static constexpr float kProgressRowRemainingSeconds = 7;
  // The decision 3 s after a start: at the rate of those 3 s (at least a byte a second),
  // would the rest take more than 7 s? A transfer without its total yet gets a row.
  static bool needsProgressRow(std::uint64_t copiedAtStart, std::uint64_t copied, std::uint64_t total);

 private:
  // Another computer's pasteboard as offered on this clipboard: its id, its items and
  // the transfer that fetches them. The offer's provider holds it, so an offer put back
  // after the agent's own typed text still answers with the same items.
  struct OfferedPasteboard {
    std::string pasteboardId;
    std::vector<std::shared_ptr<TPGenericItem>> items;
    std::shared_ptr<TPTransferTransaction> transfer;
    std::optional<Json> hint;
    std::string stagingFolder;
    // The coordinator of the next paste of files into a folder the paste location names.
    std::shared_ptr<TPPasteCoordinator> standbyCoordinator;
    // The offer on the clipboard, alive while the clipboard holds it or a saved copy may
    // put it back (the agent's typed text in its place for a moment).
    std::weak_ptr<const clipboard::Offer> offer;
  };

  TPSource(TPSourceDelegate& delegate, std::shared_ptr<clipboard::Clipboard> board, runloop::RunLoop& loop,
           TPStagingFolders* staging);
  void captureLocalPasteboard();
  void depositHint();
  void provide(const std::shared_ptr<OfferedPasteboard>& offered, const std::string& target, clipboard::Reply reply);
  void provideFiles(const std::shared_ptr<OfferedPasteboard>& offered, const std::string& target,
                    clipboard::Reply reply);
  void start(const std::shared_ptr<TPTransferTransaction>& transfer);
  void answerNoSource(const TPMessage& request);
  std::shared_ptr<TPTransferTransaction> transferWithPasteboardId(const std::string& id) const;
  std::shared_ptr<TPTransferTransaction> answeredTransfer(const TPMessage& message, const std::string& fromHost,
                                                          const char* what) const;
  std::shared_ptr<TPDataFreezer> freezerForPasteboardId(const std::string& id);

  // A freezer whose pasteboard id is no longer current goes, with its copies, once nobody
  // asked it for this long.
  static constexpr std::chrono::minutes kFreezerUnaskedLimit{10};

  void removeUnusedStaging();
  void decideProgressRow(const std::shared_ptr<TPTransferTransaction>& transfer, std::uint64_t copiedAtStart);
  void updateProgressRows();
  void runCoordinators();
  bool placeholdersFor(const std::shared_ptr<OfferedPasteboard>& offered, const std::string& target,
                       const clipboard::Reply& reply);

  TPSourceDelegate& delegate_;
  std::shared_ptr<clipboard::Clipboard> board_;
  runloop::RunLoop& loop_;
  TPStagingFolders* staging_;
  bool prohibitAnyPasteOperations_ = false;
  std::string pasteboardId_;
  std::uint64_t clipboardChangeCounter_ = 0;
  std::vector<TPCapturedItem> capturedItems_;
  struct KeptFreezer {
    std::shared_ptr<TPDataFreezer> freezer;
    runloop::TimePoint lastAsked;
  };
  std::vector<KeptFreezer> freezers_;
  // Staging folders of received pasteboards, by pasteboard id.
  std::map<std::string, std::string> stagingFolders_;
  TPPasteLocation* pasteLocation_ = nullptr;
  std::optional<std::string> lastPasteLocation_;
  std::function<void(std::shared_ptr<TPConflictInfo>)> conflicts_;
  std::vector<std::shared_ptr<TPPasteCoordinator>> coordinators_;
  std::optional<Json> lastReceivedHint_;
  std::vector<std::shared_ptr<TPGenericItem>> items_;
  std::shared_ptr<OfferedPasteboard> offered_;
  std::vector<std::shared_ptr<TPTransferTransaction>> transfers_;
  std::shared_ptr<desktop::FileManagerProgress> fileManagerProgress_ = std::make_shared<desktop::FileManagerProgress>();
  std::vector<std::shared_ptr<TPTransferDisplayItem>> displayed_;
  std::function<void()> displayedChanged_;
  std::function<void()> workStarted_;
  std::vector<runloop::SourceRef> rowDecisions_;
  // Freezers tell their requesters how far they got every tenth tick.
  unsigned ticks_ = 0;
  static constexpr unsigned kTicksPerHeaderProgress = 10;
  runloop::SerialQueue jobs_{"pasteboard_jobs"};
};

}  // namespace tp
