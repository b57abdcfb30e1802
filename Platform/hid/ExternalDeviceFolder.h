#pragma once
// Devices served by other processes, plugged into a SimulatedBackend through a
// folder (named by the environment variable CORV_SIM_HID_DIR). A device is a pair of
// files: "<name>.sock", a listening SOCK_SEQPACKET socket (one packet per report),
// and "<name>.json", its descriptor (ExternalDescriptor.h). It arrives when both
// exist and its server, running as the same user, accepts the connection; it
// leaves when the server closes the connection or either file goes. A socket that
// refuses the connection (its server has bound it but is not listening yet) is tried
// again after 10 ms, then after twice as long each time up to a second, for as long
// as both files are there.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "Platform/hid/SimulatedBackend.h"
#include "Platform/hid/UniqueFd.h"

namespace hid {

inline constexpr const char* kSimHidDirVariable = "CORV_SIM_HID_DIR";

class ExternalDeviceFolder {
 public:
  ExternalDeviceFolder(SimulatedBackend& backend, std::string folder);
  ~ExternalDeviceFolder();  // detaches the devices it attached
  ExternalDeviceFolder(const ExternalDeviceFolder&) = delete;
  ExternalDeviceFolder& operator=(const ExternalDeviceFolder&) = delete;

  // The folder named by CORV_SIM_HID_DIR, if set and not empty.
  static std::optional<std::string> folderFromEnvironment();

  // Only devices whose descriptor `wanted` accepts are connected to; the others are left to
  // the processes that want them (a server may serve one connection at a time). Set before
  // start().
  using Filter = std::function<bool(const DeviceInfo&)>;
  void setFilter(Filter wanted) { wanted_ = std::move(wanted); }

  // Starts watching and attaches the devices present. False when the folder cannot
  // be watched.
  bool start();
  // Readable while changes wait; the owner calls dispatch() on its loop then.
  int fd() const { return epoll_.get(); }
  void dispatch();

 private:
  struct Device {
    std::string path;    // the device's path in the backend
    UniqueFd watch;      // a descriptor of the connection, watched for hang-up
  };

  enum class Connection { Made, Refused, Failed };

  void rescan();
  Connection connect(const std::string& name);
  void remove(const std::string& name);
  void retryRefused();
  void armRetry();

  SimulatedBackend& backend_;
  std::string folder_;
  UniqueFd inotify_;
  UniqueFd epoll_;
  UniqueFd retryTimer_;  // a timerfd, armed while a device's socket refuses connections
  std::map<std::string, Device> devices_;
  std::set<std::string> refused_;  // names whose socket refused the last connection
  std::chrono::milliseconds retryDelay_;
  Filter wanted_;
};

}  // namespace hid
