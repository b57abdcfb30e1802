#pragma once
// Screenshots through xdg-desktop-portal's Screenshot interface on the session bus. Every
// call is asynchronous: the request object's Response is awaited on the connection's loop
// (subscribed before the call, at the path the portal derives from our bus name and a
// token of ours), and only Responses from the portal's owner count. A portal that is
// missing or fails answers kUnavailable.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Platform/desktop/Screenshots.h"

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus

namespace desktop {

class PortalScreenshots : public Screenshots {
 public:
  // `afterCall` runs after each call is sent (the connection driver's refresh).
  PortalScreenshots(sdbus::IConnection& connection, std::function<void()> afterCall);
  ~PortalScreenshots() override;

  void take(bool interactive, Done done) override;

  // A file URI as a local path; empty for anything but a local file.
  static std::string localPathOfUri(const std::string& uri);

 private:
  struct Request;
  void finish(std::uint64_t id, Outcome outcome, const std::string& file);

  sdbus::IConnection& connection_;
  std::function<void()> afterCall_;
  std::unique_ptr<sdbus::IProxy> portal_;
  std::uint64_t lastId_ = 0;
  std::map<std::uint64_t, std::unique_ptr<Request>> requests_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace desktop
