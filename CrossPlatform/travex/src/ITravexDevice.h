#pragma once
// One mouse as the feature sees it, implemented by the agent: its identity, configuration,
// host channels and crypto identifier, and what the feature asks it to do (store a
// configuration, switch to another host, place the pointer). It listens to the facade.

#include <cstdint>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/Subscriber.h"
#include "CrossPlatform/travex/src/DeviceInfo.h"
#include "CrossPlatform/travex/src/ITravex.h"
#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"

namespace corvane::travex {

enum PairedHostConfiguredStateEnum : int {
  PairedHostConfiguredStateNotDetermined = 0,
  PairedHostConfiguredStateNotConfigured = 1,
  PairedHostConfiguredStateConfigured = 2,
};

class ITravexDevice : public Subscriber<ITravex::Events> {
 public:
  virtual travex::DeviceInfo DeviceInfo() = 0;
  virtual bool HasHidActivity() = 0;
  virtual bool IsActive() = 0;
  virtual TravexDeviceConfiguration Configuration() = 0;
  virtual void SetConfiguration(const TravexDeviceConfiguration& configuration) = 0;
  // Whether the mouse has just switched.
  virtual bool SwitchToHost(std::uint32_t hostIndex) = 0;
  virtual void SetMousePointer(float x, float y) = 0;
  virtual std::uint32_t CurrentHostIndex() = 0;
  // This computer's channel on the mouse; NO_CURRENT_HOST when there is none.
  virtual std::uint32_t CurrentPairedHostIndex() = 0;
  // Upper-case hexadecimal text, or "err".
  virtual std::string ReadCryptoIdentifier() = 0;
  virtual PairedHostConfiguredStateEnum PairedHostConfiguredState() = 0;
  virtual void SetPairedHostConfiguredState(PairedHostConfiguredStateEnum state) = 0;
  virtual void OnPointerMovement(int x, int y) = 0;
  virtual void HandleHostSwitchMagnetChange(int origin, int destination, bool enable) = 0;
};

}  // namespace corvane::travex
