#include "CrossPlatform/vurov/tests/DeviceLifecycleRig.h"

#include <chrono>
#include <future>
#include <thread>

#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/AnswerWaitByTheDevice.h"
#include "testing/Patience.h"

namespace vurov::testing {
namespace {

void wait_for(executor& queue) {
  std::promise<void> done;
  queue.run_job(job([&done] { done.set_value(); }, job::invoker::create(), "settle"));
  done.get_future().wait();
}

safe_executor immediate_safe() { return safe_executor(immediate().get_executor_impl()); }

}  // namespace

// ---- manager ----------------------------------------------------------------------------------

RigManager::RigManager() : jobs_("vurov internal jobs", job_queue_type::nonblocking, 1) {
  share_internal_job_queue(jobs_);
}

RigManager::~RigManager() {
  jobs_.stop();
  lanes_.stop();
}

executor RigManager::device_lane() {
  auto lane = lanes_.new_lane("rig device lane");
  std::lock_guard lock(mutex_);
  handed_out_.push_back(lane);
  return lane;
}

bool RigManager::config_get(ConfigItem item, bool* value) {
  std::lock_guard lock(mutex_);
  auto found = config_.find(item);
  *value = found != config_.end() && found->second;
  return true;
}

void RigManager::setConfig(ConfigItem item, bool on) {
  std::lock_guard lock(mutex_);
  config_[item] = on;
}

void RigManager::setActive(bool active) {
  active_ = active;
  Producer<IIDeviceManager::ActiveChanged>::produce(
      [active](IIDeviceManager::ActiveChanged* subscriber) { subscriber->onActiveChanged(active); },
      "DeviceManager::ActiveChanged::onActiveChanged");
}

void RigManager::settle(int rounds) {
  std::vector<executor> lanes;
  {
    std::lock_guard lock(mutex_);
    lanes = handed_out_;
  }
  for (int i = 0; i < rounds; ++i) {
    wait_for(jobs_);
    for (auto& lane : lanes) wait_for(lane);
  }
}

// ---- hardware device ------------------------------------------------------------------------

RigHardwareDevice::RigHardwareDevice(std::shared_ptr<sim::VextorDevice> model, BusType bus, FeatureProtocol protocol)
    : model_(std::move(model)), bus_(bus), protocol_(protocol), delivery_("rig delivery", job_queue_type::nonblocking, 1) {}

RigHardwareDevice::~RigHardwareDevice() { delivery_.stop(); }

future<void> RigHardwareDevice::write(std::vector<Byte> message, bool) {
  if (!connected_) return make_exceptional_future<void>(VurovExceptionNotConnected());
  // What the hardware write does: the report id by size, padding to the report's length.
  std::vector<Byte> report = message;
  report.resize(report.size() <= 7 ? 7 : 20, 0);
  report[0] = report.size() == 7 ? 0x10 : 0x11;
  {
    std::lock_guard lock(mutex_);
    writes_.push_back(message);
  }
  if (!answering_) {
    lastWriteUnanswered_ = true;
    return make_ready_future();
  }
  auto answer = model_->handle(report);
  lastWriteUnanswered_ = !answer;
  if (answer) {
    {
      std::lock_guard lock(mutex_);
      if (holding_) {
        held_.push_back(std::move(*answer));
        return make_ready_future();
      }
    }
    inject(*answer);
  }
  return make_ready_future();
}

void RigHardwareDevice::holdAnswers() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void RigHardwareDevice::releaseAnswers() {
  std::vector<std::vector<Byte>> held;
  {
    std::lock_guard lock(mutex_);
    holding_ = false;
    held.swap(held_);
  }
  for (auto& answer : held) inject(std::move(answer));
}

void RigHardwareDevice::inject(std::vector<Byte> report) {
  const auto due = std::chrono::steady_clock::now() + latency_.load();
  delivery_.run_job(job(
      [this, report, due] {
        std::this_thread::sleep_until(due);
        const auto length = static_cast<uint32_t>(report.size());
        Producer<IIHardwareDevice::Read>::produce([report, length](Read* s) { s->onRead(report, 0, length); },
                                                  "rig read");
      },
      job::invoker::create(), "rig deliver"));
}

void RigHardwareDevice::paths(std::vector<std::string>* list) {
  list->push_back("rig:device");
  list->push_back("rig:device/input1");
}

future<std::string> RigHardwareDevice::name_async() {
  ++nameReads_;
  if (nameFailures_ > 0) {
    --nameFailures_;
    return make_exceptional_future<std::string>(VurovExceptionNotConnected());
  }
  return make_ready_future(std::string("Rig Mouse"));
}

void RigHardwareDevice::connect() {
  connected_ = true;
  Producer<IIHardwareDevice::Connect>::produce([](Connect* s) { s->onConnect(nullptr); }, "rig connect");
}

void RigHardwareDevice::disconnect() {
  connected_ = false;
  Producer<IIHardwareDevice::Connect>::produce([](Connect* s) { s->onDisconnect(nullptr); }, "rig disconnect");
}

void RigHardwareDevice::fastDisconnect() {
  Producer<IIHardwareDevice::FastDisconnect>::produce([](FastDisconnect* s) { s->onFastDisconnect(); },
                                                      "rig fast disconnect");
}

void RigHardwareDevice::accessDenied() {
  Producer<IIHardwareDevice::Connect>::produce([](Connect* s) { s->onAccessDenied(); }, "rig access denied");
}

void RigHardwareDevice::settle() { wait_for(delivery_); }

std::vector<std::vector<Byte>> RigHardwareDevice::writes() {
  std::lock_guard lock(mutex_);
  return writes_;
}

void RigHardwareDevice::clearWrites() {
  std::lock_guard lock(mutex_);
  writes_.clear();
}

// ---- timers and diversion --------------------------------------------------------------------

bool ManualTimer::start(int32_t milliseconds) {
  std::lock_guard lock(mutex_);
  running_ = true;
  starts_.push_back(milliseconds);
  return true;
}

void ManualTimer::start_if_inactive(int32_t milliseconds) {
  std::lock_guard lock(mutex_);
  if (running_) return;
  running_ = true;
  starts_.push_back(milliseconds);
}

bool ManualTimer::stop() {
  std::lock_guard lock(mutex_);
  running_ = false;
  ++stops_;
  return true;
}

bool ManualTimer::running() {
  std::lock_guard lock(mutex_);
  return running_;
}

bool ManualTimer::fire() {
  {
    std::lock_guard lock(mutex_);
    if (!running_) return false;
    running_ = false;
  }
  const int id = id_;
  produce([id](TimerEvent* subscriber) { subscriber->onTimerEvent(id); }, "Timer::TimerEvent::onTimerEvent");
  return true;
}

std::vector<int32_t> ManualTimer::starts() {
  std::lock_guard lock(mutex_);
  return starts_;
}

int ManualTimer::stops() {
  std::lock_guard lock(mutex_);
  return stops_;
}

InputDiversionSource::State RigDiversion::state() {
  std::lock_guard lock(mutex_);
  return state_;
}

std::shared_ptr<void> RigDiversion::watch(std::function<void()> changed) {
  auto callback = std::make_shared<std::function<void()>>(std::move(changed));
  std::lock_guard lock(mutex_);
  changed_ = callback;
  // Dropping the token stops the calls.
  return std::shared_ptr<void>(nullptr, [this](void*) {
    std::lock_guard lock(mutex_);
    changed_.reset();
  });
}

void RigDiversion::set(bool keyboard, bool mouse) {
  std::shared_ptr<std::function<void()>> callback;
  {
    std::lock_guard lock(mutex_);
    state_ = {keyboard, mouse};
    callback = changed_;
  }
  if (callback) (*callback)();
}

// ---- events ---------------------------------------------------------------------------------

void EventLog::attach(const std::shared_ptr<Device>& device) {
  Subscriber<IIDevice::Connect>::subscribe(device, immediate_safe());
  Subscriber<IIDevice::ConfigChange>::subscribe(device, immediate_safe());
}

void EventLog::add(std::string event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

std::vector<std::string> EventLog::events() {
  std::lock_guard lock(mutex_);
  return events_;
}

void EventLog::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

// ---- rig ------------------------------------------------------------------------------------

LifecycleRig::LifecycleRig(std::shared_ptr<sim::VextorDevice> model, BusType bus, std::map<ConfigItem, bool> config)
    : manager(std::make_shared<RigManager>()),
      hardware(std::make_shared<RigHardwareDevice>(std::move(model), bus)),
      diversion(std::make_shared<RigDiversion>()),
      log(std::make_shared<EventLog>()) {
  for (const auto& [item, on] : config) manager->setConfig(item, on);
  device = Device::CreateDevice(manager, hardware, 0xB);
  device->set_timer_factory([this](int id) {
    auto made = std::make_shared<ManualTimer>(id);
    timers[id] = made;
    return made;
  });
  device->set_input_diversion_source(diversion);
  device->engine().set_retry_delay([](int) { return 0u; });
  device->engine().set_random([](uint32_t lo, uint32_t) { return lo; });
  device->engine().set_answer_wait(answerWaitByTheDevice([weak = std::weak_ptr<RigHardwareDevice>(hardware)] {
    const auto device = weak.lock();
    return !device || device->lastWriteUnanswered();
  }));
  device->initDevice(manager);
}

LifecycleRig::~LifecycleRig() {
  settle();
  log.reset();
  device.reset();
  manager->settle(2);
}

std::shared_ptr<ManualTimer> LifecycleRig::timer(int id) { return timers.at(id); }

void LifecycleRig::settle() {
  for (int i = 0; i < 4; ++i) {
    hardware->settle();
    manager->settle(4);
  }
}

bool LifecycleRig::settleUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    settle();
    std::this_thread::yield();
  }
  return true;
}

void LifecycleRig::markConfigured() {
  // The configuration handshake (with a cookie where the device has 0x0020); its event is not kept.
  device->set_configured(std::make_shared<Feature>(0x2201, 9, device, FeatureProtocol::Vxr20));
  settle();
  log->clear();
}

}  // namespace vurov::testing
