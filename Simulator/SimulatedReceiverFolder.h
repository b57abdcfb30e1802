#pragma once
// Serves a simulated receiver to other processes through the device folder named by
// CORV_SIM_HID_DIR (README.md, "Devices served by another process"): writes the
// descriptor "<name>.json" (to a temporary name, then renamed), binds the listening
// SOCK_SEQPACKET socket "<name>.sock" last, and serves every accepted connection with a
// SimulatedReceiverLink. Removing the server removes both files. A device on its own cable
// is served the same way, each connection by a SimulatedDevice over its model.
//
// Lives on one run loop (the caller runs it).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/RunLoop.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/SimulatedReceiverLink.h"

namespace sim {

class SimulatedReceiverFolder {
 public:
  // Null, with *error, when the files cannot be made.
  static std::unique_ptr<SimulatedReceiverFolder> serve(runloop::RunLoop& loop, const std::string& folder,
                                                        const std::string& name, hid::DeviceInfo info,
                                                        std::shared_ptr<SimulatedReceiver> receiver,
                                                        std::string* error = nullptr);
  // A corded device (`info` as sim::usbDevice gives it) answering through `model`.
  static std::unique_ptr<SimulatedReceiverFolder> serveCorded(runloop::RunLoop& loop, const std::string& folder,
                                                              const std::string& name, hid::DeviceInfo info,
                                                              std::shared_ptr<VextorDevice> model,
                                                              std::string* error = nullptr);
  ~SimulatedReceiverFolder();
  SimulatedReceiverFolder(const SimulatedReceiverFolder&) = delete;
  SimulatedReceiverFolder& operator=(const SimulatedReceiverFolder&) = delete;

  // The link of the newest connection, or null before the first connection. Every host
  // connected at the same time is served: each gets the answers to its own requests and
  // to the others', and every notification, as readers of one hidraw node do.
  SimulatedReceiverLink* link();
  // A corded device's newest connection, or null before the first one.
  SimulatedDevice* deviceLink();
  std::string socketPath() const { return socketPath_; }
  std::string descriptorPath() const { return descriptorPath_; }

  // The descriptor's JSON text for `info` (the path key only when it is not "sim:<name>").
  static std::string descriptorJson(const hid::DeviceInfo& info, const std::string& name);

 private:
  SimulatedReceiverFolder(runloop::RunLoop& loop, std::shared_ptr<SimulatedReceiver> receiver);
  // Writes the descriptor and listens on the socket; false, with *error, when it cannot.
  static bool listen(SimulatedReceiverFolder& server, const std::string& folder, const std::string& name,
                     const hid::DeviceInfo& info, std::string* error);
  void onAcceptable();

  runloop::RunLoop& loop_;
  std::shared_ptr<SimulatedReceiver> receiver_;
  std::string socketPath_;
  std::string descriptorPath_;
  hid::UniqueFd listener_;
  runloop::SourceRef acceptSource_;
  std::vector<std::unique_ptr<SimulatedReceiverLink>> links_;
  std::shared_ptr<VextorDevice> corded_;
  std::vector<std::unique_ptr<SimulatedDevice>> cordedLinks_;
};

}  // namespace sim
