// Restart requests against python3-dbusmock's logind template on a private bus.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/SystemProcessEvents.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace {

using ipc::testing::DbusMockTemplate;
using ipc::testing::PrivateBus;

// The calls dbusmock recorded for one method, with their arguments.
std::vector<std::vector<sdbus::Variant>> callsOf(DbusMockTemplate& logind, const std::string& method) {
  auto mock = sdbus::createProxy(logind.connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
  std::vector<sdbus::Struct<std::uint64_t, std::vector<sdbus::Variant>>> calls;  // (time, arguments)
  mock->callMethod("GetMethodCalls").onInterface("org.freedesktop.DBus.Mock").withArguments(method).storeResultsTo(calls);
  std::vector<std::vector<sdbus::Variant>> arguments;
  for (const auto& call : calls) arguments.push_back(call.get<1>());
  return arguments;
}

TEST(SystemProcessEvents, RestartEventsAskLogindToRebootInteractively) {
  if (auto why = DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  PrivateBus bus;
  DbusMockTemplate logind(bus.address(), "logind");
  ASSERT_TRUE(logind.waitForName("org.freedesktop.login1"));

  EXPECT_EQ(Utils::MDSendAppleEventToSystemProcess(corv::kEventRestartDialog, bus.address()), 0);
  EXPECT_EQ(Utils::MDSendAppleEventToSystemProcess(corv::kEventRestart, bus.address()), 0);
  auto calls = callsOf(logind, "Reboot");
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& arguments : calls) {
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_TRUE(arguments[0].get<bool>());
  }
  EXPECT_TRUE(callsOf(logind, "PowerOff").empty());
}

TEST(SystemProcessEvents, OtherEventsAndAMissingLogindAreReported) {
  if (auto why = PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  PrivateBus bus;
  EXPECT_EQ(corv::kEventRestartDialog, 0x72727374u);  // 'rrst'
  EXPECT_EQ(Utils::MDSendAppleEventToSystemProcess(corv::fourCharCode("quit"), bus.address()), corv::kEventNotHandled);
  EXPECT_EQ(Utils::MDSendAppleEventToSystemProcess(corv::kEventRestartDialog, bus.address()), corv::kEventSendFailed);
}

}  // namespace
