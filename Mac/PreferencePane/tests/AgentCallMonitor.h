#pragma once
// The calls made to the agent's settings interface on a bus, as dbus-monitor writes them
// (each call's header line ending in its member, its arguments on the lines below), for
// process tests that wait until the window has asked the agent something.

#include <iterator>
#include <regex>
#include <string>

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {

inline constexpr const char* kBusMonitor = "/usr/bin/dbus-monitor";

class AgentCallMonitor {
 public:
  AgentCallMonitor(const std::string& address, const fs::path& output)
      : output_(output),
        process_({kBusMonitor, "--address", address,
                  "type='method_call',interface='" + std::string(ipc::DaemonAccessClient::kInterface) + "'"},
                 {}, output) {}

  // Whether it watches: it has seen a call the test made itself (within the guard).
  bool watching(ipc::DaemonAccessClient& client) {
    return process_.running() && waitFor([&] {
             client.getDaemonVersion();
             return calls(0, "getDaemonVersion") > 0;
           });
  }
  // Where its record ends now: the place later calls are counted from.
  std::size_t mark() const { return readText(output_).size(); }
  // How many calls of `member` (whose first argument is `firstArgument`, when given) it has
  // seen since `from`.
  std::size_t calls(std::size_t from, const std::string& member, std::optional<std::uint32_t> firstArgument = {}) const {
    const std::string text = since(from);
    const std::regex call("member=" + member + "\\n" +
                          (firstArgument ? "\\s+uint32 " + std::to_string(*firstArgument) + "\\n" : std::string()));
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), call), std::sregex_iterator()));
  }
  // The first call since `from`: its member and its first argument's text ("uint32 176176"),
  // or nullopt while there is none.
  std::optional<std::pair<std::string, std::string>> firstCall(std::size_t from) const {
    const std::string text = since(from);
    static const std::regex call("member=(\\w+)\\n(?:[ \\t]+([^\\n]*)\\n)?");
    std::smatch found;
    if (!std::regex_search(text, found, call)) return std::nullopt;
    return std::make_pair(found[1].str(), found[2].str());
  }
  std::string since(std::size_t from) const {
    const std::string text = readText(output_);
    return from < text.size() ? text.substr(from) : std::string();
  }

 private:
  fs::path output_;
  DesktopProcess process_;
};

}  // namespace prefpane::testing
