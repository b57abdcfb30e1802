#pragma once
// The features of one emulated device, created from its feature list in index order and
// added to its interface, with typed references to those its host configures and runs
// input through. 0x0000 and 0x0001 get the list; 0x0020 tracks 0x1B04, 0x2121, 0x2130
// and 0x2205.

#include <cstdint>
#include <memory>
#include <vector>

#include "CorvBrivelDriver/usb/CorvFeature0003.h"
#include "CorvBrivelDriver/usb/CorvFeature0005.h"
#include "CorvBrivelDriver/usb/CorvFeature0020.h"
#include "CorvBrivelDriver/usb/CorvFeature1000.h"
#include "CorvBrivelDriver/usb/CorvFeature1B04.h"
#include "CorvBrivelDriver/usb/CorvFeature2121.h"
#include "CorvBrivelDriver/usb/CorvFeature2130.h"
#include "CorvBrivelDriver/usb/CorvFeature2205.h"
#include "CorvBrivelDriver/usb/CorvVextorInterface.h"

namespace corvdrv {

struct EmulatedFeatures {
  std::shared_ptr<CorvFeature0003> firmware;
  std::shared_ptr<CorvFeature0005> nameAndType;
  std::shared_ptr<CorvFeature0020> configuration;
  std::shared_ptr<CorvFeature1000> battery;
  std::shared_ptr<CorvFeature1B04> controls;
  std::shared_ptr<CorvFeature2121> hiResWheel;
  std::shared_ptr<CorvFeature2130> wheelDiversion;
  std::shared_ptr<CorvFeature2205> pointerScaling;
  // Every feature created, by index (null where one could not be created).
  std::vector<std::shared_ptr<CorvFeature>> all;

  // `interface` may be null: the features then belong to no device.
  static EmulatedFeatures build(const std::vector<uint16_t>& featureIds, CorvVextorInterface* interface);

  // Answers of the real device's Vextor 1.0 registers, to the features that read them.
  void process_vxr10_response(std::span<const uint8_t> message) const;
};

}  // namespace corvdrv
