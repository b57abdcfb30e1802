#include "Platform/ipc/SenderCheck.h"

#include <sdbus-c++/sdbus-c++.h>

namespace ipc {

namespace {
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr auto kLookUpTimeout = std::chrono::seconds(10);
}  // namespace

BusSenderCheck::BusSenderCheck(sdbus::IConnection& connection, std::function<void()> afterCall)
    : busProxy_(sdbus::createProxy(connection, kBusName, kBusPath)), afterCall_(std::move(afterCall)) {}

BusSenderCheck::~BusSenderCheck() = default;

void BusSenderCheck::lookUp(const std::string& sender, Verdict done) {
  try {
    busProxy_->callMethodAsync("GetConnectionCredentials")
        .onInterface(kBusName)
        .withTimeout(kLookUpTimeout)
        .withArguments(sender)
        .uponReplyInvoke([done](const sdbus::Error* error, const std::map<std::string, sdbus::Variant>& credentials) {
          const auto user = credentials.find("UnixUserID");
          if (error || user == credentials.end() || user->second.peekValueType() != "u") return done(std::nullopt);
          SenderCredentials found(uid_t(user->second.get<std::uint32_t>()));
          if (const auto process = credentials.find("ProcessID");
              process != credentials.end() && process->second.peekValueType() == "u")
            found.process = pid_t(process->second.get<std::uint32_t>());
          done(found);
        });
  } catch (const sdbus::Error&) {
    done(std::nullopt);
    return;
  }
  if (afterCall_) afterCall_();
}

}  // namespace ipc
