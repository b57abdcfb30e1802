#pragma once
// Sits between the host and a Tavrin receiver whose legacy mice speak only Vextor 1.0.
// Host requests to a known, supported mouse (device index 1 to 6) are answered by an
// emulated Vextor 2.0 device; its features reach the real mouse through Vextor 1.0
// register commands, sent one at a time (the next after the answer, or after 2 s). The
// mouse's input is switched to the receiver's Pavri reports, run through the features
// and re-published by a virtual mouse. Everything else passes unchanged.
//
// The shim's time-out and its handlers run on the receiver's queue.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/IOReturn.h"
#include "CorvBrivelDriver/ports/VirtualHidDeviceFactory.h"
#include "CorvBrivelDriver/usb/CorvVextor10Interface.h"
#include "CorvBrivelDriver/usb/CorvVextorInterface.h"
#include "CorvBrivelDriver/usb/CorvVirtualHIDDevice.h"
#include "CorvBrivelDriver/usb/EmulatedFeatures.h"
#include "CorvBrivelDriver/usb/LegacyProductSettings.h"

namespace corvdrv {

// What the shim needs of the receiver device.
class ReceiverDevice {
 public:
  virtual ~ReceiverDevice() = default;
  virtual IOReturn sendMessageToDevice(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId) = 0;
  virtual IOReturn sendMessageToClient(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId) = 0;
  // The receiver's input path towards the host, which carries the emulated answers.
  virtual PassOn& hostInput() = 0;
};

class CorvVextorShim final : public Vextor10Transport {
 public:
  enum State : uint16_t { Running = 0, Stopping = 1, Stopped = 2 };
  static constexpr size_t kMaxEntries = 16;
  static constexpr size_t kMaxQueued = 32;
  static constexpr auto kMessageTimeout = std::chrono::seconds(2);
  // Results of the two message handlers.
  static constexpr int kConsumed = 0;
  static constexpr int kPassOn = 1;

  enum InitState : uint8_t { NotInitialised = 0, Emulated = 1, NotSupported = 2 };

  // One device index seen on the receiver.
  struct VxrDeviceInfo {
    bool inUse = false;
    uint8_t deviceIndex = 0;
    InitState initialisation = NotInitialised;
    uint16_t productId = 0;
    uint32_t reportMask = 0;
    std::shared_ptr<uint8_t> register01 = std::make_shared<uint8_t>(0);
    std::unique_ptr<CorvVextorInterface> interface;
    EmulatedFeatures features;
    std::unique_ptr<CorvVirtualHIDDevice> mouse;
    std::shared_ptr<CorvVextor10Interface> vxr10;
  };

  CorvVextorShim(ReceiverDevice& receiver, DriverQueue& queue, VirtualHidDeviceFactory& mice,
                 const LegacyProductSettings& settings, DriverLog& log);
  ~CorvVextorShim() override;
  CorvVextorShim(const CorvVextorShim&) = delete;
  CorvVextorShim& operator=(const CorvVextorShim&) = delete;

  IOReturn Start();
  void Stop();
  State state() const { return state_; }

  int handleMessageFromClient(uint64_t time, std::span<const uint8_t> message);
  int handleMessageFromDevice(uint64_t time, std::span<const uint8_t> message);

  IOReturn sendMessageToDevice(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId) override;
  IOReturn sendMessageToClient(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId);
  IOReturn queueMessageToDevice(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId);
  IOReturn sendNextMessageToDevice();
  void MessageTimeout();

  void setSwitchedState(uint8_t bits);
  void setSwitchedMode(uint8_t deviceIndex, bool on);
  void enumerateDevices();

  // The entry of a device index, created (or an unpaired one reused) when missing;
  // null when all entries are in use.
  VxrDeviceInfo* findDevice(uint8_t deviceIndex);
  // The entry of a device index when one exists.
  VxrDeviceInfo* existingDevice(uint8_t deviceIndex);
  uint8_t switchedDevices() const { return switched_; }
  size_t queuedMessages() const { return messages_.size(); }
  bool inFlight() const { return inFlight_; }

 private:
  struct QueuedMessage {
    uint64_t time = 0;
    uint32_t reportId = 0;
    std::vector<uint8_t> bytes;
  };

  bool running() const { return state_ == Running; }
  void handlePavriNotification(std::span<const uint8_t> message);
  void initializeDevice(VxrDeviceInfo& entry);
  void releaseEntryObjects(VxrDeviceInfo& entry);
  void startVirtualHIDDevice(VxrDeviceInfo& entry);
  void stopVirtualHIDDevice(VxrDeviceInfo& entry);
  void dequeueMessageToDevice();
  void startMessageTimeout();
  void sendReceiverCommand(uint8_t command, uint8_t parameter);

  ReceiverDevice& receiver_;
  DriverQueue& queue_;
  VirtualHidDeviceFactory& mice_;
  const LegacyProductSettings& settings_;
  DriverLog& log_;
  runloop::SourceRef timer_;
  std::deque<QueuedMessage> messages_;
  bool inFlight_ = false;
  State state_ = Stopped;
  uint16_t entryCount_ = 0;
  std::array<uint8_t, 256> indexMap_{};
  std::array<VxrDeviceInfo, kMaxEntries> entries_;
  uint8_t switched_ = 0;
  bool loggedFull_ = false;
};

}  // namespace corvdrv
