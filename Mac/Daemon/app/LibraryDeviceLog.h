#pragma once
// Tells the user, in the agent's log, which devices the device library finds and loses.
// Subscribing starts the library's bus connection, so the agent finds devices from its
// start. The watch ends when the object goes (later events are dropped).

#include <memory>

namespace vurov {
class CVurov;
}

namespace agent {

class LibraryDeviceLog {
 public:
  explicit LibraryDeviceLog(vurov::CVurov& library);
  ~LibraryDeviceLog();
  LibraryDeviceLog(const LibraryDeviceLog&) = delete;
  LibraryDeviceLog& operator=(const LibraryDeviceLog&) = delete;

 private:
  class Watch;
  std::shared_ptr<Watch> watch_;
};

}  // namespace agent
