#include "CrossPlatform/vurov/tests/ManagerTestDoubles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "testing/Patience.h"

namespace vurov::manager_testing {

safe_executor immediateExecutor() { return safe_executor(immediate().get_executor_impl()); }


// ---- Journal ------------------------------------------------------------------------------

void Journal::add(std::string entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
  changed_.notify_all();
}

std::vector<std::string> Journal::entries() {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> Journal::with(const std::string& prefix) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

void Journal::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

bool Journal::waitFor(const std::string& entry) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, corv::testing::patience(),
                           [&] { return std::find(entries_.begin(), entries_.end(), entry) != entries_.end(); });
}

// ---- TestHardwareDevice ----------------------------------------------------------------

TestHardwareDevice::TestHardwareDevice(std::shared_ptr<Journal> journal, std::string path, int32_t pid, BusType type)
    : journal_(std::move(journal)), path_(std::move(path)), pid_(pid), type_(type) {}

bool TestHardwareDevice::open() {
  journal_->add("open " + path_);
  return openResult;
}

void TestHardwareDevice::close() { journal_->add("close " + path_); }

// ---- TestBus -------------------------------------------------------------------------------

TestBus::TestBus(std::shared_ptr<Journal> journal, std::string name_) : name(std::move(name_)), journal_(std::move(journal)) {}

std::shared_ptr<TestHardwareDevice> TestBus::add(std::string path, int32_t pid, BusType type) {
  auto device = std::make_shared<TestHardwareDevice>(journal_, std::move(path), pid, type);
  device->bus_ = weak_from_this();
  std::lock_guard lock(mutex_);
  devices_.push_back(device);
  return device;
}

void TestBus::remove(const std::shared_ptr<TestHardwareDevice>& device) {
  std::lock_guard lock(mutex_);
  std::erase(devices_, device);
}

void TestBus::plug(const std::shared_ptr<TestHardwareDevice>& device) {
  std::shared_ptr<IHardwareDevice> d = device;
  produce([d](IIHardwareBus::PlugUnplug* s) { s->onPlug(d); }, "TestBus::onPlug");
}

void TestBus::unplug(const std::shared_ptr<TestHardwareDevice>& device) {
  std::shared_ptr<IHardwareDevice> d = device;
  produce([d](IIHardwareBus::PlugUnplug* s) { s->onUnplug(d); }, "TestBus::onUnplug");
}

void TestBus::powerChange(bool standBy) {
  produce([standBy](IIHardwareBus::PlugUnplug* s) { s->onPowerChange(standBy); }, "TestBus::onPowerChange");
}

std::vector<std::shared_ptr<IHardwareDevice>> TestBus::devices() {
  journal_->add("list " + name);
  std::lock_guard lock(mutex_);
  if (devices_.empty() && listingError != ErrorCode::Success) {
    errcode = listingError;
    errcode_str = "listing failed";
    errcode_sys = 0;
  }
  return {devices_.begin(), devices_.end()};
}

future<void> TestBus::enumerate_devices() {
  journal_->add("enumerate " + name);
  std::exception_ptr outcome;
  {
    std::lock_guard lock(mutex_);
    if (holdEnumeration) {
      auto held = std::move(holdEnumeration);
      holdEnumeration.reset();
      return held->get_future();
    }
    if (!enumerationOutcomes.empty()) {
      outcome = enumerationOutcomes.front();
      enumerationOutcomes.erase(enumerationOutcomes.begin());
    }
  }
  if (outcome) return make_exceptional_future<void>(outcome);
  return make_ready_future();
}

shared_future<void> TestBus::enumerating() {
  std::lock_guard lock(mutex_);
  return enumerating_;
}

void TestBus::set_enumerating(shared_future<void> f) {
  std::lock_guard lock(mutex_);
  enumerating_ = std::move(f);
}

void TestBus::persistent_data_directory(std::string directory) { journal_->add("bus dir " + name + " " + directory); }

void TestBus::refresh() { journal_->add("refresh " + name); }

// ---- TestDevice ------------------------------------------------------------------------------

TestDevice::TestDevice(std::shared_ptr<Journal> journal, std::shared_ptr<IHardwareDevice> hwdev)
    : journal_(std::move(journal)), hwdev_(std::move(hwdev)) {}

std::string TestDevice::tag() const { return hwdev_->path(); }

future<std::vector<Byte>> TestDevice::send(const std::vector<Byte>&, Cached, const std::vector<uint32_t>&,
                                           MergeFunction, int, RequestOptions) {
  return make_exceptional_future<std::vector<Byte>>(VurovExceptionNotConnected());
}

void TestDevice::initDevice(std::shared_ptr<IDeviceManager>) { journal_->add("init " + tag()); }
void TestDevice::uninitDevice() { journal_->add("uninit " + tag()); }
future<void> TestDevice::shutdown_async() {
  journal_->add("shutdown " + tag());
  if (shutdownFailure) return make_exceptional_future<void>(shutdownFailure);
  return make_ready_future();
}
void TestDevice::confirm_configuration() { journal_->add("confirm " + tag()); }
void TestDevice::persistent_data_directory(std::string directory) { journal_->add("dir " + tag() + " " + directory); }

void TestDevice::becomeAccessoryBus(std::shared_ptr<IAccessoryBus> bus, std::shared_ptr<IDevice> self) {
  accessoryBus = std::move(bus);
  Producer<IIDevice::AttributeChange>::produce([self](IIDevice::AttributeChange* s) { s->onBecomeAccessoryBus(self); },
                                               "Device::AttributeChange::onBecomeAccessoryBus");
}

TestReceiverBus::TestReceiverBus(std::shared_ptr<Journal> journal, std::shared_ptr<IHardwareDevice> hwdev, int slots_)
    : TestDevice(journal, hwdev), TestBus(journal, "receiver " + hwdev->path()), slots(slots_) {}

// ---- TestTimer --------------------------------------------------------------------------------

void TestTimer::start_if_inactive(int32_t milliseconds) {
  {
    std::lock_guard lock(mutex_);
    if (waiting_) return;
  }
  start(milliseconds);
}

bool TestTimer::start(int32_t milliseconds) {
  {
    std::lock_guard lock(mutex_);
    waiting_ = true;
    starts_.push_back(milliseconds);
  }
  journal_->add("timer " + std::to_string(id_) + " start " + std::to_string(milliseconds));
  return true;
}

bool TestTimer::stop() {
  std::lock_guard lock(mutex_);
  waiting_ = false;
  return true;
}

bool TestTimer::fire() {
  {
    std::lock_guard lock(mutex_);
    if (!waiting_) return false;
    waiting_ = false;
  }
  const int32_t id = id_;
  produce([id](IITimer::TimerEvent* s) { s->onTimerEvent(id); }, "Timer::TimerEvent::onTimerEvent");
  return true;
}

std::vector<int32_t> TestTimer::starts() {
  std::lock_guard lock(mutex_);
  return starts_;
}

// ---- TestWorld ---------------------------------------------------------------------------------

TestWorld::TestWorld() = default;

DeviceManagerServices TestWorld::services() {
  DeviceManagerServices services;
  services.createHidBus = [this](std::shared_ptr<IDeviceManager>) -> std::shared_ptr<IHardwareBus> {
    std::shared_ptr<TestBus> bus;
    int number;
    {
      std::lock_guard lock(mutex);
      number = static_cast<int>(hidBusses.size());
      bus = std::make_shared<TestBus>(journal, "hid" + std::to_string(number));
      hidBusses.push_back(bus);
    }
    journal->add("create hid" + std::to_string(number));
    if (fillHidBus) fillHidBus(*bus, number);
    return bus;
  };
  services.createCombinerBus = [this](std::shared_ptr<IDeviceManager>, std::shared_ptr<IHardwareBus> inner) {
    auto bus = std::make_shared<TestBus>(journal, "combiner");
    bus->hidesPairing = inner->hides_pairing();
    journal->add("create combiner");
    return std::static_pointer_cast<IHardwareBus>(bus);
  };
  services.createPairingBus = [this](std::shared_ptr<IDeviceManager>, std::shared_ptr<IHardwareBus>) {
    journal->add("create pairing");
    return std::static_pointer_cast<IHardwareBus>(std::make_shared<TestBus>(journal, "pairing"));
  };
  services.createDevice = [this](std::shared_ptr<IDeviceManager>, std::shared_ptr<IHardwareDevice> hwdev,
                                 std::shared_ptr<Configuration>) -> std::shared_ptr<IDevice> {
    auto device = std::make_shared<TestDevice>(journal, hwdev);
    journal->add("make device " + hwdev->path());
    std::lock_guard lock(mutex);
    devices[hwdev->path()] = device;
    return device;
  };
  services.createTavrinBus = [this](std::shared_ptr<IDeviceManager>, std::shared_ptr<IHardwareDevice> hwdev, int slots,
                                    std::shared_ptr<Configuration>) -> std::shared_ptr<IDevice> {
    auto bus = std::make_shared<TestReceiverBus>(journal, hwdev, slots);
    journal->add("make receiver " + hwdev->path() + " " + std::to_string(slots));
    if (fillReceiver) fillReceiver(*bus);
    std::lock_guard lock(mutex);
    devices[hwdev->path()] = bus;
    return std::static_pointer_cast<TestDevice>(bus);
  };
  services.createTimer = [this](int32_t id) -> std::shared_ptr<ITimer> {
    auto timer = std::make_shared<TestTimer>(journal, id);
    journal->add("create timer " + std::to_string(id));
    std::lock_guard lock(mutex);
    timers.push_back(timer);
    return timer;
  };
  return services;
}

std::shared_ptr<TestBus> TestWorld::latestHidBus() {
  std::lock_guard lock(mutex);
  return hidBusses.empty() ? nullptr : hidBusses.back();
}

std::shared_ptr<TestTimer> TestWorld::latestTimer() {
  std::lock_guard lock(mutex);
  return timers.empty() ? nullptr : timers.back();
}

std::shared_ptr<TestDevice> TestWorld::deviceFor(const std::string& path) {
  std::lock_guard lock(mutex);
  auto found = devices.find(path);
  return found == devices.end() ? nullptr : found->second.lock();
}

std::shared_ptr<TestReceiverBus> TestWorld::receiverFor(const std::string& path) {
  return std::dynamic_pointer_cast<TestReceiverBus>(deviceFor(path));
}

// ---- ManagerEvents ---------------------------------------------------------------------------

void ManagerEvents::subscribeAllButArrivals(const std::shared_ptr<DeviceManager>& manager) {
  Subscriber<IIDeviceManager::ActiveChanged>::subscribe(manager, immediateExecutor());
  Subscriber<IIDeviceManager::ConfigChanged>::subscribe(manager, immediateExecutor());
  Subscriber<IIDeviceManager::UnreportedError>::subscribe(manager, immediateExecutor());
  Subscriber<IIDeviceManager::SentryEvent>::subscribe(manager, immediateExecutor());
}

void ManagerEvents::subscribeArrivals(const std::shared_ptr<IDeviceManager>& manager) {
  Subscriber<IIDeviceManager::ArrivalRemoval>::subscribe(manager, immediateExecutor());
}

std::string productIdText(uint32_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", pid);
  return text;
}

std::string ManagerEvents::name(const std::shared_ptr<IDevice>& device) const {
  return byProductId_ ? productIdText(device->pid()) : device->path();
}
void ManagerEvents::onDeviceArrival(std::shared_ptr<IDevice> device) { journal_->add("arrival " + name(device)); }
void ManagerEvents::onDeviceRemoval(std::shared_ptr<IDevice> device) { journal_->add("removal " + name(device)); }
void ManagerEvents::onActiveChanged(bool active) { journal_->add(std::string("active ") + (active ? "1" : "0")); }
void ManagerEvents::onConfigChanged(ConfigItem item, bool value) {
  journal_->add("config " + std::to_string(static_cast<int>(item)) + (value ? " 1" : " 0"));
}
void ManagerEvents::onUnreportedError(const char* text, ErrorCode code, const char* detail, unsigned long sys) {
  journal_->add(std::string("error ") + text + " " + std::to_string(static_cast<int>(code)) + " " +
                (detail ? detail : "-") + " " + std::to_string(sys));
}
void ManagerEvents::onSentryEvent(SentryEvent::Severity severity, SentryEvent::Category category, std::string text,
                                  bool logfile) {
  journal_->add("sentry " + std::to_string(static_cast<int>(severity)) + " " +
                std::to_string(static_cast<int>(category)) + " " + text + (logfile ? " 1" : " 0"));
}

}  // namespace vurov::manager_testing
