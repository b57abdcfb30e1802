#pragma once
// Busses, hardware devices, device objects and timers of the device manager's tests, and
// a recorder of the manager's events. Every double keeps a journal of what the manager
// asked of it ("open /a", "init 0xb316", "shutdown 0xb316", ...), shared by one test.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/IAccessoryBus.h"

namespace vurov::manager_testing {

safe_executor immediateExecutor();

// What happened, in order, across the doubles of one test.
class Journal {
 public:
  void add(std::string entry);
  std::vector<std::string> entries();
  // Entries that start with `prefix`, in order.
  std::vector<std::string> with(const std::string& prefix);
  void clear();
  // Waits (at most ten seconds) until an entry equal to `entry` is there.
  bool waitFor(const std::string& entry);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

class TestBus;

class TestHardwareDevice : public IHardwareDevice {
 public:
  TestHardwareDevice(std::shared_ptr<Journal> journal, std::string path, int32_t pid, BusType type);

  bool connected() override { return true; }
  uint64_t denied() override { return 0; }
  bool open() override;
  void close() override;
  future<void> write(std::vector<Byte>, bool) override { return make_ready_future(); }
  std::shared_ptr<IHardwareBus> bus() override { return bus_.lock(); }
  std::string path() override { return path_; }
  int32_t pid() override { return pid_; }
  std::string name() override { return path_; }
  future<std::string> name_async() override { return make_ready_future(path_); }
  int activity() override { return 0; }
  BusType bus_type() override { return type_; }
  int bus_port() override { return 0; }
  void storeCommandTime() override {}
  int32_t commandTimeoutInMs() override { return 1000; }
  int32_t lastResponseTimeMs() override { return 0; }
  void setActualResponseTimeMs(int32_t) override {}
  PlatformHandle handle() override { return nullptr; }
  bool verify_connection_following_timeout() override { return true; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Vxr20; }

  std::weak_ptr<IHardwareBus> bus_;
  bool openResult = true;

 private:
  std::shared_ptr<Journal> journal_;
  std::string path_;
  int32_t pid_;
  BusType type_;
};

// A bus whose enumeration the test scripts: each enumerate_devices takes the next outcome
// (success when none is left); its devices are those the test put on it.
class TestBus : public IHardwareBus, public std::enable_shared_from_this<TestBus> {
 public:
  TestBus(std::shared_ptr<Journal> journal, std::string name);

  std::shared_ptr<TestHardwareDevice> add(std::string path, int32_t pid, BusType type);
  void remove(const std::shared_ptr<TestHardwareDevice>& device);
  // Publishes the plug or unplug of a device.
  void plug(const std::shared_ptr<TestHardwareDevice>& device);
  void unplug(const std::shared_ptr<TestHardwareDevice>& device);
  void powerChange(bool standBy);

  std::vector<std::shared_ptr<IHardwareDevice>> devices() override;
  future<void> enumerate_devices() override;
  shared_future<void> enumerating() override;
  void set_enumerating(shared_future<void> f) override;
  std::vector<std::shared_ptr<IBluetoothBus>> hides_pairing() override { return hidesPairing; }
  void persistent_data_directory(std::string directory) override;
  bool reports_pieces() override { return reportsPieces; }
  std::vector<std::shared_ptr<IHardwareBus>> secondary_busses() override { return secondaries; }
  void refresh() override;

  const std::string name;
  // Outcomes of the next enumerations: an exception, or null for success.
  std::vector<std::exception_ptr> enumerationOutcomes;
  // When set, the next enumeration waits for this promise (the test completes it).
  std::shared_ptr<promise<void>> holdEnumeration;
  // When set, devices() sets this last error while it lists nothing.
  ErrorCode listingError = ErrorCode::Success;
  bool reportsPieces = false;
  std::vector<std::shared_ptr<IBluetoothBus>> hidesPairing;
  std::vector<std::shared_ptr<IHardwareBus>> secondaries;

 private:
  std::shared_ptr<Journal> journal_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<TestHardwareDevice>> devices_;
  shared_future<void> enumerating_;
};

// A device object that journals what the manager asks of it.
class TestDevice : public IDevice {
 public:
  TestDevice(std::shared_ptr<Journal> journal, std::shared_ptr<IHardwareDevice> hwdev);

  uint32_t pid() override { return static_cast<uint32_t>(hwdev_->pid()); }
  uint32_t swid() override { return 0; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Vxr20; }
  bool set_configured(std::shared_ptr<Feature>) override { return true; }
  bool configured() override { return false; }
  future<std::vector<Byte>> send(const std::vector<Byte>&, Cached, const std::vector<uint32_t>&, MergeFunction, int,
                                 RequestOptions) override;
  future<void> sendCommandNoReply(const std::vector<Byte>&) override { return make_ready_future(); }
  bool sendSynchronousCommand(const std::vector<Byte>&, std::vector<Byte>&, Cached,
                              const std::vector<uint32_t>&) override {
    return false;
  }
  std::string path() override { return hwdev_->path(); }
  void initDevice(std::shared_ptr<IDeviceManager> manager) override;
  void uninitDevice() override;
  future<void> shutdown_async() override;
  void confirm_configuration() override;
  void persistent_data_directory(std::string directory) override;
  std::shared_ptr<IAccessoryBus> is_accessory_bus() override { return accessoryBus; }

  std::shared_ptr<IHardwareDevice> hardware() const { return hwdev_; }
  // Announces the accessory bus (onBecomeAccessoryBus).
  void becomeAccessoryBus(std::shared_ptr<IAccessoryBus> bus, std::shared_ptr<IDevice> self);

  std::exception_ptr shutdownFailure;
  std::shared_ptr<IAccessoryBus> accessoryBus;

 protected:
  std::string tag() const;
  std::shared_ptr<Journal> journal_;
  std::shared_ptr<IHardwareDevice> hwdev_;
};

// A receiver: a device object that is also the bus of its paired devices.
class TestReceiverBus : public TestDevice, public TestBus {
 public:
  TestReceiverBus(std::shared_ptr<Journal> journal, std::shared_ptr<IHardwareDevice> hwdev, int slots);
  const int slots;
};

// An accessory bus hosted by a device object.
class TestAccessoryBus : public IAccessoryBus, public TestBus {
 public:
  using TestBus::TestBus;
  void set_index_state(uint32_t, bool, bool, int32_t, std::string, uint32_t) override {}
};

// A timer the test fires by hand; it journals its starts ("timer 1 start 2000").
class TestTimer : public ITimer {
 public:
  TestTimer(std::shared_ptr<Journal> journal, int32_t id) : journal_(std::move(journal)), id_(id) {}
  void start_if_inactive(int32_t milliseconds) override;
  bool start(int32_t milliseconds) override;
  bool stop() override;
  // Publishes the event of a running wait; false when no wait runs.
  bool fire();
  std::vector<int32_t> starts();

 private:
  std::shared_ptr<Journal> journal_;
  int32_t id_;
  std::mutex mutex_;
  bool waiting_ = false;
  std::vector<int32_t> starts_;
};

// The doubles of one manager: the HID busses it creates (one per connection), the device
// objects and receiver busses it makes, and its timers. `hid` lists what the next
// connection's HID bus holds.
struct TestWorld {
  TestWorld();
  DeviceManagerServices services();
  // The latest HID bus, device and timer made.
  std::shared_ptr<TestBus> latestHidBus();
  std::shared_ptr<TestTimer> latestTimer();
  std::shared_ptr<TestDevice> deviceFor(const std::string& path);
  std::shared_ptr<TestReceiverBus> receiverFor(const std::string& path);

  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  // Fills each new HID bus; called with the bus and its number (0 for the first).
  std::function<void(TestBus&, int)> fillHidBus;
  // Fills each new receiver bus (its paired devices, its enumeration outcomes).
  std::function<void(TestReceiverBus&)> fillReceiver;
  std::mutex mutex;
  std::vector<std::shared_ptr<TestBus>> hidBusses;
  std::vector<std::shared_ptr<TestTimer>> timers;
  std::map<std::string, std::weak_ptr<TestDevice>> devices;
};

// Records the manager's arrival, removal, active, configuration, unreported-error and
// sentry events into the journal ("arrival /a", "removal /a", "active 1", "config 6 1",
// "error TavrinBus 77 <detail>", "sentry 1 2 text 0").
class ManagerEvents : public Subscriber<IIDeviceManager::ArrivalRemoval>,
                      public Subscriber<IIDeviceManager::ActiveChanged>,
                      public Subscriber<IIDeviceManager::ConfigChanged>,
                      public Subscriber<IIDeviceManager::UnreportedError>,
                      public Subscriber<IIDeviceManager::SentryEvent> {
 public:
  explicit ManagerEvents(std::shared_ptr<Journal> journal, bool byProductId = false)
      : journal_(std::move(journal)), byProductId_(byProductId) {}
  // Subscribes to every producer of the manager except the arrivals (see subscribeArrivals).
  void subscribeAllButArrivals(const std::shared_ptr<DeviceManager>& manager);
  void subscribeArrivals(const std::shared_ptr<IDeviceManager>& manager);

  void onDeviceArrival(std::shared_ptr<IDevice> device) override;
  void onDeviceRemoval(std::shared_ptr<IDevice> device) override;
  void onActiveChanged(bool active) override;
  void onConfigChanged(ConfigItem item, bool value) override;
  void onUnreportedError(const char* text, ErrorCode code, const char* detail, unsigned long sys) override;
  void onSentryEvent(SentryEvent::Severity severity, SentryEvent::Category category, std::string text,
                     bool logfile) override;

 private:
  std::string name(const std::shared_ptr<IDevice>& device) const;
  std::shared_ptr<Journal> journal_;
  bool byProductId_;
};

// A device's product id as "0x4082".
std::string productIdText(uint32_t pid);

}  // namespace vurov::manager_testing
