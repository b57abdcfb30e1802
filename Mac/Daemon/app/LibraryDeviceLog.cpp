/*
 * Logs the devices that the library reports as arriving or leaving. The constructor subscribes a
 * shared Watch to the library's arrival producer, and the reports reach it through an immediate
 * executor.
 */
#include "Mac/Daemon/app/LibraryDeviceLog.h"

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/devices/DeviceLines.h"

namespace agent {

class LibraryDeviceLog::Watch : public vurov::Subscriber<vurov::IIDeviceManager::ArrivalRemoval> {
 public:
  // A device that comes and goes as fast as it can is a line a minute of each.
  void onDeviceArrival(std::shared_ptr<vurov::IDevice> device) override {
    const DeviceLineScope lines(device);
    if (device) agentLog("Devices", 2, "device arrived: pid 0x%04x at %s", device->pid(), device->path().c_str());
  }
  void onDeviceRemoval(std::shared_ptr<vurov::IDevice> device) override {
    const DeviceLineScope lines(device);
    if (device) agentLog("Devices", 2, "device left: pid 0x%04x at %s", device->pid(), device->path().c_str());
  }
};

LibraryDeviceLog::LibraryDeviceLog(vurov::CVurov& library) : watch_(std::make_shared<Watch>()) {
  // The executor holds the watch weakly, so letting go of watch_ is what ends the reports. A
  // library that converts to a null producer leaves this object idle, with one line in the log.
  if (auto producer = std::shared_ptr<vurov::Producer<vurov::IIDeviceManager::ArrivalRemoval>>(library))
    watch_->subscribe(producer, vurov::weak_executor(vurov::immediate(), watch_));
  else
    agentLog("Devices", 1, "the device library is not available: no devices will be found");
}

LibraryDeviceLog::~LibraryDeviceLog() = default;

}  // namespace agent
