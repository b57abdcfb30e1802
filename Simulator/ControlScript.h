#pragma once
// A scripted stream of a simulated device's controls: presses and releases, raw pointer
// motion and raw wheel turns, each some time after the step before. Played on the run
// loop that serves the device, each step becomes the notifications the device's special
// keys (0x1B04) state gives for it, sent as the device's own reports; or turned into
// those reports at once, for tools and benchmarks that send them themselves.
//
//   ControlScript().press(0xC3).rawXY(5, -2, 8ms).release(0xC3, 40ms).play(loop, device, keys);

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/runloop/RunLoop.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/DivertedControlsFeature.h"

namespace sim {

class ControlScript {
 public:
  ControlScript& press(uint16_t ctrlId, runloop::Duration after = {});
  ControlScript& release(uint16_t ctrlId, runloop::Duration after = {});
  ControlScript& rawXY(int16_t dx, int16_t dy, runloop::Duration after = {});
  ControlScript& rawWheel(bool resolution, uint8_t period, int16_t dy, runloop::Duration after = {});

  // Steps still to come when destroyed are not played.
  class Playback {
   public:
    Playback() = default;
    Playback(Playback&&) = default;
    Playback& operator=(Playback&&) = default;
    ~Playback();
    void cancel();

   private:
    friend class ControlScript;
    std::vector<runloop::SourceRef> timers_;
  };

  // Schedules every step on `loop` (the loop that serves `device`). The device and the
  // state must outlive the playback.
  [[nodiscard]] Playback play(runloop::RunLoop& loop, SimulatedDevice& device,
                              std::shared_ptr<SpecialKeysState> state) const;

  // The reports of all steps at once, in order.
  std::vector<Bytes> reports(const VextorDevice& device, SpecialKeysState& state) const;

 private:
  enum class Kind { Press, Release, RawXY, RawWheel };
  struct Step {
    Kind kind;
    runloop::Duration after;
    uint16_t ctrlId = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    bool resolution = false;
    uint8_t period = 0;
  };
  static std::vector<SpecialKeysState::Notification> run(const Step& step, SpecialKeysState& state);

  std::vector<Step> steps_;
};

}  // namespace sim
