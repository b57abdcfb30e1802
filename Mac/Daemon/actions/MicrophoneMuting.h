#pragma once
// What task 241 asks of the agent: every microphone muted or unmuted at once. The agent's
// is its MicrophoneMute, which its composition hands to the actions in their context.

class MicrophoneMuting {
 public:
  virtual ~MicrophoneMuting() = default;
  // Mutes when not muted (with the pressed device's notice setting), else unmutes.
  virtual void toggle(bool deviceNoticeEnabled) = 0;
};
