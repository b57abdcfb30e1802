#pragma once
// An emulated Vextor 2.0 device: a table of features by feature index, a dispatcher
// of the host's requests and the path of its 20-byte answers, which reach the host as
// input reports of the hosting device, later on that device's queue.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/IOReturn.h"
#include "CorvBrivelDriver/ports/PassOn.h"
#include "CorvBrivelDriver/usb/CorvFeature.h"

namespace corvdrv {

class CorvVextorInterface {
 public:
  // `host` is the hosting device's input path towards the host; `queue` its queue.
  static std::unique_ptr<CorvVextorInterface> create(PassOn* host, DriverQueue& queue, uint8_t deviceIndex);

  void addFeatureAtIndex(std::shared_ptr<CorvFeature> feature, uint8_t index);
  IOReturn handleVxrCommand(std::span<const uint8_t> request);
  IOReturn sendVxrResponse(std::span<const uint8_t> bytes);
  void linkStatusChange(bool linkLost);

  uint8_t deviceIndex() const { return deviceIndex_; }
  size_t featureCount() const { return features_.size(); }

 private:
  CorvVextorInterface(PassOn& host, DriverQueue& queue, uint8_t deviceIndex)
      : host_(host), queue_(queue), deviceIndex_(deviceIndex) {}

  PassOn& host_;
  DriverQueue& queue_;
  uint8_t deviceIndex_;
  std::vector<std::shared_ptr<CorvFeature>> features_;
};

}  // namespace corvdrv
