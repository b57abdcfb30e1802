#pragma once
// The device object's operations interface (IIDevice) and object interface (IDevice), as
// far as the feature layer uses them: requests in their asynchronous, blocking and
// no-reply forms, the software id, the product id, the feature protocol and the
// configured state. The device object (vurov::Device) implements them; tests hand
// features a device of their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceRequest.h"
#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

class Feature;
class IDevice;

// Given the parameter bytes of a queued request and of a new one: may the new one take
// the queued one over?
using MergeFunction = std::function<bool(const std::vector<Byte>& queued, const std::vector<Byte>& added)>;

class IIDevice {
 public:
  // What an incoming report is, as the device's classification finds it.
  enum class ReportType : int32_t { OtherDevice = 0, CommandResponse = 1, OtherSoftware = 2, Notification = 3 };

  // The device's connection events (the firmware change among them).
  struct Connect {
    virtual ~Connect() = default;
    virtual void onFirmwareChanged(std::shared_ptr<IDevice> /*device*/) {}
  };
  // The device's configured state changed (configured, forgotten).
  struct ConfigChange {
    virtual ~ConfigChange() = default;
    virtual void onConfigChange() {}
  };

  virtual ~IIDevice() = default;

  virtual uint32_t pid() = 0;
  virtual uint32_t swid() = 0;
  virtual FeatureProtocol feature_protocol() = 0;

  // Marks the device configured on behalf of a feature; whether it counts as configured.
  virtual bool set_configured(std::shared_ptr<Feature> feature) = 0;
  virtual bool configured() = 0;

  // Queues a request; the future yields the whole response report or fails with the
  // request's error.
  virtual future<std::vector<Byte>> send(const std::vector<Byte>& command, Cached cached,
                                         const std::vector<uint32_t>& echo_positions, MergeFunction merge,
                                         int priority, RequestOptions options) = 0;
  // Queues a request for which no answer is awaited; completes once it was written.
  virtual future<void> sendCommandNoReply(const std::vector<Byte>& command) = 0;
  // Sends and waits: true with the response, or false with an empty response and the
  // error in the calling thread's last error.
  virtual bool sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response, Cached cached,
                                      const std::vector<uint32_t>& echo_positions) = 0;
};

class IDevice : public IIDevice, public virtual IJobQueueAccess {};

}  // namespace vurov
