#pragma once
// An accessory bus on a simulated hub: the hub's device object hands every report written
// through it to the simulated hub and publishes, on a delivery thread of its own as the
// device object's read handling would, each written report as a write event and each
// answer as a traffic read and a report. The manager of the receiver-bus tests supplies the
// job queue and the active state, and answers devices_on_bus with a list the test sets.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/AccessoryBus.h"
#include "CrossPlatform/vurov/Source/AccessoryDevice.h"
#include "CrossPlatform/vurov/tests/ReceiverBusFixture.h"
#include "Simulator/AccessoryHub.h"

namespace vurov::accessory_testing {

using receiver_testing::Bytes;
using receiver_testing::eventually;
using receiver_testing::Recorder;

class HubDevice : public IDevice, public std::enable_shared_from_this<HubDevice> {
 public:
  static inline const PlatformHandle kLinkHandle = reinterpret_cast<PlatformHandle>(0x4B1D);

  // Made shared only: the delivery thread holds the device weakly.
  static std::shared_ptr<HubDevice> create(std::shared_ptr<sim::AccessoryHub> hub) {
    std::shared_ptr<HubDevice> device(new HubDevice());
    device->delivery_ = std::make_unique<vurov::testing::ReportDeliveryThread>(
        [hub = std::move(hub), weak = std::weak_ptr<HubDevice>(device)](vurov::testing::ReportDeliveryThread::Item item) {
          if (auto self = weak.lock()) self->deliver(*hub, std::move(item));
        });
    return device;
  }

  uint32_t pid() override { return 0x4080; }
  uint32_t swid() override { return 1; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Vxr20; }
  bool set_configured(std::shared_ptr<Feature>) override { return true; }
  bool configured() override { return false; }
  future<std::vector<Byte>> send(const std::vector<Byte>&, Cached, const std::vector<uint32_t>&, MergeFunction, int,
                                 RequestOptions) override {
    return make_exceptional_future<std::vector<Byte>>(VurovExceptionFailure("hub requests are not served here"));
  }
  future<void> sendCommandNoReply(const std::vector<Byte>&) override { return make_ready_future(); }
  bool sendSynchronousCommand(const std::vector<Byte>&, std::vector<Byte>&, Cached,
                              const std::vector<uint32_t>&) override {
    return false;
  }
  std::string path() override { return "sim:hub"; }
  PlatformHandle link_handle() override { return kLinkHandle; }
  future<void> unsequenced_write(std::vector<Byte> report, bool blocking) override {
    {
      std::lock_guard lock(mutex_);
      written_.push_back(report);
      blocking_.push_back(blocking);
    }
    delivery_->post({true, std::move(report)});
    return make_ready_future();
  }

  // A report the hub reads by itself (an accessory's notification), in order with the answers.
  void inject(Bytes report) { delivery_->post({false, std::move(report)}); }
  // Waits until everything written or injected so far was delivered.
  bool settle() {
    return eventually([this] { return delivery_->idle(); });
  }
  std::vector<Bytes> written() {
    std::lock_guard lock(mutex_);
    return written_;
  }
  std::vector<bool> blocking() {
    std::lock_guard lock(mutex_);
    return blocking_;
  }

 private:
  HubDevice() = default;

  void deliver(sim::AccessoryHub& hub, vurov::testing::ReportDeliveryThread::Item item) {
    std::vector<Bytes> incoming;
    if (item.written) {
      Producer<IIDevice::WriteReport>::produce(
          [r = item.report](IIDevice::WriteReport* s) { s->onWriteReport(r, ErrorCode::Success, 0); },
          "HubDevice::WriteReport::onWriteReport");
      if (auto answer = hub.model()->handle(item.report)) incoming.push_back(std::move(*answer));
    } else {
      incoming.push_back(std::move(item.report));
    }
    for (const auto& r : incoming) {
      Producer<IIDevice::WriteReport>::produce(
          [r](IIDevice::WriteReport* s) { s->onReadReport(r, ErrorCode::Success, 0); },
          "HubDevice::WriteReport::onReadReport");
      const auto length = static_cast<uint32_t>(r.size());
      Producer<IIDevice::Report>::produce(
          [r, length](IIDevice::Report* s) { s->onReport(r, 0, length, IIDevice::ReportType::OtherDevice); },
          "HubDevice::Report::onReport");
    }
  }

  std::mutex mutex_;
  std::vector<Bytes> written_;
  std::vector<bool> blocking_;
  // Last: it ends first, so no delivery runs while the rest goes.
  std::unique_ptr<vurov::testing::ReportDeliveryThread> delivery_;
};

// The receiver-bus tests' manager, whose devices_on_bus answers `onBus` for the hub.
class HubManager : public receiver_testing::TestManager {
 public:
  future<DeviceList> devices_on_bus_async(std::shared_ptr<IDevice> device) override {
    std::lock_guard lock(mutex_);
    asked_.push_back(device.get());
    return make_ready_future(onBus);
  }
  // The devices asked about (not kept alive).
  std::vector<IDevice*> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  DeviceList onBus;

 private:
  std::mutex mutex_;
  std::vector<IDevice*> asked_;
};

// One story of the bus and its devices: "plug <path> <pid>", "unplug <path> <pid>", and for
// every device plugged while it listens "connect <path>", "disconnect <path>",
// "fast-disconnect <path>", "read <path> <bytes 0-3 in hex>", "write <path> <byte 1>",
// "traffic <path> <byte 1>", "reenumerate".
class BusStory : public Subscriber<IIHardwareBus::PlugUnplug>,
                 public Subscriber<IIAccessoryBus::Reenumerate>,
                 public Recorder {
 public:
  ~BusStory() { retire(); }
  void follow(const std::shared_ptr<AccessoryBus>& bus) {
    Subscriber<IIHardwareBus::PlugUnplug>::subscribe(bus, executor());
    Subscriber<IIAccessoryBus::Reenumerate>::subscribe(bus, executor());
  }
  void onPlug(std::shared_ptr<IHardwareDevice> d) override {
    add("plug " + d->path() + " " + hex(static_cast<unsigned>(d->pid())));
    auto device = std::make_shared<DeviceStory>(*this);
    device->follow(d);
    std::lock_guard lock(mutex_);
    devices_.push_back(device);
  }
  void onUnplug(std::shared_ptr<IHardwareDevice> d) override {
    add("unplug " + d->path() + " " + hex(static_cast<unsigned>(d->pid())));
  }
  void onReenumerate() override { add("reenumerate"); }

  // Also follows the devices' write events.
  bool withWrites = false;

  static std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
  }

 private:
  class DeviceStory : public Subscriber<IIHardwareDevice::Read>,
                      public Subscriber<IIHardwareDevice::Connect>,
                      public Subscriber<IIHardwareDevice::FastDisconnect>,
                      public Subscriber<IIHardwareDevice::Write> {
   public:
    explicit DeviceStory(BusStory& story) : story_(story) {}
    void follow(const std::shared_ptr<IHardwareDevice>& d) {
      path_ = d->path();
      Subscriber<IIHardwareDevice::Read>::subscribe(d, story_.executor());
      Subscriber<IIHardwareDevice::Connect>::subscribe(d, story_.executor());
      Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(d, story_.executor());
      if (story_.withWrites) Subscriber<IIHardwareDevice::Write>::subscribe(d, story_.executor());
    }
    void onRead(Bytes r, uint32_t, uint32_t) override {
      char text[64];
      std::snprintf(text, sizeof text, "read %s %02x %02x %02x %02x", path_.c_str(), r[0], r[1], r[2], r[3]);
      story_.add(text);
    }
    void onConnect(std::shared_ptr<IHardwareDevice> d) override { story_.add("connect " + d->path()); }
    void onDisconnect(std::shared_ptr<IHardwareDevice> d) override { story_.add("disconnect " + d->path()); }
    void onFastDisconnect() override { story_.add("fast-disconnect " + path_); }
    void onWrite(Bytes r, ErrorCode, uint32_t) override { story_.add("write " + path_ + " " + std::to_string(r[1])); }
    void onTrafficRead(Bytes r, ErrorCode, uint32_t) override {
      story_.add("traffic " + path_ + " " + std::to_string(r[1]));
    }

   private:
    BusStory& story_;
    std::string path_;
  };

  std::mutex mutex_;
  std::vector<std::shared_ptr<DeviceStory>> devices_;
};

inline sim::AccessoryHub::Accessory accessory(uint16_t pid, std::string name, uint32_t maxPacketSize = 20) {
  sim::AccessoryHub::Accessory a;
  a.productId = pid;
  a.name = std::move(name);
  a.maxPacketSize = maxPacketSize;
  a.device = std::make_shared<sim::VextorDevice>();
  return a;
}

class AccessoryBusFixture : public ::testing::Test {
 protected:
  AccessoryBusFixture() {
    hub = std::make_shared<sim::AccessoryHub>(std::make_shared<sim::VextorDevice>());
    hubDevice = HubDevice::create(hub);
    bus = AccessoryBus::Create(manager, hubDevice);
  }
  void TearDown() override {
    bus.reset();
    hubDevice.reset();
  }
  // Tells the bus the hub's present state of one index, as the hub's table has it.
  void report(uint8_t index, bool connected = true) {
    auto a = hub->accessory(index);
    if (!a) {
      bus->set_index_state(index, false, false, 0, "", 0);
      return;
    }
    bus->set_index_state(index, true, connected && a->linkUp, a->productId, a->name, a->maxPacketSize);
  }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& d : bus->devices()) out.push_back(d->path());
    return out;
  }

  std::shared_ptr<HubManager> manager = std::make_shared<HubManager>();
  std::shared_ptr<sim::AccessoryHub> hub;
  std::shared_ptr<HubDevice> hubDevice;
  std::shared_ptr<AccessoryBus> bus;
  BusStory story;
};

}  // namespace vurov::accessory_testing
