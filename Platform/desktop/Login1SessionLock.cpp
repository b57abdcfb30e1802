#include "Platform/desktop/Login1SessionLock.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>
#include <cstdlib>

namespace desktop {
namespace {
constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSession = "org.freedesktop.login1.Session";
constexpr std::chrono::microseconds kReplyTime = std::chrono::seconds(2);
}  // namespace

bool Login1SessionLock::lock() {
  try {
    auto connection = address_.empty() ? sdbus::createSystemBusConnection()
                                       : sdbus::createSessionBusConnectionWithAddress(address_);
    std::string id = sessionId_;
    if (id.empty()) {
      const char* env = std::getenv("XDG_SESSION_ID");
      id = env && *env ? env : "auto";
    }
    auto manager = sdbus::createProxy(*connection, kService, "/org/freedesktop/login1");
    sdbus::ObjectPath sessionPath;
    manager->callMethod("GetSession").onInterface(kManager).withTimeout(kReplyTime).withArguments(id).storeResultsTo(
        sessionPath);
    auto session = sdbus::createProxy(*connection, kService, sessionPath);
    session->callMethod("Lock").onInterface(kSession).withTimeout(kReplyTime);
    return true;
  } catch (const sdbus::Error& e) {
    std::fprintf(stderr, "session lock: logind refused or is missing: %s\n", e.what());
    return false;
  }
}

}  // namespace desktop
