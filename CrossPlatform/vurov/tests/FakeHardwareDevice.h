#pragma once
// A hardware device for the tests of forwarding layers: records writes (each answered by
// a promise the test completes, or at once), counts subscribers, and publishes the events
// the test asks for.

#include <mutex>

#include "CrossPlatform/vurov/Source/IHardwareDevice.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov::testing_support {

inline safe_executor immediateExecutor() { return safe_executor(immediate().get_executor_impl()); }

class FakeHardwareDevice : public IHardwareDevice {
 public:
  struct Written {
    std::vector<Byte> report;
    bool blocking;
  };

  bool connected() override { return true; }
  uint64_t denied() override { return 1; }
  bool open() override { return true; }
  void close() override {}
  future<void> write(std::vector<Byte> message, bool blocking) override {
    std::lock_guard lock(mutex);
    written.push_back({std::move(message), blocking});
    if (failWrite == static_cast<int>(written.size())) return make_exceptional_future<void>(VurovException(ErrorCode::NotConnected));
    return make_ready_future();
  }
  std::shared_ptr<IHardwareBus> bus() override { return nullptr; }
  std::string path() override { return "/fake/0"; }
  int32_t pid() override { return 0xAB01; }
  std::string name() override { return "Fake"; }
  future<std::string> name_async() override { return make_ready_future(std::string("Fake")); }
  int activity() override { return 7; }
  BusType bus_type() override { return BusType::Bluetooth; }
  int bus_port() override { return 3; }
  void storeCommandTime() override { ++commandTimesStored; }
  int32_t commandTimeoutInMs() override { return 4500; }
  int32_t lastResponseTimeMs() override { return 12; }
  void setActualResponseTimeMs(int32_t ms) override { actualResponseTime = ms; }
  PlatformHandle handle() override { return nullptr; }
  bool verify_connection_following_timeout() override { return false; }
  int piece_max_write_size() override { return 64; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Pellpp; }

  void on_subscribe(Read*) override { ++readSubscribers; }
  void on_subscribe(Write*) override { ++writeSubscribers; }
  void on_subscribe(Connect*) override { ++connectSubscribers; }
  void on_subscribe(FastDisconnect*) override { ++fastDisconnectSubscribers; }

  void read(std::vector<Byte> report, uint32_t value = 0) {
    const auto length = static_cast<uint32_t>(report.size());
    Producer<Read>::produce([report, value, length](Read* s) { s->onRead(report, value, length); }, "Fake::onRead");
  }
  void fastDisconnect() {
    Producer<FastDisconnect>::produce([](FastDisconnect* s) { s->onFastDisconnect(); }, "Fake::onFastDisconnect");
  }

  std::vector<Written> writes() {
    std::lock_guard lock(mutex);
    return written;
  }

  std::mutex mutex;
  std::vector<Written> written;
  int failWrite = 0;  // the n-th write (1-based) fails
  int commandTimesStored = 0;
  int32_t actualResponseTime = 0;
  int readSubscribers = 0;
  int writeSubscribers = 0;
  int connectSubscribers = 0;
  int fastDisconnectSubscribers = 0;
};

// Records what a layer publishes.
struct EventRecorder : Subscriber<IIHardwareDevice::Read>, Subscriber<IIHardwareDevice::FastDisconnect> {
  struct Read {
    std::vector<Byte> report;
    uint32_t value;
    uint32_t length;
  };
  void onRead(std::vector<Byte> report, uint32_t value, uint32_t length) override {
    std::lock_guard lock(mutex);
    reads.push_back({std::move(report), value, length});
  }
  void onFastDisconnect() override {
    std::lock_guard lock(mutex);
    ++fastDisconnects;
  }
  void attach(const std::shared_ptr<IHardwareDevice>& device) {
    Subscriber<IIHardwareDevice::Read>::subscribe(device, immediateExecutor());
    Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(device, immediateExecutor());
  }
  std::mutex mutex;
  std::vector<Read> reads;
  int fastDisconnects = 0;
};

}  // namespace vurov::testing_support
