#pragma once
// What the agent link tells its delegates; each method is optional (does nothing here).

#include <memory>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class QBDaemonProxy;

// The error of a link that gave up: domain and code.
struct LinkError {
  std::string domain;
  int code = 0;
};

class QBUIDaemonInterfaceDelegate {
 public:
  virtual ~QBUIDaemonInterfaceDelegate() = default;
  virtual void proxyDidConnect(const std::shared_ptr<QBDaemonProxy>&) {}
  virtual void proxyWasDisconnected() {}
  // The agent holds its name but does not answer; the link keeps trying.
  virtual void proxyIsWaitingForAgent() {}
  virtual void proxyCouldNotConnectLoginItemsNotification() {}
  virtual void proxyCouldNotConnectWithError(const LinkError&) {}
  virtual void dataFromDaemon(const plist::Dictionary&) {}
};

}  // namespace prefpane
