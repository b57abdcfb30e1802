#pragma once
// An agent bus whose agent comes and goes as a test says: look-ups find the owner while
// the agent is up, the owner's death (or its silence) runs its watch, and notifications can
// be sent as the owner or as anyone else.

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Mac/PreferencePane/AgentLink/AgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterfaceDelegate.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane::testing {

class ScriptedAgentBus final : public AgentBus {
 public:
  bool speaks = true;
  // The agent holds its name but does not answer: the protocol check times out.
  bool silent = false;
  bool lookUpThrows = false;
  // The protocol check's answer comes later, as the session bus's does: a check asks, and
  // answer() runs the owner's watch, so that the next check gives the answer.
  bool asks = false;
  void answer() {
    answered_ = true;
    tellDeath(watched_);
  }
  int lookUps = 0;
  std::vector<std::string> calls;

  void start(const std::string& owner) { owner_ = owner; }
  void stop() {
    std::string was = owner_.value_or("");
    owner_.reset();
    tellDeath(was);
  }
  // Another agent takes the name as the owner leaves.
  void stopAndStart(const std::string& owner) {
    std::string was = owner_.value_or("");
    owner_ = owner;
    tellDeath(was);
  }
  // The owner keeps its name but let a call go unanswered (set `silent` for the protocol
  // check): it is no longer the current owner until a look-up finds it again.
  void stopAnswering() {
    unanswering_ = owner_;
    tellDeath(owner_.value_or(""));
  }
  // A device notification as `sender` sends it.
  void send(const std::string& sender, const plist::Dictionary& userInfo) {
    if (sender == listenedSender_ && handler_) handler_(userInfo);
  }

  std::optional<std::string> lookUpAgent() override {
    ++lookUps;
    if (lookUpThrows) throw std::runtime_error("bus gone");
    unanswering_.reset();
    return owner_;
  }
  Protocol checkProtocol(const std::string&) override {
    if (silent) throw std::runtime_error("org.freedesktop.DBus.Error.Timeout");
    if (asks && !std::exchange(answered_, false)) return Protocol::kAsked;
    return speaks ? Protocol::kSpoken : Protocol::kNotSpoken;
  }
  bool isCurrentOwner(const std::string& owner) const override {
    return owner_ && *owner_ == owner && unanswering_ != owner;
  }
  void watchOwner(const std::string& owner, std::function<void()> died) override {
    watched_ = owner;
    died_ = std::move(died);
  }
  // The watch's `died`, once.
  void tellDeath(const std::string& was) {
    if (was.empty() || was != watched_ || !died_) return;
    watched_.clear();
    auto died = std::move(died_);
    died_ = nullptr;
    died();
  }
  void call(const std::string& owner, const std::string&, const std::string& method, const Writer&, const Reader&,
            bool) override {
    calls.push_back(method);
    if (!isCurrentOwner(owner)) throw std::runtime_error("org.freedesktop.DBus.Error.ServiceUnknown");
  }
  void listenToDeviceNotificationsFrom(const std::string& sender,
                                       std::function<void(const plist::Dictionary&)> handler) override {
    listenedSender_ = sender;
    handler_ = std::move(handler);
  }

 private:
  std::optional<std::string> owner_;
  std::optional<std::string> unanswering_;
  bool answered_ = false;
  std::string watched_;
  std::function<void()> died_;
  std::string listenedSender_;
  std::function<void(const plist::Dictionary&)> handler_;
};

// Writes down every delegate message, with the time it arrived.
class RecordingLinkDelegate final : public QBUIDaemonInterfaceDelegate {
 public:
  std::vector<std::string> events;
  std::vector<plist::Dictionary> data;
  LinkError error;
  std::function<void()> onLoginItems;

  void proxyDidConnect(const std::shared_ptr<QBDaemonProxy>&) override { events.push_back("connect"); }
  void proxyWasDisconnected() override { events.push_back("disconnect"); }
  void proxyIsWaitingForAgent() override { events.push_back("waiting"); }
  void proxyCouldNotConnectLoginItemsNotification() override {
    events.push_back("loginItems");
    if (onLoginItems) onLoginItems();
  }
  void proxyCouldNotConnectWithError(const LinkError& e) override {
    events.push_back("gaveUp");
    error = e;
  }
  void dataFromDaemon(const plist::Dictionary& d) override {
    events.push_back("data");
    data.push_back(d);
  }
  size_t count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
};

// Collects the pane's log lines while it lives.
class CapturedLog {
 public:
  struct Line {
    std::string tag;
    unsigned level;
    std::string text;
  };
  CapturedLog() {
    setPaneLogSink([this](const std::string& tag, unsigned level, const std::string& text) {
      lines.push_back({tag, level, text});
    });
  }
  ~CapturedLog() { setPaneLogSink({}); }
  bool has(unsigned level, const std::string& part) const {
    for (const auto& l : lines)
      if (l.level == level && l.text.find(part) != std::string::npos) return true;
    return false;
  }
  size_t countOf(const std::string& part) const {
    size_t n = 0;
    for (const auto& l : lines) n += l.text.find(part) != std::string::npos;
    return n;
  }
  std::vector<Line> lines;
};

}  // namespace prefpane::testing
