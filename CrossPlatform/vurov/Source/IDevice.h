#pragma once
// The device object's operations interface (IIDevice) and object interface (IDevice), as
// far as the feature layer uses them: requests in their asynchronous, blocking and
// no-reply forms, the software id, the product id, the feature protocol and the
// configured state; and the device's event kinds, one producer of each in IDevice. The device object (vurov::Device) implements them; tests hand
// features a device of their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceRequest.h"
#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/ErrorCode.h"
#include "CrossPlatform/vurov/Source/IHardwareDevice.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class Feature;
class IAccessoryBus;
class IDevice;
class IDeviceManager;

// Given the parameter bytes of a queued request and of a new one: may the new one take
// the queued one over?
using MergeFunction = std::function<bool(const std::vector<Byte>& queued, const std::vector<Byte>& added)>;

class IIDevice {
 public:
  // What an incoming report is, as the device's classification finds it.
  enum class ReportType : int32_t { OtherDevice = 0, CommandResponse = 1, OtherSoftware = 2, Notification = 3 };

  // ---- events of a device ----
  // Each incoming report with how the classification took it.
  struct Report {
    virtual ~Report() = default;
    virtual void onReport(std::vector<Byte> /*report*/, uint32_t, uint32_t, ReportType) {}
  };
  // Raw traffic: completed writes and input reports.
  struct WriteReport {
    virtual ~WriteReport() = default;
    virtual void onWriteReport(std::vector<Byte> /*report*/, ErrorCode, uint32_t /*detail*/) {}
    virtual void onReadReport(std::vector<Byte> /*report*/, ErrorCode, uint32_t /*detail*/) {}
  };
  // Commands as the request engine writes them, and their failures.
  struct CommandMonitor {
    virtual ~CommandMonitor() = default;
    virtual void onCommandSent(std::vector<Byte> /*command*/) {}
    virtual void onCommandFailed(ErrorCode, uint32_t /*detail*/) {}
  };
  // The device's connection as its users see it.
  struct Connect {
    virtual ~Connect() = default;
    virtual void onConnect(std::shared_ptr<IDevice>) {}
    virtual void onConnect(std::shared_ptr<IDevice>, bool /*settings_retained*/) {}
    virtual void onDisconnect(std::shared_ptr<IDevice>) {}
    virtual void onFirmwareChanged(std::shared_ptr<IDevice>) {}
    virtual void onUnresponsive(std::shared_ptr<IDevice>) {}
    virtual void onUnresponsiveTimeout(std::shared_ptr<IDevice>) {}
    virtual void onAccessDenied(std::shared_ptr<IDevice>) {}
    virtual void onAccessRestored(std::shared_ptr<IDevice>) {}
  };
  // The device's configuration was lost or changed.
  struct ConfigChange {
    virtual ~ConfigChange() = default;
    virtual void onConfigChange() {}
  };
  struct AttributeChange {
    virtual ~AttributeChange() = default;
    // The device object created the bus of the sub-devices it hosts.
    virtual void onBecomeAccessoryBus(std::shared_ptr<IDevice>) {}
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

  // ---- what the device manager drives; the defaults are those of a device object
  // without the part in question (vurov::Device overrides them) ----
  // The platform path of the device's hardware device (may be empty).
  virtual std::string path() { return {}; }
  // Joins the manager after creation (active state and its changes); undone by uninitDevice.
  virtual void initDevice(std::shared_ptr<IDeviceManager> /*manager*/) {}
  virtual void uninitDevice() {}
  // Releases the device at the library's shutdown; completes when that is done.
  virtual future<void> shutdown_async() { return make_ready_future(); }
  // After a wake: a connected device applies its configuration anew.
  virtual void confirm_configuration() {}
  // The directory of the device's persistent files.
  virtual void persistent_data_directory(std::string /*directory*/) {}
  // The accessory bus the device hosts; null when it hosts none.
  virtual std::shared_ptr<IAccessoryBus> is_accessory_bus() { return nullptr; }

  // ---- what a sub-device that rides on this device's link (an accessory, a receiver's
  // slot) uses of it ----
  // Writes the report at once through the device's own link, outside its request queue;
  // `blocking` starts the device's connection and read handling first. Fails with Failure
  // "not provided by this device" where the device has no link to lend.
  virtual future<void> unsequenced_write(std::vector<Byte> /*report*/, bool /*blocking*/) {
    errcode = ErrorCode::Failure;
    errcode_str = "not provided by this device";
    errcode_sys = 0;
    return make_exceptional_future<void>(VurovException::capture());
  }
  // The platform handle of the device's own link, at once (never waits for the device's
  // job queue); null where there is none.
  virtual PlatformHandle link_handle() { return nullptr; }
};

class IDevice : public IIDevice,
                public virtual IJobQueueAccess,
                public Producer<IIDevice::Report>,
                public Producer<IIDevice::WriteReport>,
                public Producer<IIDevice::CommandMonitor>,
                public Producer<IIDevice::Connect>,
                public Producer<IIDevice::ConfigChange>,
                public Producer<IIDevice::AttributeChange> {};

}  // namespace vurov
