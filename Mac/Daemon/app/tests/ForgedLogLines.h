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
// separator, the C1 next-line control, a tab, the delete character and an escape that sets
// the terminal's title.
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
    {"next line (C1)", "a\xc2\x85" + kForgedLine},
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
    // A connection may close between the listing and its reading (the agent opens short
    // ones for single questions): one that is gone has no methods to call.
    try {
      std::uint32_t owner = 0;
      bus->callMethod("GetConnectionUnixProcessID")
          .onInterface("org.freedesktop.DBus")
          .withArguments(name)
          .storeResultsTo(owner);
      if (pid_t(owner) != pid) continue;
      for (auto& method : ipc::testing::listBusMethods(caller, name))
        if (ipc::testing::carriesText(method.inSignature)) methods.emplace_back(name, std::move(method));
    } catch (const sdbus::Error&) {
      bool present = false;
      bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(present);
      if (present) throw;
    }
  }
  return methods;
}

// Calls each method with each forgery, once for each list of numbers (HostileArguments);
// fails the test for an answer that says a call never reached its method.
inline void callWithEveryForgery(sdbus::IConnection& caller, const std::vector<ConnectionMethod>& methods,
                                 const std::vector<std::vector<std::uint32_t>>& numbers,
                                 std::chrono::milliseconds timeout) {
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

// Whether a line holds nothing that would not print: no control character (C0, delete or
// C1), no line or paragraph separator, and only valid UTF-8.
inline bool printableLine(const std::string& line) {
  for (std::size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7f) return false;
      ++i;
      continue;
    }
    const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
    if (length == 0 || byte > 0xf4 || i + length > line.size()) return false;
    std::uint32_t code = byte & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(line[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = code << 6 | (next & 0x3f);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    if (code <= 0x9f || code == 0x2028 || code == 0x2029) return false;
    i += length;
  }
  return true;
}

// Wherever the forged line stands in one of the agent's lines, the escaped end of the
// caller's text leads to it: an escape (the log's \xNN, or a description's \n) starts at
// most a few characters before it ("\x0a", "\x1b[2K"), behind the line's own start.
inline bool forgedTextOnlyAfterAnEscape(const std::string& line) {
  const auto prefixEnd = line.find("] ");
  for (auto at = line.find(kForgedLine); at != std::string::npos; at = line.find(kForgedLine, at + 1)) {
    const auto escape = line.rfind('\\', at);
    if (prefixEnd == std::string::npos || escape == std::string::npos || escape < prefixEnd || at - escape > 8)
      return false;
  }
  return true;
}

// Fails the test for each line of the log that holds the forged line other than after an
// escaped text, holds what would not print, or is not one of the agent's own.
inline void expectOnlyTheAgentsOwnLines(const std::string& log) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(forgedTextOnlyAfterAnEscape(line)) << line;
    EXPECT_TRUE(printableLine(line)) << line;
    EXPECT_THAT(line, ::testing::MatchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9] CorvMgrDaemon \\[[^]]+\\] .*"));
  }
}

}  // namespace agent::testing
