#pragma once
// The notices python3-dbusmock's notification daemon was asked to show (its Notify calls),
// oldest first.

#include <string>
#include <vector>

#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/MockCalls.h"

namespace desktop::testing {

struct RequestedNotice {
  std::string summary, body;
  std::vector<std::string> actions;
  bool operator==(const RequestedNotice&) const = default;
};

inline std::vector<RequestedNotice> requestedNotices(ipc::testing::DbusMockTemplate& daemon) {
  std::vector<RequestedNotice> out;
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  for (const auto& args : ipc::testing::recordedCallsOf(daemon, "org.freedesktop.Notifications",
                                                        "/org/freedesktop/Notifications", "Notify"))
    out.push_back({args.at(3).get<std::string>(), args.at(4).get<std::string>(),
                   args.at(5).get<std::vector<std::string>>()});
  return out;
}

}  // namespace desktop::testing
