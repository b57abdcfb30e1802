#include "Platform/ipc/SenderCheck.h"

#include <sdbus-c++/sdbus-c++.h>

#include <memory>

namespace ipc {

namespace {
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr auto kLookUpTimeout = std::chrono::seconds(10);
}  // namespace

BusSenderCheck::BusSenderCheck(sdbus::IConnection& connection, std::function<void()> afterCall)
    : busProxy_(sdbus::createProxy(connection, kBusName, kBusPath)), afterCall_(std::move(afterCall)) {}

BusSenderCheck::~BusSenderCheck() = default;

// The user and the process are asked for apart, each a plain number: the answer of
// GetConnectionCredentials is a dictionary of variants, and sdbus-c++ reads variants
// through one bus object it shares between threads without a lock (a race when two
// connections read answers at once). Both answers arrive on this connection's thread.
void BusSenderCheck::lookUp(const std::string& sender, Verdict done) {
  struct Answers {
    std::optional<uid_t> user;
    std::optional<pid_t> process;
    int pending = 2;
    Verdict done;
  };
  auto answers = std::make_shared<Answers>();
  answers->done = std::move(done);
  const auto answered = [answers] {
    if (--answers->pending > 0) return;
    if (!answers->user) return answers->done(std::nullopt);
    SenderCredentials found(*answers->user);
    found.process = answers->process;
    answers->done(found);
  };
  int asked = 0;
  try {
    busProxy_->callMethodAsync("GetConnectionUnixUser")
        .onInterface(kBusName)
        .withTimeout(kLookUpTimeout)
        .withArguments(sender)
        .uponReplyInvoke([answers, answered](const sdbus::Error* error, std::uint32_t uid) {
          if (!error) answers->user = uid_t(uid);
          answered();
        });
    ++asked;
    busProxy_->callMethodAsync("GetConnectionUnixProcessID")
        .onInterface(kBusName)
        .withTimeout(kLookUpTimeout)
        .withArguments(sender)
        .uponReplyInvoke([answers, answered](const sdbus::Error* error, std::uint32_t pid) {
          if (!error) answers->process = pid_t(pid);
          answered();
        });
    ++asked;
  } catch (const sdbus::Error&) {
    // What could not be asked counts as a failed answer; the answers come later, on the
    // connection's loop, never within this call.
    answers->pending = asked;
    if (asked == 0) return answers->done(std::nullopt);
  }
  if (afterCall_) afterCall_();
}

}  // namespace ipc
