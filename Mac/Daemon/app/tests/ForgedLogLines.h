#pragma once
// Texts by which a caller could forge lines of the agent's log, every method of a running
// agent that takes text (as the agent describes its own objects on the bus, so a method
// added later is covered too) called with them, and the check of the log that follows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ipc/tests/BusMethodList.h"
#include "Platform/ipc/tests/HostileArguments.h"

namespace agent::testing {

// A line of the agent's log as a caller would forge it, and texts that would put it at the
// start of a line of its own: a line break (also with a carriage return before it), a
// carriage return alone, terminal escapes that move up and erase a line, a Unicode line
// separator, a tab, the delete character and an escape that sets the terminal's title.
inline const std::string kForgedLine = "07:00:00 CorvMgrDaemon [Application] FORGED";
struct Forgery {
  const char* name;
  std::string text;
};
inline const std::vector<Forgery> kForgeries = {
    {"line feed", "a\n" + kForgedLine},
    {"carriage return and line feed", "a\r\n" + kForgedLine},
    {"carriage return", "a\r" + kForgedLine},
    {"escapes erasing the line above", "a\n\x1b[1A\x1b[2K" + kForgedLine},
    {"line separator", "a\xe2\x80\xa8" + kForgedLine},
    {"tab, delete and a title escape before a line feed", "a\t\x7f\x1b]0;title\x07\n" + kForgedLine},
};

// A method of one of the agent's connections.
using ConnectionMethod = std::pair<std::string, ipc::testing::ListedBusMethod>;

// Every method that takes text of every connection the process `pid` holds on the bus.
inline std::vector<ConnectionMethod> textMethodsOf(sdbus::IConnection& caller, pid_t pid) {
  auto bus = sdbus::createProxy(caller, "org.freedesktop.DBus", "/org/freedesktop/DBus");
  std::vector<std::string> names;
  bus->callMethod("ListNames").onInterface("org.freedesktop.DBus").storeResultsTo(names);
  std::vector<ConnectionMethod> methods;
  for (const auto& name : names) {
    if (name.empty() || name[0] != ':') continue;
    std::uint32_t owner = 0;
    bus->callMethod("GetConnectionUnixProcessID").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(owner);
    if (pid_t(owner) != pid) continue;
    for (auto& method : ipc::testing::listBusMethods(caller, name))
      if (ipc::testing::carriesText(method.inSignature)) methods.emplace_back(name, std::move(method));
  }
  return methods;
}

// Calls each method with each forgery, once for each list of numbers (HostileArguments);
// fails the test for an answer that says a call never reached its method.
inline void callWithEveryForgery(sdbus::IConnection& caller, const std::vector<ConnectionMethod>& methods,
                                 const std::vector<std::vector<std::uint32_t>>& numbers,
                                 std::chrono::seconds timeout) {
  const std::set<std::string> kUnreached = {
      "org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.UnknownObject",
      "org.freedesktop.DBus.Error.InvalidSignature", "org.freedesktop.DBus.Error.NoReply",
      "org.freedesktop.DBus.Error.Timeout"};
  for (const auto& forgery : kForgeries)
    for (const auto& round : numbers)
      for (const auto& [connection, method] : methods) {
        SCOPED_TRACE(std::string(forgery.name) + ": " + connection + " " + method.path + " " + method.interface + "." +
                     method.name);
        const ipc::testing::HostileArguments arguments{forgery.text, round, round.size() > 1};
        auto proxy = sdbus::createProxy(caller, connection, method.path);
        auto call = proxy->createMethodCall(method.interface, method.name);
        arguments.write(call, method.inSignature);
        try {
          proxy->callMethod(call, std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
        } catch (const sdbus::Error& error) {
          EXPECT_EQ(kUnreached.count(error.getName()), 0u) << error.getName() << ": " << error.getMessage();
        }
      }
}

// Fails the test for each line of the log that starts with the forged line, holds a control
// character, or is not one of the agent's own.
inline void expectOnlyTheAgentsOwnLines(const std::string& log) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.rfind(kForgedLine, 0), 0u) << line;
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; }))
        << line;
    EXPECT_THAT(line, ::testing::MatchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9] CorvMgrDaemon \\[[^]]+\\] .*"));
  }
}

}  // namespace agent::testing
