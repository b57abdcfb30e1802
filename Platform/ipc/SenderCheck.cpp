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

void BusSenderCheck::lookUpUid(const std::string& sender, Verdict done) {
  try {
    busProxy_->callMethodAsync("GetConnectionUnixUser")
        .onInterface(kBusName)
        .withTimeout(kLookUpTimeout)
        .withArguments(sender)
        .uponReplyInvoke([done](const sdbus::Error* error, uint32_t uid) {
          if (error)
            done(std::nullopt);
          else
            done(uid_t(uid));
        });
  } catch (const sdbus::Error&) {
    done(std::nullopt);
    return;
  }
  if (afterCall_) afterCall_();
}

}  // namespace ipc
