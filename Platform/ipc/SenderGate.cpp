#include "Platform/ipc/SenderGate.h"

#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

namespace ipc {

namespace {
constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
constexpr const char* kFailed = "org.freedesktop.DBus.Error.Failed";
// Remembered senders; past this the cache starts again (unique names are never reused).
constexpr size_t kMaxRememberedSenders = 4096;
}  // namespace

struct SenderGate::Waiting {
  sdbus::MethodCall call;
  std::string name;
  Serve serve;
};

SenderGate::SenderGate(sdbus::IConnection& connection, uid_t acceptedUid, std::unique_ptr<SenderCheck> senderCheck,
                       std::function<void()> afterSend, Log log, RefusalLog::Clock clock)
    : acceptedUid_(acceptedUid),
      senderCheck_(std::move(senderCheck)),
      afterSend_(std::move(afterSend)),
      reach_(std::make_unique<BusReach>(connection, afterSend_)),
      log_(std::move(log)),
      refusals_(
          "calls",
          [this](const std::string& line) {
            if (log_) log_(1, line);
          },
          clock),
      servedOnTrust_(
          "calls",
          [this](const std::string& line) {
            if (log_) log_(2, line);
          },
          std::move(clock), "served") {}

SenderGate::~SenderGate() {
  // The calls still waiting for their sender's check are answered (each with an error)
  // only once no look-up can reach this gate any more: answering pumps the bus, which
  // would otherwise hand a pending look-up's answer to a map being torn down.
  senderCheck_.reset();
  reach_.reset();
  auto unanswered = std::move(waiting_);
  waiting_.clear();
  for (auto& [sender, calls] : unanswered)
    for (auto& waiting : calls) answerWithError(waiting.call, kFailed, "the call was not answered");
}

void SenderGate::admit(const sdbus::MethodCall& call, const std::string& name, Serve serve) {
  const std::string sender = call.getSender();
  if (auto known = senderUids_.find(sender); known != senderUids_.end()) {
    if (auto refusal = refusalFor(known->second))
      refuse(call, name, known->second, *refusal);
    else
      serve(call);
    return;
  }
  auto& queue = waiting_[sender];
  queue.push_back({call, name, std::move(serve)});
  if (queue.size() > 1) return;  // a look-up is under way
  senderCheck_->lookUp(sender, [this, sender](std::optional<SenderCredentials> credentials) {
    verdict(sender, credentials ? std::optional(credentials->uid) : std::nullopt);
  });
}

std::optional<std::string> SenderGate::refusalFor(uid_t uid) const {
  if (uid == acceptedUid_) return std::nullopt;
  return "its connection is of user " + std::to_string(uid) + ", not of user " + std::to_string(acceptedUid_);
}

void SenderGate::verdict(const std::string& sender, std::optional<uid_t> uid) {
  if (uid) {
    // Only answers are remembered: a failed look-up is asked again for the next call.
    if (senderUids_.size() >= kMaxRememberedSenders) senderUids_.clear();
    senderUids_[sender] = *uid;
    return settle(sender, uid, refusalFor(*uid));
  }
  if (acceptedUid_ != ::geteuid())
    return settle(sender, uid, "the bus cannot tell its user (it may have left the bus)");
  reach_->whenTold([this, sender] {
    const auto reach = reach_->answer();
    std::optional<std::string> refusal;
    if (!reach.onlyThisUser) refusal = "the bus cannot tell its user (it may have left the bus) and " + reach.why;
    settle(sender, std::nullopt, refusal);
  });
}

void SenderGate::settle(const std::string& sender, std::optional<uid_t> uid,
                        const std::optional<std::string>& refusal) {
  auto node = waiting_.extract(sender);
  if (node.empty()) return;
  for (auto& waiting : node.mapped()) {
    if (refusal) {
      refuse(waiting.call, waiting.name, uid, *refusal);
      continue;
    }
    // Short-lived callers each have a name of their own: one kind per method.
    if (!uid)
      servedOnTrust_.happened("of " + waiting.name + " from " + RefusalLog::user(uid), [&] {
        return "served " + waiting.name + " from " + sender +
               ", whose user the bus cannot tell (it may have left the bus): only this user reaches the bus";
      });
    waiting.serve(waiting.call);
  }
}

void SenderGate::refuse(const sdbus::MethodCall& call, const std::string& name, std::optional<uid_t> uid,
                        const std::string& why) {
  ++refused_;
  const std::string sender = call.getSender();
  // A user's connections share one count: opening a connection a call costs no line more.
  refusals_.refused("of " + name + " from " + RefusalLog::user(uid),
                    [&] { return "refused " + name + " from " + sender + ": " + why; });
  answerWithError(call, kAccessDenied, "calls are accepted from the same user only");
}

void SenderGate::answerWithError(const sdbus::MethodCall& call, const std::string& errorName,
                                 const std::string& text) {
  if (call.doesntExpectReply()) return;
  try {
    call.createErrorReply(sdbus::Error(errorName, text)).send();
  } catch (const sdbus::Error&) {
    return;  // the bus is gone: nobody waits for the answer
  }
  if (afterSend_) afterSend_();
}

}  // namespace ipc
