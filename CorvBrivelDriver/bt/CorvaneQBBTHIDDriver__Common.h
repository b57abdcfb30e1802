#pragma once
// The common base of the drivers of the maker's legacy Bluetooth devices. Every input
// report passes through it first: the per-device parser (`handleReports`) may consume
// it, change it in place or let it go on to the platform. The base owns the device's
// event service, creates the agent's user client, owns the in-driver Vextor 2.0 engine
// and gives it the output path to the device.

#include <cstdint>
#include <memory>
#include <span>

#include "CorvBrivelDriver/bt/QBVextor200Engine.h"
#include "CorvBrivelDriver/layouts/FeatureStruct.h"
#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/HidEventSink.h"
#include "CorvBrivelDriver/ports/IOReturn.h"
#include "CorvBrivelDriver/ports/PassOn.h"
#include "CorvBrivelDriver/ports/ReportOutput.h"

namespace corvdrv {

class CorvaneQBEventService;
class CorvaneQBEventServiceUserClient;

// What the platform gives a Bluetooth driver: its queue and the paths to the system.
struct BluetoothDriverPorts {
  DriverQueue& queue;
  HidEventSink& events;
  PassOn& passOn;
  ReportOutput& output;
  DriverLog& log;
};

class CorvaneQBBTHIDDriver__Common : public VextorEngineHost, public HidEventSink {
 public:
  static constexpr uint64_t kEngineTimeoutMs = 2000;

  explicit CorvaneQBBTHIDDriver__Common(BluetoothDriverPorts ports);
  ~CorvaneQBBTHIDDriver__Common() override;
  CorvaneQBBTHIDDriver__Common(const CorvaneQBBTHIDDriver__Common&) = delete;
  CorvaneQBBTHIDDriver__Common& operator=(const CorvaneQBBTHIDDriver__Common&) = delete;

  // The platform start with the device's "ProductID"; per-device drivers extend it and
  // end with `deviceReady`.
  virtual IOReturn Start(uint16_t productId);
  virtual void Stop();
  // A new connection of the agent; the driver keeps the event service, the caller owns
  // the user client.
  std::unique_ptr<CorvaneQBEventServiceUserClient> NewUserClient();
  void deviceReady();

  // One input report of the device; what is not consumed goes on to the platform.
  void handleReport(uint64_t time, std::span<const uint8_t> report);
  bool handleVextorReport(std::span<const uint8_t> report);

  virtual void queryVextor20Feature(uint16_t featureId);
  virtual void sendVextor20Feature(const LLVextor20FeatureStruct* feature);
  void notifyVextor20FeaturePresence(uint8_t status, uint16_t featureId, uint8_t featureIndex) override;
  void notifyVextor20Report(const LLVextor20FeatureStruct* feature) override;
  virtual void setEnableHIDProcessing(bool) {}
  virtual void requestsInternalStates(bool) {}
  virtual bool handleReports(uint64_t time, uint8_t* report, size_t length);

  // Agent requests that only some device drivers carry; the others ignore them.
  virtual void setTouchMode(int32_t) {}
  virtual void disableMouseButtons(uint32_t, uint32_t) {}
  virtual void disableMouseWheel(bool) {}

  void setOutputReportWithBytes(std::span<const uint8_t> bytes) override;

  void dispatchKeyboardEvent(uint64_t time, uint32_t page, uint32_t usage, bool down) override;
  void dispatchRelativePointerEvent(uint64_t time, int32_t dx, int32_t dy, uint32_t buttons) override;
  void dispatchRelativeScrollWheelEvent(uint64_t time, int32_t vertical, int32_t horizontal, int32_t third,
                                        uint32_t options, bool accelerate) override;

  CorvaneQBEventService* eventService() const { return service_.get(); }
  std::weak_ptr<CorvaneQBEventService> eventServiceRef() const { return service_; }
  uint32_t buttonState() const { return buttonState_; }
  uint16_t productID() const { return productId_; }
  bool isInactive() const { return !active_; }
  QBVextor200Engine* engine() const { return engine_.get(); }
  DriverQueue& queue() const { return ports_.queue; }
  uint64_t now() const { return uptimeNs(ports_.queue); }
  void disableHalvetorDriver() {}

  static bool containsByte(uint8_t value, const uint8_t* bytes, size_t length);
  static void removeByte(uint8_t value, uint8_t* bytes, size_t length);
  // True when less than `milliseconds` have passed since `time` (nanoseconds).
  bool recently(uint64_t time, uint64_t milliseconds) const;

 protected:
  BluetoothDriverPorts ports_;

 private:
  void createEventService();

  std::shared_ptr<CorvaneQBEventService> service_;
  uint16_t productId_ = 0;
  bool active_ = false;
  uint32_t buttonState_ = 0;
  std::unique_ptr<QBVextor200Engine> engine_;
  uint32_t rootQueryState_ = 1;
};

}  // namespace corvdrv
