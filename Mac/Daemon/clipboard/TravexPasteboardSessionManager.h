#pragma once
// The agent's cross-computer clipboard: receives every clipboard message another computer
// sends, checks who sent it and for whom it is, dispatches it by its kind to the source,
// sends messages to other computers, sends the clipboard's hint to the computer the
// pointer moves to (or passes on the hint it holds from another), drives the source with
// a 100 ms tick and takes another computer's offer off the clipboard before sleep. The
// tick runs while another computer is connected or the source has work under way; with
// neither, nothing wakes the agent for the clipboard (a copy made meanwhile is seen at the
// first tick once a computer connects).
//
// One per host context: the agent's composition makes its own and hands it to those that
// use it; a test makes one per computer it plays. Everything runs on the given main loop.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPMessage.h"
#include "Mac/Daemon/clipboard/TPPasteCoordinator.h"
#include "Mac/Daemon/clipboard/TPPasteLocation.h"
#include "Mac/Daemon/clipboard/TPSource.h"
#include "Mac/Daemon/clipboard/TPSourceDelegate.h"
#include "Mac/Daemon/clipboard/TPStagingFolders.h"
#include "Platform/clipboard/Clipboard.h"
#include "Platform/runloop/RunLoop.h"

namespace desktop {
class UserNotifications;
}
namespace power {
class SystemPower;
}

namespace tp {

struct TravexPasteboardHint {
  std::shared_ptr<TPMessage> hintMessage;
  std::string pasteboardSourceId;
  std::string pasteboardId;
};

// What a session manager works with.
struct TravexPasteboardServices {
  std::shared_ptr<clipboard::Clipboard> clipboard;
  runloop::RunLoop* loop = nullptr;
  // Sends a packet (the global-packet envelope of one message) on the host's tunnel;
  // false when the host has no tunnel.
  std::function<bool(const std::string& hostId, std::vector<std::uint8_t> packet)> sendPacket;
  // Notices for the user; nullptr: none are shown (logged).
  desktop::UserNotifications* notifications = nullptr;
  // The agent's string of a key; empty: the built-in English texts.
  std::function<std::string(const std::string& key)> localized;
  // Where received data is staged; empty: the folder of this process.
  std::string stagingBase;
  // The system's sleep, before which another computer's offer leaves the clipboard;
  // nullptr: not followed.
  power::SystemPower* power = nullptr;
  // Where the file manager pastes files; nullptr: no such report (a paste of files then
  // gets the staged copies once complete).
  TPPasteLocation* pasteLocation = nullptr;
  // Told after every change of the conflict queue (the file-replace window).
  std::function<void()> conflictQueueChanged;
  // A paste received another computer's data (the analytics event of a received paste):
  // its MIME type, its bytes and the transfer's id; empty: not reported.
  using PasteReceived = std::function<void(const std::string& mimeType, std::uint64_t size, const std::string& transferId)>;
  PasteReceived pasteReceived;
  // Told after every change of the source's progress rows (the paste-progress window).
  std::function<void()> displayedTransactionsChanged;
  // Whether another computer is connected to this one (asked on the main loop); empty:
  // always, and the tick runs from the start for good.
  std::function<bool()> peersConnected;
};

class TravexPasteboardSessionManager : public TPSourceDelegate {
 public:
  static constexpr std::chrono::milliseconds kTick{100};

  using Services = TravexPasteboardServices;

  explicit TravexPasteboardSessionManager(Services services);
  ~TravexPasteboardSessionManager() override;

  void setHostId(std::string hostId) { hostId_ = std::move(hostId); }
  void setHostName(std::string hostName) { hostName_ = std::move(hostName); }

  // A message from `fromHost` (the tunnel's host id), on the main loop.
  void handleClipboardMessage(const std::string& json, const std::optional<std::string>& binary,
                              const std::string& fromHost);
  void sendClipboardHint(const std::string& hostId);
  void prohibitPasteOperations();
  void terminateAllCurrentPasteOperations();
  // The system is about to sleep: another computer's offer goes off the clipboard.
  void systemWillSleep();
  // A computer connected or left: the tick starts or stops on the main loop. Callable from
  // any thread while the manager lives.
  void peersChanged();
  // Whether the tick runs.
  bool ticking() const { return tick_ != nullptr; }

  bool currentlyOwnsPasteboard() const { return source_->isOwnerOfClipboard(); }
  std::shared_ptr<TPMessage> messageForPasteboardHint() const;
  const std::optional<TravexPasteboardHint>& cachedHint() const { return cachedHint_; }
  TPSource& source() { return *source_; }

  // Names taken already at a paste location, oldest first, until the file-replace window
  // resolved the first (keepBoth, stop or replace) and removed it.
  const std::deque<std::shared_ptr<TPConflictInfo>>& conflictQueue() const { return conflictQueue_; }
  void handleConflict(std::shared_ptr<TPConflictInfo> conflict);
  void removeFirstConflict();
  TPStagingFolders& staging() { return staging_; }

  // TPSourceDelegate
  std::string thisHostId() override { return hostId_; }
  std::string thisHostName() override { return hostName_; }
  void sendMessage(std::shared_ptr<TPMessage> message, const std::string& hostId, bool failSilently = false) override;
  void setProgress(std::uint64_t copied, std::uint64_t total) override;
  std::string localizedText(const std::string& key) override;
  void pasteboardDataReceived(const std::string& mimeType, std::uint64_t size, const std::string& transferId) override;

 private:
  void setupCachedHint(std::shared_ptr<TPMessage> message);
  void handleProblem(const TPMessage& problem, const std::string& fromHost);
  void dispatch(std::shared_ptr<TPMessage> message, const std::string& fromHost);
  bool needsTick() const;
  // Starts the tick when it is needed and stops it when it no longer is.
  void updateTick();
  void tick();

  Services services_;
  std::string hostId_ = "unknown";
  std::string hostName_;
  TPStagingFolders staging_;
  std::shared_ptr<TPSource> source_;
  std::optional<TravexPasteboardHint> cachedHint_;
  std::deque<std::shared_ptr<TPConflictInfo>> conflictQueue_;
  runloop::SourceRef tick_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tp
