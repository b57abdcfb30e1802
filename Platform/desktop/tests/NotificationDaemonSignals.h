#pragma once
// Signals of the desktop's notification service for tests against python3-dbusmock's
// notification daemon: sent by the mock that owns the service's name, or by a program
// that does not (dbus-send, a sender of its own).

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace desktop::testing {

inline void emitFromNotificationDaemon(ipc::testing::DbusMockTemplate& daemon, const char* signal,
                                       const std::string& signature, std::vector<sdbus::Variant> args) {
  auto mock = sdbus::createProxy(daemon.connection(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications");
  mock->callMethod("EmitSignal")
      .onInterface("org.freedesktop.DBus.Mock")
      .withArguments("org.freedesktop.Notifications", signal, signature, args);
}

// ActionInvoked for notice `id` from a sender other than the service.
inline void emitActionFromForeignSender(const std::string& busAddress, std::uint32_t id, const std::string& action) {
  const std::string bus = "--bus=" + busAddress;
  const std::string idArg = "uint32:" + std::to_string(id), actionArg = "string:" + action;
  std::vector<const char*> argv{"dbus-send",   bus.c_str(),   "--type=signal", "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications.ActionInvoked", idArg.c_str(), actionArg.c_str(),
                                nullptr};
  pid_t pid = 0;
  ASSERT_EQ(corv::testing::spawnpTied(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace desktop::testing
