#pragma once
// Lock key state (0x4220): a keyboard's lock keys as one byte (bit 1: caps lock).
//
//   function 0  GetLockState -> lock states
// Every notification of the feature is a change of the byte.

#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature4220LockKeyState {
 public:
  class Report {
   public:
    virtual ~Report() = default;
    virtual void onLockKeyChange(short lockStates) = 0;
  };

  virtual ~IIFeature4220LockKeyState() = default;
  virtual bool GetLockState(short* lockStates) = 0;
};

class IFeature4220LockKeyState : public IIFeature4220LockKeyState,
                                 public Producer<IIFeature4220LockKeyState::Report> {};

class Feature4220LockKeyState : public Feature,
                                public FeatureCreator<Feature4220LockKeyState>,
                                public IFeature4220LockKeyState {
 public:
  static constexpr int kGetLockState = 0;

  using Feature::Feature;

  bool GetLockState(short* lockStates) override;
  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(4220)

}  // namespace vurov
