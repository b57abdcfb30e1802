#pragma once
// Where the event service of a HID device is found: the driver host's socket folder, named
// by driver and device (CorvBrivelDriver/host/DriverHostMessages.h). A device is served when a socket
// for its hid id exists there and a host listens on it (a killed host leaves its sockets
// behind); the socket's driver name says which driver serves it.

#include <map>
#include <memory>
#include <string>

#include "Mac/Driver/SocketEventService.h"
#include "Mac/Driver/UserClient.h"

namespace driverclient {

class EventServiceDirectory {
 public:
  virtual ~EventServiceDirectory() = default;
  // The event service of the device, or null when no driver serves it.
  virtual std::shared_ptr<EventService> findEventService(const std::string& hidId) = 0;
};

class SocketEventServiceDirectory final : public EventServiceDirectory {
 public:
  SocketEventServiceDirectory(runloop::RunLoop& loop, std::string folder, SocketEventService::Options options);
  std::shared_ptr<EventService> findEventService(const std::string& hidId) override;

 private:
  runloop::RunLoop& loop_;
  std::string folder_;
  SocketEventService::Options options_;
};

class FakeEventServiceDirectory final : public EventServiceDirectory {
 public:
  std::shared_ptr<EventService> findEventService(const std::string& hidId) override {
    ++lookups_;
    const auto found = services_.find(hidId);
    return found == services_.end() ? nullptr : found->second;
  }
  void serve(const std::string& hidId, std::shared_ptr<EventService> service) { services_[hidId] = std::move(service); }
  void withdraw(const std::string& hidId) { services_.erase(hidId); }
  int lookups() const { return lookups_; }

 private:
  std::map<std::string, std::shared_ptr<EventService>> services_;
  int lookups_ = 0;
};

}  // namespace driverclient
