#pragma once
// A hardware device that stands in front of exactly one other (the wrapped device): every
// operation is answered by the wrapped device and every event of the wrapped device is
// published again as the adapter's own, with the adapter in place of the wrapped device
// in the Connect callbacks. Derived adapters override the traffic they change.
//
// Subscription on demand: the adapter listens to an event of the wrapped device once
// somebody listens to that event of the adapter, and stays attached until it is gone.
// Events from beneath arrive through a weak executor over the immediate executor, so they
// run at once and are dropped once the adapter is destroyed.

#include <memory>

#include "CrossPlatform/vurov/Source/IHardwareDevice.h"
#include "CrossPlatform/vurov/Source/WeakExecutorFromThis.h"

namespace vurov {

class AdapterDevice : public IHardwareDevice,
                      public Subscriber<IIHardwareDevice::FastDisconnect>,
                      public Subscriber<IIHardwareDevice::Connect>,
                      public Subscriber<IIHardwareDevice::Read>,
                      public Subscriber<IIHardwareDevice::Write>,
                      public std::enable_shared_from_this<AdapterDevice>,
                      public weak_executor_from_this<AdapterDevice> {
 public:
  explicit AdapterDevice(std::shared_ptr<IHardwareDevice> device);
  ~AdapterDevice() override;

  bool connected() override;
  uint64_t denied() override { return 0; }  // not forwarded
  bool open() override;
  void close() override;
  future<void> write(std::vector<Byte> message, bool blocking) override;
  std::shared_ptr<IHardwareBus> bus() override;
  std::string path() override;
  void paths(std::vector<std::string>* list) override;
  int32_t pid() override;
  std::string name() override;
  future<std::string> name_async() override;
  int activity() override;
  BusType bus_type() override;
  int bus_port() override;
  void storeCommandTime() override;
  int32_t commandTimeoutInMs() override;
  int32_t lastResponseTimeMs() override;
  void setActualResponseTimeMs(int32_t ms) override;
  PlatformHandle handle() override;
  bool verify_connection_following_timeout() override;
  std::string common_ancestor() override;
  int this_piece() override;
  int expected_piece_mask() override;
  int piece_max_write_size() override;
  FeatureProtocol feature_protocol() override;

 protected:
  void on_subscribe(IIHardwareDevice::FastDisconnect* subscriber) override;
  void on_subscribe(IIHardwareDevice::Connect* subscriber) override;
  void on_subscribe(IIHardwareDevice::Read* subscriber) override;
  void on_subscribe(IIHardwareDevice::Write* subscriber) override;

  void onFastDisconnect() override;
  void onConnect(std::shared_ptr<IHardwareDevice> device) override;
  void onDisconnect(std::shared_ptr<IHardwareDevice> device) override;
  void onRead(std::vector<Byte> report, uint32_t value, uint32_t length) override;
  void onTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) override;
  void onWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) override;

  // Publishing on the adapter's own producers, for derived adapters.
  void publishRead(std::vector<Byte> report, uint32_t value, uint32_t length, const char* name);
  void publishFastDisconnect(const char* name);

  // The executor on which the wrapped device's events arrive: the immediate executor,
  // behind a weak executor bound to the adapter's lifetime.
  safe_executor weakExecutor() const { return *this; }

  std::shared_ptr<IHardwareDevice> m_device;
};

}  // namespace vurov
