/*
 * Collects steps in a list through chained calls, then plays them in one of two ways. play groups
 * the steps onto timers and hands those timers to a Playback, while reports walks the same list at
 * once. Both pass each step through run, which asks the special keys state for notifications, and
 * then through specialKeysReports, which frames them for the device. The script itself stays
 * unchanged, so it can be played again.
 */
#include "Simulator/ControlScript.h"

namespace sim {

ControlScript& ControlScript::press(uint16_t ctrlId, runloop::Duration after) {
  steps_.push_back({Kind::Press, after, ctrlId});
  return *this;
}

ControlScript& ControlScript::release(uint16_t ctrlId, runloop::Duration after) {
  steps_.push_back({Kind::Release, after, ctrlId});
  return *this;
}

ControlScript& ControlScript::rawXY(int16_t dx, int16_t dy, runloop::Duration after) {
  Step step{Kind::RawXY, after};
  step.dx = dx;
  step.dy = dy;
  steps_.push_back(step);
  return *this;
}

ControlScript& ControlScript::rawWheel(bool resolution, uint8_t period, int16_t dy, runloop::Duration after) {
  Step step{Kind::RawWheel, after};
  step.resolution = resolution;
  step.period = period;
  step.dy = dy;
  steps_.push_back(step);
  return *this;
}

std::vector<SpecialKeysState::Notification> ControlScript::run(const Step& step, SpecialKeysState& state) {
  switch (step.kind) {
    case Kind::Press: return state.press(step.ctrlId);
    case Kind::Release: return state.release(step.ctrlId);
    case Kind::RawXY: return state.rawXY(step.dx, step.dy);
    case Kind::RawWheel: return state.rawWheel(step.resolution, step.period, step.dy);
  }
  return {};
}

ControlScript::Playback::~Playback() { cancel(); }

void ControlScript::Playback::cancel() {
  for (auto& timer : timers_) timer->cancel();
  timers_.clear();
}

ControlScript::Playback ControlScript::play(runloop::RunLoop& loop, SimulatedDevice& device,
                                            std::shared_ptr<SpecialKeysState> state) const {
  // Steps without a pause after the one before share its timer, so that they keep their
  // order whatever order a loop gives timers of equal time.
  std::vector<std::pair<runloop::Duration, std::vector<Step>>> groups;
  // The pauses add up to delays counted from the call of play: a press, a movement 8 ms later and
  // a release 40 ms after that give timers at 0, 8 and 48 ms.
  runloop::Duration at{};
  for (const Step& step : steps_) {
    at += step.after;
    // The first step opens a group even without a pause, since back() below needs one.
    if (groups.empty() || step.after > runloop::Duration::zero()) groups.push_back({at, {}});
    groups.back().second.push_back(step);
  }
  Playback playback;
  for (auto& [time, steps] : groups) {
    playback.timers_.push_back(loop.addTimer(time, [steps = std::move(steps), &device, state] {
      for (const Step& step : steps) {
        // The step runs when its timer fires, so what the host has set by then decides which
        // reports go out.
        for (auto& report : specialKeysReports(device.model(), run(step, *state))) device.send(std::move(report));
      }
    }));
  }
  return playback;
}

std::vector<Bytes> ControlScript::reports(const VextorDevice& device, SpecialKeysState& state) const {
  std::vector<Bytes> out;
  // Pauses are ignored here, but a press still changes the state that later steps see.
  for (const Step& step : steps_) {
    for (auto& report : specialKeysReports(device, run(step, state))) out.push_back(std::move(report));
  }
  return out;
}

}  // namespace sim
