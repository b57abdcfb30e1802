#pragma once
// Activity tracking (0x2250): while its analysis mode is on, the device counts pointer
// movement in each direction; the host reads the four counters.
//
//   function 0  getAnalysisMode -> mode (non-zero: on), byte 1 bit 0: the second flag
//   function 1  setAnalysisMode(mode) (marks the device configured first)
//   function 2  getAnalysisData -> +X, -X, +Y, -Y (4 bytes each, big-endian)
// Another program's mode write (function 1) and counter read (function 2) are published.

#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature2250ActivityTracking {
 public:
  class Event {
   public:
    virtual ~Event() = default;
    virtual void onModeChanged(unsigned /*swid*/, bool /*mode*/) {}
    virtual void onDataFetched(unsigned /*swid*/, int /*posX*/, int /*negX*/, int /*posY*/, int /*negY*/) {}
  };

  virtual ~IIFeature2250ActivityTracking() = default;
  // `mode` is written on every success; `secondFlag` where given.
  virtual bool getAnalysisMode(bool& mode, bool* secondFlag) = 0;
  virtual bool setAnalysisMode(bool mode) = 0;
  // A counter of 2^31 or more arrives negative.
  virtual bool getAnalysisData(int& posX, int& negX, int& posY, int& negY) = 0;
};

class IFeature2250ActivityTracking : public IIFeature2250ActivityTracking,
                                     public Producer<IIFeature2250ActivityTracking::Event> {};

class Feature2250ActivityTracking : public Feature,
                                    public FeatureCreator<Feature2250ActivityTracking>,
                                    public IFeature2250ActivityTracking {
 public:
  static constexpr int kGetAnalysisMode = 0;
  static constexpr int kSetAnalysisMode = 1;
  static constexpr int kGetAnalysisData = 2;

  using Feature::Feature;

  bool getAnalysisMode(bool& mode, bool* secondFlag) override;
  bool setAnalysisMode(bool mode) override;
  bool getAnalysisData(int& posX, int& negX, int& posY, int& negY) override;
  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(2250)

}  // namespace vurov
