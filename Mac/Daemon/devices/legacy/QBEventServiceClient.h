#pragma once
// The agent's side of the filter driver's user client for one legacy device: opens the
// device's event service (retrying while the driver attaches), checks the interface
// version, seizes the device, receives its 56-byte event records and hands them to the nub,
// the device object and its tasks; and one method per selector for the device object, the
// models and the gesture devices. Runs on the main loop.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Mac/Driver/ConnectionOpener.h"
#include "CorvBrivelDriver/layouts/DriverRecords.h"
#include "Mac/Driver/UserClient.h"

class YMLegacyHIDDevice;

// What the client needs of its nub.
class QBEventServiceClientOwner {
 public:
  virtual ~QBEventServiceClientOwner() = default;
  virtual YMLegacyHIDDevice* hidDevice() = 0;
  virtual void postTouchEvent(const std::array<uint8_t, driverclient::kTouchRecordSize>& touch) = 0;
  // The driver host went away (its connection hung up) or could not be reached; told on a
  // later turn of the loop.
  virtual void eventServiceLost() {}
};

class QBEventServiceClient {
 public:
  // Most queued records handled for one notification of a version-1 driver; the rest wait
  // for the next turn of the loop.
  static constexpr int kMaxDrain = 64;
  // Calls made while the service is being opened wait for the opening, in order; at most
  // this many (the driver host refuses calls above open before it).
  static constexpr size_t kMaxWaitingCalls = 256;

  // initWithEntry:nub: the opening starts at once.
  QBEventServiceClient(runloop::RunLoop& loop, std::shared_ptr<driverclient::EventService> service,
                       QBEventServiceClientOwner* nub);
  ~QBEventServiceClient();
  QBEventServiceClient(const QBEventServiceClient&) = delete;
  QBEventServiceClient& operator=(const QBEventServiceClient&) = delete;

  bool close();
  void forgetNub() { nub_ = nullptr; }
  bool hasConnection() const { return connection_ != nullptr; }
  // The connection is made, its version is 1 or 2 and the device is seized.
  bool isOpen() const { return open_; }
  bool isOpening() const { return opener_ != nullptr; }

  // The interface version the driver gave when the connection was made; 0 before and
  // without a connection.
  uint64_t _version();
  bool clearElements();
  bool hasReportID(uint8_t reportId);
  void queryForFeature(uint16_t featureId);
  void sendVextor20FeatureWithFunctionIdWithPayloadPayloadSz(uint16_t featureId, uint8_t functionId,
                                                             std::span<const uint8_t> payload);
  void sendVextor20FeatureWithFunctionId(uint16_t featureId, uint8_t functionId) {
    sendVextor20FeatureWithFunctionIdWithPayloadPayloadSz(featureId, functionId, {});
  }
  void setPointerResolution(double resolution);
  void setPointerAxis(double radians);
  void setPointerAcceleration(double acceleration);
  void setWheelResolution(double resolution);
  void setTiltResolution(double resolution);
  void setExchangeCommandAndOption(bool exchange);
  void postHIDEvent(std::span<const uint8_t, driverclient::kHIDEventSize> event);
  void postHIDPointerEvent(std::span<const uint8_t, driverclient::kHIDPointerEventSize> event);
  void postMouseButtonState(uint32_t button, uint8_t state);
  void postMouseButtonDoubleState(uint32_t button, uint8_t state);
  void postMouseButtonTripleState(uint32_t button, uint8_t state);
  void postMouseButtonLockState(uint32_t button, uint8_t state);
  void postMouseWheelHorizontalAccelerateScrollphase(int32_t delta, int32_t horizontal, uint8_t accelerate,
                                                     uint32_t phase);
  void postMouseTiltWheelAccelerate(int32_t delta, uint8_t accelerate);
  void postKeyboardKeyUsageState(uint32_t usagePage, uint32_t usage, uint8_t state);
  void postKeyboardKeyCodeState(uint32_t keyCode, uint8_t state);
  void setLEDsParam2Param3(uint64_t a, uint64_t b, uint64_t c);
  void setSensorResolutionParam2Param3(uint64_t a, uint64_t b, uint64_t c);
  void requestStates(uint8_t flag);
  void setTouchMode(uint32_t mode);
  void disableMouseButtonsButtonsToPrimary(uint32_t disable, uint32_t primary);
  void disableMouseWheel(bool disable);
  void swapPrimaryMouseButton(bool swap);
  void invertMouseWheel(bool invert);
  void setPointerSpeedMultiplier(double multiplier);
  void setPointerAccelerationPercent(int percent);
  void setPointerSpeedMultiplierPercent(int percent);

  // Dispatch of one record (also the completion's and the queue's way in).
  void _handleEvent(const driverclient::Record& record);

  static const char* _VextorResultString(int code);

 private:
  void onConnection(std::unique_ptr<driverclient::Connection> connection);
  void onVersion(uint64_t version);
  void tellServiceLost();
  void startRecords(uint64_t version);
  void drainQueue();
  void scalar(uint32_t selector, std::initializer_list<uint64_t> inputs);
  void whenOpen(std::function<void()> call);
  void sendWaitingCalls();

  runloop::RunLoop& loop_;
  std::shared_ptr<driverclient::EventService> service_;
  QBEventServiceClientOwner* nub_;
  std::unique_ptr<driverclient::ConnectionOpener> opener_;
  std::unique_ptr<driverclient::Connection> connection_;
  driverclient::DataQueue* queue_ = nullptr;
  bool open_ = false;
  uint64_t version_ = 0;
  std::vector<std::function<void()>> waitingForOpen_;
  bool drainScheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
