#pragma once
// The setup passes of one device object, one at a time, none of them holding the loop they
// run on (the device object's main loop, handed when they are made). A pass (the
// connection pass, or a settings setup that comes while one runs) runs on that loop on a
// stack of its own: where it waits for the device library, it gives
// the loop back (the library's cooperative wait), the loop serves the bus, its signals and
// the other devices meanwhile, and the library's answer resumes the pass on the loop. So
// everything a pass touches is still touched on the loop's thread only.
//
// Order: a pass requested while another runs waits for it. Connection passes coalesce: a
// repeat while one waits only updates the waiting one, and a connection that lost the
// device's settings owes a full setup until a connection pass ran to its end. cancel()
// (the device disconnected or is removed) fails the running pass's remaining waits at once
// (RequestCancelled), runs it to its end before returning, and drops the waiting passes:
// nothing of a pass runs after the device object is gone. A connection pass in which the
// device did not take a request (Busy through the library's tries, or no answer) runs again
// as a full setup after a delay that doubles each time, until the device takes its setup
// or disconnects.
//
// Each live device object's passes are found by the object's address (of, existing): made
// at the first connection, forgotten (cancelled first) at the object's removal.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace runloop {
class RunLoop;
}

class DeviceSetupPasses {
 public:
  using Pass = std::function<void()>;
  using ConnectionPass = std::function<void(bool settingsRetained)>;

  // Main loop: the passes of the device object at `device`, made named `name` on `loop`
  // (which outlives them) if none are.
  static DeviceSetupPasses& of(const void* device, const std::string& name, runloop::RunLoop& loop);
  // Main loop: the device object's passes, or null.
  static DeviceSetupPasses* existing(const void* device);
  // Main loop: cancels the object's passes and lets them go.
  static void forget(const void* device);
  // Main loop: whether a pass of any device object runs (waiting for the library or not)
  // or waits to run.
  static bool anyRunning();
  // Main loop: whether work on the device object that may wait for the device is to be
  // requested as one of its passes: the caller is not inside one of the object's passes
  // (inside one, it runs at once).
  static bool outsidePassOf(const void* device);
  // Main loop: whether an event of the device object is to be requested as one of its
  // passes to keep its order behind them: one runs or waits to run, and the caller is not
  // inside one of them.
  static bool behindPassesOf(const void* device);

  // The passes run on `loop`, which outlives them.
  DeviceSetupPasses(std::string name, runloop::RunLoop& loop);
  ~DeviceSetupPasses();
  DeviceSetupPasses(const DeviceSetupPasses&) = delete;
  DeviceSetupPasses& operator=(const DeviceSetupPasses&) = delete;

  // Main loop. Starts the pass now (it runs until its first wait) when none runs, else
  // queues it behind the running one. Asked for inside another pass or inside a library's
  // dispatch of its callbacks (runloop::LibraryDispatch), it starts from the loop. Its
  // retries wait `retryDelayPercent` (1 to 100) of their standard delays: the device
  // library's share of its own retry delays.
  void requestConnectionPass(bool settingsRetained, ConnectionPass pass, std::uint32_t retryDelayPercent);
  // `subject` (optional) names what the pass is about, for cancelPassesFor.
  void requestPass(Pass pass, const void* subject = nullptr);
  // Main loop: see above.
  void cancel();
  // Main loop: as cancel(), but only for the passes requested for `subject`: the others
  // keep their places and run.
  void cancelPassesFor(const void* subject);

  // Whether a pass of this device runs or waits for the library.
  bool running() const;
  // Whether a pass of this device runs, or waits to run.
  bool pending() const;
  // Whether the caller is inside this device's running pass.
  bool runningHere() const;
  // Inside a pass: whether it was cancelled (its remaining library calls fail at once).
  static bool currentPassCancelled();

  class Queue;

 private:
  std::shared_ptr<Queue> queue_;
};
