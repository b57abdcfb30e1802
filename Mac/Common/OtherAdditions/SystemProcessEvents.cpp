/*
 * Maps an event id to a logind method through a small table and calls that method over D-Bus. An
 * id outside the table is answered before a connection is opened. Bus errors arrive as exceptions
 * and leave as a status, with the reason traced.
 */
#include "Mac/Common/OtherAdditions/SystemProcessEvents.h"

#include <sdbus-c++/sdbus-c++.h>

#include <memory>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace Utils {

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";

// Pairs an event id with the logind method that carries it out; a further event needs only a new
// table row.
struct SystemAction {
  std::uint32_t eventId;
  const char* logindMethod;
};

// Both restart events restart the machine: the callers have asked the user already.
constexpr SystemAction kSystemActions[] = {
    {corv::kEventRestartDialog, "Reboot"},
    {corv::kEventRestart, "Reboot"},
};

}  // namespace

int MDSendAppleEventToSystemProcess(std::uint32_t eventId, const std::string& systemBusAddress) {
  const SystemAction* action = nullptr;
  for (const auto& candidate : kSystemActions)
    if (candidate.eventId == eventId) action = &candidate;
  if (!action) {
    corv::trace("Untagged", 1, "MDSendAppleEventToSystemProcess: no system action for event 0x%08x", eventId);
    return corv::kEventNotHandled;
  }
  try {
    auto connection = systemBusAddress.empty() ? sdbus::createSystemBusConnection()
                                               : sdbus::createSessionBusConnectionWithAddress(systemBusAddress);
    // The proxy refers to the connection, so it is declared after it and destroyed before it.
    auto logind = sdbus::createProxy(*connection, kLogind, kLogindPath);
    const bool interactive = true;
    // The call waits for logind's reply; a refusal is thrown as sdbus::Error and handled below.
    logind->callMethod(action->logindMethod).onInterface(kLogindManager).withArguments(interactive);
    return 0;
  } catch (const sdbus::Error& error) {
    corv::trace("Untagged", 1, "MDSendAppleEventToSystemProcess: %s failed: %s (%s)", action->logindMethod,
                error.getName().c_str(), error.getMessage().c_str());
    return corv::kEventSendFailed;
  }
}

}  // namespace Utils
