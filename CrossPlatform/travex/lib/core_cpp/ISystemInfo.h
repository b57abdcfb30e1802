#pragma once
// What the cross-computer feature asks about the computer it runs on: the system and its
// version, host and user names, the pointer and the displays. Every answer is asked anew.

#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/MonitorInfo.h"
#include "CrossPlatform/travex/lib/core_cpp/Point.h"
#include "CrossPlatform/travex/lib/core_cpp/Version.h"

namespace corvane {

class ISystemInfo {
 public:
  // No events of its own: subscribers receive nothing.
  class Events {
   public:
    virtual ~Events() = default;
  };

  virtual ~ISystemInfo() = default;
  virtual int OSType() const = 0;
  virtual Version OSVersion() const = 0;
  virtual std::string HostName() const = 0;
  virtual std::string CurrentUserName() const = 0;
  virtual Point CursorPos() const = 0;
  virtual MonitorInfo GetMainMonitor() const = 0;
  virtual MonitorInfo GetMonitor(const Point& point) = 0;
  virtual std::vector<MonitorInfo> GetMonitors() = 0;
};

}  // namespace corvane
