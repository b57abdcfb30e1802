#pragma once
// Adjustable sensor resolution (0x2201): the motion sensors of a pointing device, the
// resolutions each supports, its current and default resolution.
//
//   function 0  GetSensorCount                  (cached) -> count
//   function 1  GetSensorDPIList(sensor)        (cached) -> sensor, entries of 2 bytes up to 0x0000:
//                                                a resolution, or 0xE0nn: the step nn
//   function 2  GetSensorDPI(sensor)                     -> sensor, current (2), default (2)
//               GetDefaultDPI(sensor)           (cached) the same request, bytes 3-4
//   function 3  SetSensorDPI(dpi, sensor, level)         sensor, dpi (2) and, from version 2 on, level
// The version comes from the root feature on first use (255 until it could be read).

#include <atomic>
#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"

namespace vurov {

class IFeature2201AdjustableDPI {
 public:
  virtual ~IFeature2201AdjustableDPI() = default;
  virtual bool GetSensorCount(unsigned* count) = 0;
  // The list as the device sends it (bounds are not expanded); `step` 0 without a marker.
  virtual bool GetSensorDPIList(std::vector<uint16_t>* list, unsigned* step, unsigned sensor) = 0;
  virtual bool GetSensorDPI(uint16_t* dpi, unsigned sensor) = 0;
  virtual bool GetDefaultDPI(uint16_t* dpi, unsigned sensor) = 0;
  virtual bool SetSensorDPI(uint16_t dpi, unsigned sensor, unsigned dpiLevel) = 0;
  // The resolution is first clamped to the first and last values of the sensor's list.
  virtual bool SetSensorDPIwithClamping(uint16_t dpi, unsigned sensor, unsigned dpiLevel) = 0;
};

class Feature2201AdjustableDPI : public Feature,
                                 public FeatureCreator<Feature2201AdjustableDPI>,
                                 public IFeature2201AdjustableDPI {
 public:
  static constexpr int kGetSensorCount = 0;
  static constexpr int kGetSensorDPIList = 1;
  static constexpr int kGetSensorDPI = 2;
  static constexpr int kSetSensorDPI = 3;
  static constexpr uint32_t kVersionUnknown = 255;

  using Feature::Feature;

  // The feature's version as the root reports it; asked again while unknown.
  uint32_t version() const override;

  bool GetSensorCount(unsigned* count) override;
  bool GetSensorDPIList(std::vector<uint16_t>* list, unsigned* step, unsigned sensor) override;
  bool GetSensorDPI(uint16_t* dpi, unsigned sensor) override;
  bool GetDefaultDPI(uint16_t* dpi, unsigned sensor) override;
  bool SetSensorDPI(uint16_t dpi, unsigned sensor, unsigned dpiLevel) override;
  bool SetSensorDPIwithClamping(uint16_t dpi, unsigned sensor, unsigned dpiLevel) override;

 private:
  // Threads may race on the first read; each stores the same value.
  mutable std::atomic<uint32_t> version_cache_{kVersionUnknown};
};

VUROV_FEATURE_FORCE_INCLUSION(2201)

}  // namespace vurov
