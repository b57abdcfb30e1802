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
// Each owner (a device object, the device manager's arrivals, the agent's termination)
// holds its passes in a HeldSetupPasses: made at the first pass asked for, let go
// (cancelled first) at the owner's removal or end.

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

  // The passes run on `loop`, which outlives them. What they write is the lines of
  // `lineSource` (DeviceLines.h; empty: of `name`), as are the device's other lines.
  DeviceSetupPasses(std::string name, runloop::RunLoop& loop, std::string lineSource = {});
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

// One owner's setup passes, on the main loop.
class HeldSetupPasses {
 public:
  HeldSetupPasses() = default;
  ~HeldSetupPasses() { forget(); }
  HeldSetupPasses(const HeldSetupPasses&) = delete;
  HeldSetupPasses& operator=(const HeldSetupPasses&) = delete;

  // The passes, made named `name` on `loop` (which outlives them), their lines those of
  // `lineSource`, if none are.
  DeviceSetupPasses& of(const std::string& name, runloop::RunLoop& loop, const std::string& lineSource = {});
  // The passes, or null.
  DeviceSetupPasses* existing() const { return passes_.get(); }
  // Cancels the passes and lets them go; a pass asked for while they end gets new ones.
  void forget();
  // Whether work that may wait for the device is to be requested as one of the passes: the
  // caller is not inside one of them (inside one, it runs at once).
  bool outsidePass() const { return !passes_ || !passes_->runningHere(); }
  // Whether an event is to be requested as one of the passes to keep its order behind them:
  // one runs or waits to run, and the caller is not inside one of them.
  bool behindPasses() const { return passes_ && passes_->pending() && !passes_->runningHere(); }

 private:
  std::unique_ptr<DeviceSetupPasses> passes_;
};
