#pragma once
// /dev/uhid in the simulated mode: the host writes its clones' events to one end of a
// socket pair as it would to the kernel; the other end is read here on the host's loop
// and each event becomes one JSON line of a record file:
//   {"event":"create","name":"…","phys":"corv-clone:0005:…","uniq":"…","bus":5,"vendor":11145,"product":45069,"descriptorSize":34}
//   {"event":"input","phys":"corv-clone:0005:…","report":"0201000000"}
//   {"event":"destroy","phys":"corv-clone:0005:…"}
// An event that does not decode is recorded as {"event":"invalid","why":"…"}. The file is
// appended to, never through a symbolic link, and made with mode 0600. The clones' input
// reports also reach the simulated system's caps lock.

#include <memory>
#include <string>
#include <vector>

#include "CorvBrivelDriver/host/SimulatedCapsLock.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/RunLoop.h"

namespace driverhost {

class SimulatedUhid {
 public:
  // Null, with *error, when the record file cannot be opened. A record that fails is said
  // in `log`, which outlives the object.
  static std::unique_ptr<SimulatedUhid> open(runloop::RunLoop& loop, const std::string& recordPath,
                                             SimulatedCapsLock& capsLock, corvdrv::DriverLog& log, std::string* error);
  ~SimulatedUhid();
  SimulatedUhid(const SimulatedUhid&) = delete;
  SimulatedUhid& operator=(const SimulatedUhid&) = delete;

  // A new opening of the device: the host's end, or invalid with *error.
  hid::UniqueFd openDevice(std::string* error);

 private:
  struct Opening;

  SimulatedUhid(runloop::RunLoop& loop, hid::UniqueFd record, SimulatedCapsLock& capsLock, corvdrv::DriverLog& log);
  void onEvents(Opening& opening);
  void record(const std::string& line);

  runloop::RunLoop& loop_;
  hid::UniqueFd record_;
  SimulatedCapsLock& capsLock_;
  corvdrv::DriverLog& log_;
  std::vector<std::unique_ptr<Opening>> openings_;
  bool recordFailureLogged_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace driverhost
