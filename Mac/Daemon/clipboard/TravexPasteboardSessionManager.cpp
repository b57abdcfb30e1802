/*
 * Messages received pass checks of depth, kind and pasteboard id before dispatch() hands them to
 * the source; messages to send are posted to the loop, packed into an envelope and given to
 * sendPacket. A packet that cannot be sent comes back through handleClipboardMessage() as a
 * problem from this host, so a failed send and another computer's problem end transfers by the
 * same path. Closures posted to the loop hold alive_ weakly and do nothing once the destructor has
 * reset it. updateTick() compares the timer with the need for it after a dispatched message, a
 * tick, a peer change or a start of work.
 */
#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"

#include <algorithm>

#include "CrossPlatform/travex/src/JsonDepth.h"
#include "CrossPlatform/travex/src/GlobalPacketEnvelope.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Platform/desktop/UserNotifications.h"
#include "Platform/power/SystemPower.h"

namespace tp {
namespace {

constexpr const char* kTag = "Pasteboard";

struct Text {
  const char* key;
  const char* english;
};

// The built-in texts of the keys the clipboard shows.
constexpr Text kTexts[] = {
    {"CorvaneP", "Corvane clipboard"},
    {"PasteFailed_Network", "The other computer cannot be reached: the paste did not finish."},
    {"PasteFailed_NoSource", "What was copied on the other computer is no longer there to paste."},
    {"PPreparingTransfer", "Preparing the transfer…"},
    {"PTransferringData", "Transferring data…"},
};

}  // namespace

// The order of the members matters: staging_ reads services_, which is declared before it, and the
// source, which points to staging_, is declared after it and so let go first.
TravexPasteboardSessionManager::TravexPasteboardSessionManager(Services services)
    : services_(std::move(services)), staging_(services_.stagingBase) {
  source_ = TPSource::sourceWithDelegate(*this, services_.clipboard, *services_.loop, &staging_);
  if (services_.displayedTransactionsChanged) source_->setDisplayedTransactionsChanged(services_.displayedTransactionsChanged);
  if (services_.pasteLocation)
    source_->setPasteLocation(services_.pasteLocation,
                              [this](std::shared_ptr<TPConflictInfo> conflict) { handleConflict(std::move(conflict)); });
  std::weak_ptr<bool> alive = alive_;
  // Work can start while no computer is connected and the tick is stopped; without this call
  // nothing would run the source until the next message or peer change.
  source_->setWorkStarted([this, alive] {
    if (alive.lock()) updateTick();
  });
  updateTick();
  if (services_.power) {
    power::SystemPower* systemPower = services_.power;
    runloop::RunLoop* loop = services_.loop;
    // Messages come on the power service's thread; sleep waits until the offer is gone.
    const bool followed = systemPower->registerForSystemPower(
        [this, alive, systemPower, loop](power::Message message, std::uint64_t argument) {
          if (message == power::Message::HasPoweredOn) return;
          loop->perform([this, alive, systemPower, message, argument] {
            if (!alive.lock()) return;
            if (message == power::Message::WillSleep) systemWillSleep();
            // Allowed only after systemWillSleep() has returned. Other messages that reach this
            // point are allowed without touching the clipboard.
            systemPower->allowPowerChange(argument);
          });
        });
    if (!followed) corv::trace(kTag, 0, "The system's sleep cannot be followed: offers stay on the clipboard");
  }
}

TravexPasteboardSessionManager::~TravexPasteboardSessionManager() {
  // Goes first: closures still queued on the loop capture a bare `this`, and only the failing
  // lock() keeps them from using it.
  alive_.reset();
  if (tick_) tick_->cancel();
  if (services_.power) services_.power->deregisterForSystemPower();
}

bool TravexPasteboardSessionManager::needsTick() const {
  // A missing peersConnected counts as connected. The source is asked only when no computer is
  // connected, so a transfer under way keeps the tick after its peer left.
  return !services_.peersConnected || services_.peersConnected() || source_->needsTicks();
}

void TravexPasteboardSessionManager::updateTick() {
  const bool needed = needsTick();
  // Repeated calls never add a second timer. Past this line a tick that is not needed is a running
  // one, so tick_ can be cancelled without a null check.
  if (needed == ticking()) return;
  if (!needed) {
    corv::trace(kTag, 3, "No other computer is connected and nothing is transferred: the clipboard's tick stops");
    tick_->cancel();
    // ticking() tests the pointer, so cancelling alone would leave the manager believing that it
    // still ticks.
    tick_.reset();
    return;
  }
  corv::trace(kTag, 3, "The clipboard's tick starts");
  std::weak_ptr<bool> alive = alive_;
  tick_ = services_.loop->addTimer(
      kTick,
      [this, alive] {
        if (alive.lock()) tick();
      },
      kTick);
}

void TravexPasteboardSessionManager::tick() {
  // The source runs before the need is judged: work that ends in this run stops the timer at once,
  // and so does a peer that left without peersChanged() being called.
  source_->run();
  updateTick();
}

void TravexPasteboardSessionManager::peersChanged() {
  std::weak_ptr<bool> alive = alive_;
  services_.loop->perform([this, alive] {
    if (!alive.lock()) return;
    // A computer that just connected may be sent the hint at once: the clipboard is looked
    // at now, not at the first tick.
    if (!ticking() && needsTick()) source_->run();
    updateTick();
  });
}

void TravexPasteboardSessionManager::pasteboardDataReceived(const std::string& mimeType, std::uint64_t size,
                                                            const std::string& transferId) {
  if (services_.pasteReceived) services_.pasteReceived(mimeType, size, transferId);
}

// The service's text wins, then the built-in one, then the key itself, so an unknown key is shown
// as it is. An empty text from the service counts as none.
std::string TravexPasteboardSessionManager::localizedText(const std::string& key) {
  if (services_.localized) {
    std::string text = services_.localized(key);
    if (!text.empty()) return text;
  }
  for (const Text& entry : kTexts)
    if (key == entry.key) return entry.english;
  return key;
}

void TravexPasteboardSessionManager::handleClipboardMessage(const std::string& json,
                                                            const std::optional<std::string>& binary,
                                                            const std::string& fromHost) {
  if (corvane::travex::json::NestsTooDeep(json)) {
    corv::trace(kTag, 0, "Received a message from %s whose JSON nests deeper than %zu levels: dropping it",
                fromHost.c_str(), corvane::travex::json::kMaxDepth);
    return;
  }
  // Text that does not parse goes on as an empty object, to be judged by the kind check like any
  // other message.
  auto message = TPMessage::messageWithJson(TPUtils::dictionaryFromJson(json).value_or(Json::object()), binary);
  corv::trace(kTag, 2, "Received data (%zu bytes) and bindata (%zu) bytes:", json.size(), binary ? binary->size() : 0);
  corv::trace(kTag, 2, "Json: %s", message->jsonData().c_str());
  const std::string kind = message->kind();
  if (!messageKind(kind)) {
    corv::trace(kTag, 0, "Received something json, but don't know what it is: >%s<", kind.c_str());
    return;
  }
  // The id names folders on this computer: only a UUID text is taken.
  if ((kind != kTPPasteboardProblem || message->has(kTPCommonPasteboardId)) &&
      !TPUtils::isPasteboardId(message->text(kTPCommonPasteboardId))) {
    corv::trace(kTag, 0, "Received %s from %s with pasteboard id >%s<, which is not a UUID: dropping it", kind.c_str(),
                fromHost.c_str(), message->text(kTPCommonPasteboardId).c_str());
    return;
  }
  dispatch(std::move(message), fromHost);
  // The message may have begun or aborted a transfer, which changes whether the source needs
  // ticks.
  updateTick();
}

void TravexPasteboardSessionManager::dispatch(std::shared_ptr<TPMessage> message, const std::string& fromHost) {
  const std::string kind = message->kind();
  // A request is answered only when it is for this computer's pasteboard and its
  // requester is the host that sent it.
  const bool requestForUs =
      message->text(kTPCommonSourceHostId) == hostId_ && message->text(kTPCommonTargetHostId) == fromHost;
  if (kind == kTPPasteboardHint) {
    source_->receivedHint(*message);
    // The sender need not be the owner: if host-b passes on a hint of host-a, fromHost is host-b
    // while the cached source id is host-a.
    setupCachedHint(message);
  } else if (kind == kTPPasteboardRequestHeader) {
    // In a request the source is the pasteboard's owner and the target is the requester. On
    // host-a, a request from host-b passes with source host-a and target host-b; with target
    // host-c it is ignored.
    if (!requestForUs) {
      corv::trace(kTag, 2, "Received a RequestHeader message destined for someone else...ignoring it.");
      return;
    }
    source_->receivedRequestHeader(*message);
  } else if (kind == kTPPasteboardHeader) {
    source_->receivedHeader(*message, fromHost);
  } else if (kind == kTPPasteboardHeaderProgress) {
    source_->receivedHeaderProgress(*message, fromHost);
  } else if (kind == kTPPasteboardRequestData) {
    if (!requestForUs) {
      corv::trace(kTag, 2, "Received a RequestData messaged destined for someone else... ignoring it.");
      return;
    }
    source_->receivedRequestData(*message);
  } else if (kind == kTPPasteboardData) {
    source_->receivedData(*message, fromHost);
  } else if (kind == kTPPasteboardProblem) {
    handleProblem(*message, fromHost);
  }
}

void TravexPasteboardSessionManager::handleProblem(const TPMessage& problem, const std::string& fromHost) {
  // True for the problems sendMessage() makes itself. Their transfers belong to the computer that
  // could not be reached, so the owner check below would spare them.
  const bool local = fromHost == hostId_;
  // A problem may come without an id; it then concerns every running transfer its sender may end.
  const bool named = problem.has(kTPCommonPasteboardId);
  const std::string id = problem.text(kTPCommonPasteboardId);
  for (const auto& transfer : source_->transferTransactions()) {
    // Ended transfers can still be in the list, so the state has to be checked before aborting.
    if (transfer->state() != TPTransferTransaction::kRunning) continue;
    if (named && transfer->transferPasteboardId() != id) continue;
    // Another computer ends only the transfers of the pasteboards it owns.
    if (!local && transfer->transferSourceHostId() != fromHost) continue;
    transfer->abort();
  }
  const std::string text = problem.text(kTPProblemMessage);
  corv::trace(kTag, 0, "Received Problem: %s", text.c_str());
  if (!services_.notifications) {
    corv::trace(kTag, 0, "No notification service: the user is not told");
    return;
  }
  desktop::UserNotice notice;
  notice.title = localizedText("CorvaneP");
  notice.informativeText = text;
  services_.notifications->deliver(notice);
}

void TravexPasteboardSessionManager::setupCachedHint(std::shared_ptr<TPMessage> message) {
  cachedHint_ = TravexPasteboardHint{message, message->text(kTPCommonSourceHostId),
                                     message->text(kTPCommonPasteboardId)};
}

std::shared_ptr<TPMessage> TravexPasteboardSessionManager::messageForPasteboardHint() const {
  auto hint = source_->hintToSend();
  if (!hint) return nullptr;
  auto message = TPMessage::messageWithJson(std::move(*hint));
  message->addJsonKey(kTPWhatIsThis, kTPPasteboardHint);
  // hostId_ is "unknown" until setHostId() is called, and requests that name another source id are
  // ignored, so the id must be set before a hint goes out.
  message->addJsonKey(kTPCommonSourceHostId, hostId_);
  message->addJsonKey(kTPCommonSourceHostName, hostName_);
  message->addJsonKey(kTPCommonPasteboardId, source_->pasteboardId());
  return message;
}

void TravexPasteboardSessionManager::sendClipboardHint(const std::string& hostId) {
  // This computer's own copy goes before a held hint. A held hint is passed on unchanged, still
  // naming its owner, but not to that owner.
  if (currentlyOwnsPasteboard()) {
    if (auto hint = messageForPasteboardHint()) sendMessage(hint, hostId);
    else corv::trace(kTag, 2, "PasteboardSessionManager: we don't have a hint to send to >%s<", hostId.c_str());
  } else if (cachedHint_) {
    if (cachedHint_->pasteboardSourceId == hostId) {
      corv::trace(kTag, 2, "PasteboardSessionManager: not sending hint back to originating host!");
      return;
    }
    sendMessage(cachedHint_->hintMessage, hostId);
  } else {
    corv::trace(kTag, 2, "PasteboardSessionManager: we don't have a cached hint to send to >%s<", hostId.c_str());
  }
}

void TravexPasteboardSessionManager::sendMessage(std::shared_ptr<TPMessage> message, const std::string& hostId,
                                                 bool failSilently) {
  std::weak_ptr<bool> alive = alive_;
  // Posting keeps a failed send from aborting transfers inside the caller's own call. The message
  // is shared and turned into JSON only when the closure runs, so changes made until then are sent
  // too.
  services_.loop->perform([this, alive, message, hostId, failSilently] {
    if (!alive.lock()) return;
    const std::string json = message->jsonData();
    corv::trace(kTag, 2, "Sending pasteboard message to host: >%s<:%s", hostId.c_str(), json.c_str());
    corvane::travex::GlobalPacketEnvelope envelope;
    envelope.json = json;
    if (message->binary()) envelope.binary.assign(message->binary()->begin(), message->binary()->end());
    if (services_.sendPacket && services_.sendPacket(hostId, envelope.Serialize())) return;
    // A silent failure skips the whole problem path: no notice is shown and no transfer is aborted
    // here.
    if (failSilently) {
      corv::trace(kTag, 3, "Host >%s< cannot be reached; the user is not told", hostId.c_str());
      return;
    }
    auto problem = TPUtils::messageForProblem(localizedText("PasteFailed_Network"), message.get());
    handleClipboardMessage(problem->jsonData(), std::nullopt, hostId_);
  });
}

void TravexPasteboardSessionManager::setProgress(std::uint64_t copied, std::uint64_t total) {
  corv::trace(kTag, 2, "PasteboardSessionManager:SetProgress(%llu of %llu)", static_cast<unsigned long long>(copied),
              static_cast<unsigned long long>(total));
}

void TravexPasteboardSessionManager::handleConflict(std::shared_ptr<TPConflictInfo> conflict) {
  // Compares pointers, not names: the same conflict reported twice is queued once, while two
  // conflicts over one name stay separate entries.
  if (std::find(conflictQueue_.begin(), conflictQueue_.end(), conflict) != conflictQueue_.end()) return;
  conflictQueue_.push_back(std::move(conflict));
  if (services_.conflictQueueChanged) services_.conflictQueueChanged();
}

void TravexPasteboardSessionManager::removeFirstConflict() {
  // With nothing to remove, the window is not told of a change.
  if (conflictQueue_.empty()) return;
  conflictQueue_.pop_front();
  if (services_.conflictQueueChanged) services_.conflictQueueChanged();
}

void TravexPasteboardSessionManager::prohibitPasteOperations() { source_->setProhibitAnyPasteOperations(true); }

void TravexPasteboardSessionManager::terminateAllCurrentPasteOperations() { source_->terminatePasteOperations(); }

void TravexPasteboardSessionManager::systemWillSleep() {
  corv::trace(kTag, 2, "System going to sleep.");
  // Without a held hint the clipboard is left as it is, so a copy made on this computer stays
  // there through sleep.
  if (!cachedHint_) return;
  corv::trace(kTag, 2, "We are holding a cached hint: %s", cachedHint_->hintMessage->jsonData().c_str());
  corv::trace(kTag, 2, "Clearing hint.");
  // The log above still reads the hint, so it is dropped only now. sendClipboardHint() then has
  // nothing to pass on until another hint arrives.
  cachedHint_.reset();
  corv::trace(kTag, 2, "Clearing pasteboard.");
  source_->clearOffered();
}

}  // namespace tp
